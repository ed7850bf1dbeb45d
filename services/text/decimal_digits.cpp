// Exact decimal expansion of a single-precision value. A float is m * 2^e
// with m below 2^24, so it equals m * 5^-e / 10^-e when e is negative and
// the integer m * 2^e otherwise: an integer of at most 370 bits and a power
// of ten. Writing that integer out in full and cutting it at 16 digits gives
// the correctly rounded digits with no floating-point step, so an exact tie
// at the 17th digit is seen as a tie and goes up (printf would send it to
// the even neighbour).
#include "services/text/decimal_digits.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace dbfpeek::NumberText {

namespace {

// An unsigned integer in 32-bit limbs, least significant first, big enough
// for 2^24 * 5^149 (below 2^370) and for 2^24 * 2^104.
class WideInteger {
 public:
  explicit WideInteger(uint32_t value) : size_(1) { limbs_[0] = value; }

  void multiply(uint32_t factor) {
    uint64_t carry = 0;
    for (int i = 0; i < size_; ++i) {
      const uint64_t product = static_cast<uint64_t>(limbs_[i]) * factor + carry;
      limbs_[i] = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<uint32_t>(carry);
  }

  void shift_left(int bits) {
    while (bits >= 32) {
      for (int i = size_; i > 0; --i) limbs_[i] = limbs_[i - 1];
      limbs_[0] = 0;
      ++size_;
      bits -= 32;
    }
    if (bits > 0) {
      uint32_t carry = 0;
      for (int i = 0; i < size_; ++i) {
        const uint32_t limb = limbs_[i];
        limbs_[i] = (limb << bits) | carry;
        carry = limb >> (32 - bits);
      }
      if (carry != 0) limbs_[size_++] = carry;
    }
  }

  // Appends value in decimal, padded with leading zeros to width digits.
  static void append_digits(std::string& text, uint32_t value, int width) {
    char buffer[10];
    int used = 0;
    do {
      buffer[used++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (used < width) buffer[used++] = '0';
    while (used > 0) text += buffer[--used];
  }

  bool is_zero() const { return size_ == 1 && limbs_[0] == 0; }

  // Divides in place and gives the remainder.
  uint32_t divide(uint32_t divisor) {
    uint64_t remainder = 0;
    for (int i = size_ - 1; i >= 0; --i) {
      const uint64_t part = (remainder << 32) | limbs_[i];
      limbs_[i] = static_cast<uint32_t>(part / divisor);
      remainder = part % divisor;
    }
    while (size_ > 1 && limbs_[size_ - 1] == 0) --size_;
    return static_cast<uint32_t>(remainder);
  }

  std::string decimal() {
    // Nine digits per division; 370 bits make at most 112 digits.
    std::array<uint32_t, 16> chunks{};
    int count = 0;
    do {
      chunks[count++] = divide(1000000000u);
    } while (!is_zero());
    std::string text;
    text.reserve(static_cast<std::size_t>(count) * 9);
    append_digits(text, chunks[count - 1], 0);
    for (int i = count - 2; i >= 0; --i) append_digits(text, chunks[i], 9);
    return text;
  }

 private:
  std::array<uint32_t, 13> limbs_{};
  int size_;
};

constexpr uint32_t five_to_the_13th = 1220703125u;

}  // namespace

DecimalDigits sixteen_digits(float magnitude) {
  const uint32_t bits = std::bit_cast<uint32_t>(magnitude) & 0x7FFFFFFFu;
  const int biased = static_cast<int>(bits >> 23);
  if (bits == 0) return DecimalDigits{std::string(rounded_digit_count, '0'), 0};
  uint32_t mantissa = bits & 0x7FFFFFu;
  int binary_exponent = -149;
  if (biased != 0) {
    mantissa |= 0x800000u;
    binary_exponent = biased - 150;
  }
  const int zero_bits = std::countr_zero(mantissa);
  mantissa >>= zero_bits;
  binary_exponent += zero_bits;

  WideInteger whole(mantissa);
  int exponent = 0;
  if (binary_exponent >= 0) {
    whole.shift_left(binary_exponent);
  } else {
    int fives = -binary_exponent;
    exponent = binary_exponent;
    for (; fives >= 13; fives -= 13) whole.multiply(five_to_the_13th);
    uint32_t rest = 1;
    while (fives-- > 0) rest *= 5;
    whole.multiply(rest);
  }

  std::string all = whole.decimal();
  const int length = static_cast<int>(all.size());
  DecimalDigits result;
  if (length <= rounded_digit_count) {
    result.digits = all + std::string(static_cast<std::size_t>(rounded_digit_count - length), '0');
    result.exponent = exponent - (rounded_digit_count - length);
    return result;
  }
  // Every digit after the 16th is known exactly, so the 17th alone tells
  // whether the rest is at least one half.
  const bool round_up = all[rounded_digit_count] >= '5';
  result.digits = all.substr(0, rounded_digit_count);
  result.exponent = exponent + (length - rounded_digit_count);
  if (round_up) round_up_last_digit(result.digits, result.exponent);
  return result;
}

void round_up_last_digit(std::string& digits, int& exponent) {
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i == 0) {
    digits.front() = '1';
    ++exponent;
  } else {
    ++digits[i - 1];
  }
}

}  // namespace dbfpeek::NumberText

// The 16-digit step and the whole number text checked against an exact
// decimal expansion built here another way: the float's integer part in
// base 10^9, multiplied up by powers of two or five, with no division and no
// floating-point arithmetic. Every exponent is covered, denormals included.
#include "services/text/decimal_digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "services/text/number_text.h"

namespace dbfpeek {
namespace {

using NumberText::DecimalDigits;
using NumberText::sixteen_digits;

// The exact value as all its decimal digits (no leading zero) times 10^scale.
struct Expansion {
  std::string digits;
  int scale = 0;
};

class DecimalLimbs {
 public:
  explicit DecimalLimbs(uint32_t value) {
    limbs_.push_back(value % base);
    if (value >= base) limbs_.push_back(value / base);
  }
  void multiply(uint64_t factor) {
    uint64_t carry = 0;
    for (uint64_t& limb : limbs_) {
      const uint64_t product = limb * factor + carry;
      limb = product % base;
      carry = product / base;
    }
    while (carry != 0) {
      limbs_.push_back(carry % base);
      carry /= base;
    }
  }
  std::string text() const {
    std::string out = std::to_string(limbs_.back());
    for (auto limb = limbs_.rbegin() + 1; limb != limbs_.rend(); ++limb) {
      const std::string part = std::to_string(*limb);
      out += std::string(9 - part.size(), '0') + part;
    }
    return out;
  }

 private:
  static constexpr uint64_t base = 1000000000;
  std::vector<uint64_t> limbs_;
};

Expansion exact_expansion(float magnitude) {
  const uint32_t bits = std::bit_cast<uint32_t>(magnitude) & 0x7FFFFFFFu;
  const uint32_t biased = bits >> 23;
  const uint32_t mantissa = biased == 0 ? (bits & 0x7FFFFFu) : ((bits & 0x7FFFFFu) | 0x800000u);
  int power_of_two = biased == 0 ? -149 : static_cast<int>(biased) - 150;
  DecimalLimbs value(mantissa);
  Expansion result;
  if (power_of_two >= 0) {
    for (; power_of_two >= 20; power_of_two -= 20) value.multiply(uint64_t{1} << 20);
    value.multiply(uint64_t{1} << power_of_two);
  } else {
    // m / 2^k is m * 5^k / 10^k.
    result.scale = power_of_two;
    for (int k = -power_of_two; k > 0; k -= 12) {
      uint64_t factor = 1;
      for (int i = 0; i < std::min(k, 12); ++i) factor *= 5;
      value.multiply(factor);
    }
  }
  result.digits = value.text();
  return result;
}

// Half up at the 16th digit, straight from the definition.
DecimalDigits expected_sixteen(const Expansion& exact) {
  std::string digits = exact.digits;
  int scale = exact.scale;
  if (digits.size() < 16) {
    scale -= static_cast<int>(16 - digits.size());
    digits.resize(16, '0');
    return {digits, scale};
  }
  const std::string kept = digits.substr(0, 16);
  const bool up = digits.size() > 16 && digits[16] >= '5';
  scale += static_cast<int>(digits.size()) - 16;
  uint64_t number = std::stoull(kept) + (up ? 1 : 0);
  if (number == 10000000000000000ull) {
    number /= 10;
    ++scale;
  }
  return {std::to_string(number), scale};
}

// The number text from the exact expansion, step by step.
std::string expected_text(float value) {
  if (value == 0.0f) return " 0";
  const DecimalDigits sixteen = expected_sixteen(exact_expansion(value));
  uint64_t d = std::stoull(sixteen.digits);
  int x = sixteen.exponent;
  while (d % 10 == 0) d /= 10, ++x;
  if (d >= 10000000) {
    uint64_t divisor = 1;
    while (d / divisor >= 100000000) divisor *= 10, ++x;
    const uint64_t eight = d / divisor;
    d = eight / 10 + (eight % 10 >= 5 ? 1 : 0);
    ++x;
    while (d % 10 == 0) d /= 10, ++x;
  }
  const std::string s = std::to_string(d);
  const int n = static_cast<int>(s.size());
  std::string body;
  if (std::abs(x) <= 7 && n + x <= 7) {
    const int k = n + x;
    if (k >= n) {
      body = s + std::string(static_cast<size_t>(k - n), '0');
    } else if (k > 0) {
      body = s.substr(0, static_cast<size_t>(k)) + "." + s.substr(static_cast<size_t>(k));
    } else {
      body = "." + std::string(static_cast<size_t>(-k), '0') + s;
    }
  } else {
    const int e = x + n - 1;
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
    body = s.substr(0, 1) + (n > 1 ? "." + s.substr(1) : "") + exponent;
  }
  return (value < 0 ? "-" : " ") + body;
}

TEST(SixteenDigits, ExactTiesGoUp) {
  struct Case {
    uint32_t bits;
    const char* digits;
    int exponent;
  };
  const std::vector<Case> cases = {
      {0x3F800000u, "1000000000000000", -15},  // 1
      {0x44800001u, "1024000122070313", -12},  // 1024.0001220703125, to even ...312
      {0x44800003u, "1024000366210938", -12},  // 1024.0003662109375, to even ...938 as well
      {0x44FFFFFFu, "2047999877929688", -12},  // 2047.9998779296875
      {0x00000001u, "1401298464324817", -60},  // 2^-149
      {0x7F7FFFFFu, "3402823466385289", 23},   // the largest float
      {0x4B800001u, "1677721800000000", -8},   // 16777218
      {0x3DCCCCCDu, "1000000014901161", -16},  // 0.1f
  };
  for (const Case& c : cases) {
    const DecimalDigits got = sixteen_digits(std::bit_cast<float>(c.bits));
    EXPECT_EQ(got.digits, c.digits) << std::hex << c.bits;
    EXPECT_EQ(got.exponent, c.exponent) << std::hex << c.bits;
  }
}

TEST(SixteenDigits, MatchesTheExactExpansionOverEveryExponent) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr int per_exponent = 200;
#else
  constexpr int per_exponent = 3940;  // 255 exponents: just over a million patterns
#endif
  std::mt19937 random(20240611u);
  std::uniform_int_distribution<uint32_t> fraction(0, 0x7FFFFFu);
  int checked = 0;
  int failures = 0;
  for (uint32_t biased = 0; biased < 255; ++biased) {
    for (int i = 0; i < per_exponent + 4; ++i) {
      uint32_t low = fraction(random);
      if (i < 4) low = std::vector<uint32_t>{0u, 1u, 0x400000u, 0x7FFFFFu}[static_cast<size_t>(i)];
      const uint32_t sign = (random() & 1u) << 31;
      const uint32_t bits = sign | (biased << 23) | low;
      const float value = std::bit_cast<float>(bits);
      if (value == 0.0f) continue;
      ++checked;
      const DecimalDigits expected = expected_sixteen(exact_expansion(value));
      const DecimalDigits got = sixteen_digits(value);
      const std::string text = NumberText::single_text(value);
      if (got.digits != expected.digits || got.exponent != expected.exponent ||
          text != expected_text(value)) {
        if (++failures <= 10) {
          ADD_FAILURE() << "bits " << std::hex << bits << ": digits " << got.digits << "e"
                        << std::dec << got.exponent << " expected " << expected.digits << "e"
                        << expected.exponent << ", text [" << text << "] expected ["
                        << expected_text(value) << "]";
        }
      }
    }
  }
  EXPECT_EQ(failures, 0);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_GE(checked, 1000000);
#endif
}

}  // namespace
}  // namespace dbfpeek

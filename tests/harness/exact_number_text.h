// The number texts' oracle: a float's exact decimal expansion built another
// way than the product's (the float's integer part in base 10^9, multiplied
// up by powers of two or five, with no division and no floating-point
// arithmetic), its 16 digits half up, and the number text from those step by
// step. The unit tests and the fuzz target check the product against it.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "services/text/decimal_digits.h"

namespace dbfpeek::testing {

using NumberText::DecimalDigits;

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

inline Expansion exact_expansion(float magnitude) {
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
inline DecimalDigits expected_sixteen(const Expansion& exact) {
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
inline std::string expected_text(float value) {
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

}  // namespace dbfpeek::testing

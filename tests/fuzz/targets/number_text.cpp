// The number texts against a formatter of their own: single_text from the
// float's exact decimal expansion (the value is m * 2^e exactly, so its
// digits come from big-number arithmetic on m), rounded to 16 significant
// digits and then to 7, halves up, in fixed or exponent notation by the
// rules; int_text from the integer's digits.
//
// Input: four bytes, the float's bits; two more, the 16-bit integer.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "services/text/number_text.h"
#include "tests/fuzz/fuzz_support.h"

namespace dbfpeek::fuzz {
namespace {

// A decimal number as digits, most significant first.
using Digits = std::string;

// m * factor^count exactly, in decimal: the product is built in limbs of
// nine decimal digits, multiplying by as high a power of the factor as fits.
Digits power_product(uint32_t m, uint32_t factor, int count) {
  std::vector<uint64_t> limbs{m % 1000000000, m / 1000000000};  // least significant first
  while (count > 0) {
    uint64_t step = 1;
    while (count > 0 && step * factor <= 1000000) {
      step *= factor;
      --count;
    }
    uint64_t carry = 0;
    for (uint64_t& limb : limbs) {
      const uint64_t v = limb * step + carry;
      limb = v % 1000000000;
      carry = v / 1000000000;
    }
    if (carry > 0) limbs.push_back(carry);
  }
  Digits d;
  for (size_t i = limbs.size(); i-- > 0;) {
    std::string part = std::to_string(limbs[i]);
    d += std::string(9 - part.size(), '0') + part;
  }
  return d;
}

// Rounds to `keep` digits, a half and more going up; `x` is the decimal
// exponent of the last digit and follows the digits.
void round_to(Digits& d, long& x, size_t keep) {
  if (d.size() <= keep) return;
  const bool up = d[keep] >= '5';
  x += static_cast<long>(d.size() - keep);
  d.resize(keep);
  if (up) {
    size_t i = d.size();
    while (i > 0 && d[i - 1] == '9') d[--i] = '0';
    if (i == 0) {
      d = "1";  // all nines became 10...0: one digit, one place higher
      x += static_cast<long>(keep);
    } else {
      ++d[i - 1];
    }
  }
}

void drop_trailing_zeros(Digits& d, long& x) {
  while (d.size() > 1 && d.back() == '0') {
    d.pop_back();
    ++x;
  }
}

std::string expected_single(float value) {
  const std::string sign = std::signbit(value) && value != 0 ? "-" : " ";
  if (value == 0) return " 0";
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  const uint32_t fraction = bits & 0x7FFFFF;
  const uint32_t m = biased == 0 ? fraction : fraction | 0x800000;
  const int e = biased == 0 ? -149 : biased - 150;

  // m * 2^e, or for e < 0 the same as m * 5^-e / 10^-e.
  Digits d = e >= 0 ? power_product(m, 2, e) : power_product(m, 5, -e);
  long x = e >= 0 ? 0 : e;
  d.erase(0, d.find_first_not_of('0'));
  drop_trailing_zeros(d, x);
  round_to(d, x, 16);
  drop_trailing_zeros(d, x);
  round_to(d, x, 7);
  drop_trailing_zeros(d, x);

  const long n = static_cast<long>(d.size());
  std::string text;
  if (std::labs(x) <= 7 && n + x <= 7) {
    const long k = n + x;
    if (k >= n) {
      text = d + std::string(static_cast<size_t>(k - n), '0');
    } else if (k > 0) {
      text = d.substr(0, static_cast<size_t>(k)) + "." + d.substr(static_cast<size_t>(k));
    } else {
      text = "." + std::string(static_cast<size_t>(-k), '0') + d;
    }
  } else {
    const long exponent = x + n - 1;
    text = d.substr(0, 1);
    if (n > 1) text += "." + d.substr(1);
    text += exponent >= 0 ? "E+" : "E-";
    const std::string digits = std::to_string(std::labs(exponent));
    text += digits.size() < 2 ? "0" + digits : digits;
  }
  return sign + text;
}

std::string expected_int(int16_t value) {
  const int v = value;
  return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v);
}

}  // namespace
}  // namespace dbfpeek::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dbfpeek;
  using namespace dbfpeek::fuzz;
  InputReader in(data, size);
  const uint32_t bits = in.u32();
  float value;
  std::memcpy(&value, &bits, sizeof value);
  const Text got = NumberText::single_text(value);
  FUZZ_CHECK(!std::isfinite(value) || got == expected_single(value));
  const auto integer = static_cast<int16_t>(in.u16());
  FUZZ_CHECK(NumberText::int_text(integer) == expected_int(integer));
  return 0;
}

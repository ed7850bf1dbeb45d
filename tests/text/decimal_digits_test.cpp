// The 16-digit step and the whole number text checked against the exact
// decimal expansion of tests/harness/exact_number_text.h. Every exponent is
// covered, denormals included.
#include "services/text/decimal_digits.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "services/text/number_text.h"
#include "tests/harness/exact_number_text.h"

namespace dbfpeek {
namespace {

using NumberText::DecimalDigits;
using NumberText::sixteen_digits;
using testing::exact_expansion;
using testing::expected_sixteen;
using testing::expected_text;

// Checks sixteen_digits and single_text on floats built from their bit patterns, so no decimal
// literal is rounded on the way in. Digits times ten to the exponent is the value: 1 comes out as
// 1000000000000000 with exponent -15. The first test pins chosen values, exact ties among them;
// the second sweeps the finite exponents and takes its expectations from the exact expansion.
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
  // The fixed seed repeats the same patterns on every run with a given standard library, so a
  // failure can be reproduced.
  std::mt19937 random(20240611u);
  std::uniform_int_distribution<uint32_t> fraction(0, 0x7FFFFFu);
  int checked = 0;
  int failures = 0;
  // Biased exponent 255 is left out because it holds the infinities and NaNs, which have no
  // decimal expansion.
  for (uint32_t biased = 0; biased < 255; ++biased) {
    for (int i = 0; i < per_exponent + 4; ++i) {
      uint32_t low = fraction(random);
      // The first four rounds force the edge fractions: with exponent 0, fraction 1 is the
      // smallest denormal; with exponent 254, 0x7FFFFF is the largest float.
      if (i < 4) low = std::vector<uint32_t>{0u, 1u, 0x400000u, 0x7FFFFFu}[static_cast<size_t>(i)];
      const uint32_t sign = (random() & 1u) << 31;
      const uint32_t bits = sign | (biased << 23) | low;
      const float value = std::bit_cast<float>(bits);
      // True for both signs of zero, which has no leading digit to compare.
      if (value == 0.0f) continue;
      ++checked;
      const DecimalDigits expected = expected_sixteen(exact_expansion(value));
      const DecimalDigits got = sixteen_digits(value);
      const std::string text = NumberText::single_text(value);
      if (got.digits != expected.digits || got.exponent != expected.exponent ||
          text != expected_text(value)) {
        // Each mismatch is counted but just the first ten are printed; the check after the loops
        // reports the total.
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
  // 255 exponents times 3944 rounds make 1005720 patterns, less the zeros skipped, so a sweep cut
  // short shows here.
  EXPECT_GE(checked, 1000000);
#endif
}

}  // namespace
}  // namespace dbfpeek

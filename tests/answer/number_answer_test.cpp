// Number answers: the decimal and radix forms, the type marks, the rounding
// of the decimal value and the rejections with their codes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "services/keyboard/answer.h"

namespace dbfpeek {
namespace {

struct Accepted {
  const char* answer;
  float value;
};

void expect_accepted(const std::vector<Accepted>& cases) {
  for (const Accepted& c : cases) {
    const AnswerOutcome<float> outcome = parse_number_answer(c.answer);
    ASSERT_TRUE(outcome.accepted()) << '[' << c.answer << "] code " << outcome.rejection_code;
    // Bit for bit, so that +0 and -0 differ and no rounding slips through.
    EXPECT_EQ(std::bit_cast<uint32_t>(*outcome.value), std::bit_cast<uint32_t>(c.value))
        << '[' << c.answer << "] gave " << *outcome.value << ", expected " << c.value;
  }
}

struct Rejected {
  const char* answer;
  int code;
};

void expect_rejected(const std::vector<Rejected>& cases) {
  for (const Rejected& c : cases) {
    const AnswerOutcome<float> outcome = parse_number_answer(c.answer);
    EXPECT_FALSE(outcome.accepted()) << '[' << c.answer << "] gave " << outcome.value.value_or(0);
    EXPECT_EQ(outcome.rejection_code, c.code) << '[' << c.answer << ']';
  }
}

TEST(NumberAnswer, DecimalForm) {
  expect_accepted({
      {"42", 42.0f},     {"  4 2  ", 42.0f}, {"1 000", 1000.0f},
      {"-7", -7.0f},     {"- 7", -7.0f},     {"+.5", 0.5f},
      {"5.", 5.0f},      {".25", 0.25f},     {"-2.5", -2.5f},
      {"007", 7.0f},     {"1e3", 1000.0f},   {"1E3", 1000.0f},
      {"1D3", 1000.0f},  {"1d3", 1000.0f},   {"1 E 3", 1000.0f},
      {"1E+3", 1000.0f}, {"1E-3", 0.001f},   {"2.5E-1", 0.25f},
      {"1E", 1.0f},      {"1E+", 1.0f},  // a sign with no digits after it: exponent 0
      {"1D-", 1.0f},     {"0.1", 0.1f},      {"123456789", 123456792.0f},
  });
}

TEST(NumberAnswer, NoDigitBeforeTheExponentIsZero) {
  expect_accepted({
      {"", 0.0f},
      {"    ", 0.0f},
      {".", 0.0f},
      {"-", 0.0f},
      {"+", 0.0f},
      {"E5", 0.0f},
      {"-.E-5", 0.0f},
      {"D", 0.0f},
  });
}

TEST(NumberAnswer, AllZeroDigitsArePlusZero) {
  expect_accepted({
      {"0", 0.0f},
      {"-0", 0.0f},
      {"-0.000", 0.0f},
      {"-000E99", 0.0f},
      {"-0%", 0.0f},
      {"&H-0", 0.0f},
  });
}

TEST(NumberAnswer, DecimalValueRounding) {
  expect_accepted({
      // Halfway between two singles: to the even one.
      {"16777217", 16777216.0f},
      {"16777219", 16777220.0f},
      {"16777217.000001", 16777218.0f},
      // Exactly halfway between two doubles (the lower is halfway between two
      // singles): to the even double, then to the even single, 2^60. Digits
      // after the 18th are dropped, so the tail here changes nothing.
      {"1152921573326323840", 1152921504606846976.0f},
      {"1152921573326323840.0001", 1152921504606846976.0f},
      {"115292157332632384000001E-5", 1152921504606846976.0f},
      {"1152921573326323850", 1152921642045800448.0f},
      // Leading zeros do not use up the 18 digits.
      {"0.00000000001152921573326323850E29", 1152921642045800448.0f},
      // A 22-digit integer is its first 18 digits and four zeros.
      {"1234567890123456789999", 1.234567890123456789e21f},
  });
}

TEST(NumberAnswer, SingleRangeEnds) {
  const float largest = std::numeric_limits<float>::max();
  const float smallest = std::numeric_limits<float>::denorm_min();
  expect_accepted({
      {"3.4E38", 3.4e38f},
      {"-3.4E38", -3.4e38f},
      {"3.4028235E38", largest},
      {"3.402823567797336E38", largest},
      {"1E-50", 0.0f},
      {"-1E-50", -0.0f},  // the nearest single to a negative value
      {"1E-99999999999999", 0.0f},
      {"7E-46", 0.0f},
      {"7.1E-46", smallest},
      {"1.4E-45", smallest},
      {"1.5E-40", 1.5e-40f},
      {"1.17549435E-38", std::numeric_limits<float>::min()},
  });
  expect_rejected({
      {"3.5E38", 6},
      {"-3.5E38", 6},
      {"1E39", 6},
      {"1D39", 6},
      {"3.40282357E38", 6},
      // Below the singles' halfway point, but the double it rounds to is on it.
      {"3.4028235677973366E38", 6},
      {"1E99999999999999999999", 6},
      {"1000000000000000000000000000000000000000", 6},
      {"1E39!", 6},
      {"1E39#", 6},
  });
}

TEST(NumberAnswer, SyntaxRejectionsHaveNoCode) {
  expect_rejected({
      {"abc", 0},       {"12abc", 0}, {"1,2", 0},   {"1.2.3", 0}, {"..", 0},
      {"1 2 . 3 .", 0}, {"--5", 0},   {"+-5", 0},   {"5-", 0},    {"1E5E", 0},
      {"1E5.", 0},      {"1E+-5", 0}, {"1ED", 0},   {"12!x", 0},  {"12!!", 0},
      {"12%!", 0},      {"5 % 5", 0}, {"\t5", 0},   {"5\t", 0},   {"1F", 0},
      {"$5", 0},        {"5.5%x", 0}, {"1E39x", 0}, {"1X39", 0},  {"-&H10", 0},
  });
}

TEST(NumberAnswer, TypeMarks) {
  expect_accepted({
      {"12 !", 12.0f},
      {"12!", 12.0f},
      {"12#", 12.0f},
      {"1.5!", 1.5f},
      {"1.5#", 1.5f},
      {"1E3!", 1000.0f},
      {"5%", 5.0f},
      {"5 %", 5.0f},
      {"-5%", -5.0f},
      {"32767%", 32767.0f},
      {"-32768%", -32768.0f},
      {"%", 0.0f},
      {"12&", 12.0f},
      {"2147483647&", 2147483648.0f},
      {"-2147483648&", -2147483648.0f},
      {"  99 & ", 99.0f},
      {"!", 0.0f},
      {"000000000000000000000000000005%", 5.0f},
  });
  expect_rejected({
      {"5.5%", 13},
      {"5.%", 13},
      {".%", 13},
      {"32768%", 13},
      {"-32769%", 13},
      {"1E2%", 13},
      {"1E%", 13},
      {"1D0%", 13},
      {"100000%", 13},
      {"5.5&", 13},
      {"1E3&", 13},
      {"2147483648&", 13},
      {"-2147483649&", 13},
      {"99999999999&", 13},
      {"1000000000000000000000000000000000000000%", 13},
  });
}

TEST(NumberAnswer, RadixForm) {
  expect_accepted({
      {"&H1F", 31.0f},
      {"&h1f", 31.0f},
      {"  &H1F  ", 31.0f},
      {"&17", 15.0f},
      {"&O17", 15.0f},
      {"&o17", 15.0f},
      {"&H1E3", 483.0f},
      {"&H7FFF", 32767.0f},
      {"&H8000", -32768.0f},
      {"&HFFFF", -1.0f},
      {"&177777", -1.0f},
      {"&H10000", 65536.0f},
      {"&H7FFFFFFF", 2147483648.0f},
      {"&H80000000", -2147483648.0f},
      {"&HFFFFFFFF", -1.0f},
      {"&H00000000FFFFFFFF", -1.0f},  // leading zeros take no bits
      {"&37777777777", -1.0f},
      {"&H-1", -1.0f},
      {"&-17", -15.0f},
      {"&H-FFFF", -65535.0f},  // a signed value is read in 32 bits
      {"&H-80000000", -2147483648.0f},
      {"&H-FFFFFFFF", 1.0f},
      {"&H+FFFF", 65535.0f},
      {"&H+1F", 31.0f},
      {"&", 0.0f},
      {"&H", 0.0f},
      {"&O", 0.0f},
      {"&H-", 0.0f},
      {"&&", 0.0f},  // no digits, and the mark directly after the prefix
  });
  expect_rejected({
      {"&H1F !", 0},
      {"&H1F X", 0},
      {"&H 1F", 0},
      {"& H1F", 0},
      {"&H1 F", 0},
      {"&HG", 0},
      {"&18", 0},
      {"&O8", 0},
      {"&H1.5", 0},
      {"&H1F!!", 0},
      {"&H1F!x", 0},
      {"&H--1", 0},
      {"&-H1", 0},
      {"&H1F,", 0},
      {"&H1F &", 0},
      {"&X", 0},
      {"&H1E3G", 0},
  });
}

TEST(NumberAnswer, RadixDigitsBeyond32BitsOverflow) {
  expect_rejected({
      {"&H100000000", 6},
      {"&HFFFFFFFFF", 6},
      {"&40000000000", 6},
      {"&H-100000000", 6},
      {"&H100000000&", 6},
      {"&H100000000%", 6},
      {"&H100000000X", 0},  // a broken syntax is told first
  });
}

TEST(NumberAnswer, RadixTypeMarks) {
  expect_accepted({
      {"&H1F!", 31.0f},
      {"&H1F#", 31.0f},
      {"&HFFFF!", -1.0f},
      {"&H1F% ", 31.0f},
      {"&HFFFF%", -1.0f},
      {"&H8000%", -32768.0f},
      {"&H-8000%", -32768.0f},
      {"&H-1%", -1.0f},
      {"&H%", 0.0f},
      {"&HFFFF&", 65535.0f},
      {"&H7FFFFFFF&", 2147483648.0f},
      {"&H-80000000&", -2147483648.0f},
      {"&H-0&", 0.0f},
      {"&H+FFFF%", -1.0f},
  });
  expect_rejected({
      {"&H10000%", 13},
      {"&HFFFFFFFF%", 13},
      {"&H-8001%", 13},
      {"&H-FFFF%", 13},
      {"&H-0%", 13},  // a negated value must lie from -32768 to -1
      {"&H80000000&", 13},
      {"&HFFFFFFFF&", 13},
      {"&H-80000001&", 13},
  });
}

TEST(NumberAnswer, LongAnswers) {
  // A long answer: many digits, many blanks, a long exponent.
  const std::string ones(255, '1');
  const AnswerOutcome<float> long_number = parse_number_answer(ones);
  EXPECT_FALSE(long_number.accepted());
  EXPECT_EQ(long_number.rejection_code, 6);
  const std::string tiny = "1E-" + std::string(252, '9');
  EXPECT_EQ(parse_number_answer(tiny).value, 0.0f);
  const std::string spaced = std::string(120, ' ') + "4 2" + std::string(120, ' ');
  EXPECT_EQ(parse_number_answer(spaced).value, 42.0f);
  const std::string fraction = "." + std::string(253, '0') + "1";
  EXPECT_EQ(parse_number_answer(fraction).value, 0.0f);
}

}  // namespace
}  // namespace dbfpeek

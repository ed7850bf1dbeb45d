// Number texts as the screens show them: the texts of single values, and the
// turns between the notations and the rounding steps.
#include "services/text/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace dbfpeek {
namespace {

using NumberText::int_text;
using NumberText::single_text;

// Pins the texts that int_text and single_text give, and checks CountedSingleItem against
// single_text. A number of zero or more starts with a blank where a negative one has its minus
// sign. The single-precision tables go through expect_texts, grouped by what they probe: everyday
// values, the turn between plain and exponent notation, and rounding at the seventh digit. The
// counter's tests need no table of texts, since single_text serves as their reference.
TEST(IntText, WorkedExamples) {
  struct Case {
    int16_t value;
    const char* text;
  };
  const std::vector<Case> cases = {
      {0, " 0"},          {7, " 7"},  {123, " 123"}, {-123, "-123"},  {32767, " 32767"},
      {-32768, "-32768"}, {-1, "-1"}, {10, " 10"},   {1000, " 1000"}, {-10000, "-10000"},
  };
  for (const Case& c : cases) EXPECT_EQ(int_text(c.value), c.text) << c.value;
}

struct SingleCase {
  float value;
  const char* text;
};

// Prints a failing value in hexadecimal and as bits, because neighbouring floats can share one
// decimal text.
void expect_texts(const std::vector<SingleCase>& cases) {
  for (const SingleCase& c : cases) {
    EXPECT_EQ(single_text(c.value), c.text) << std::hexfloat << c.value << " (bits " << std::hex
                                            << std::bit_cast<uint32_t>(c.value) << ")";
  }
}

TEST(SingleText, WorkedExamples) {
  expect_texts({
      {0.0f, " 0"},
      {1.0f, " 1"},
      {25.0f, " 25"},
      {1000.0f, " 1000"},
      {65535.0f, " 65535"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {12345678.0f, " 1.234568E+07"},
      {16777216.0f, " 1.677722E+07"},
      {100000000.0f, " 1E+08"},
      {-1.0f, "-1"},
      {2.5f, " 2.5"},
      {-2.5f, "-2.5"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {0.05f, " .05"},
      {1234567.5f, " 1234568"},
      {123456.75f, " 123456.8"},
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {0.0000001f, " .0000001"},
      {0.00000015f, " 1.5E-07"},
      {0.0123456f, " .0123456"},
      {0.01234567f, " 1.234567E-02"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
      {-0.0f, " 0"},
  });
}

// Steps across both turns: 1234567 is plain but 12345670 is not, and .000001 is plain but
// 0.00000001 is not. The text 1.500006E-40 is right for 1.5e-40f, since denormals lie so far apart
// there that the nearest one already differs in the sixth decimal.
TEST(SingleText, NotationTurns) {
  expect_texts({
      {5.0f, " 5"},
      {-10000000.0f, "-1E+07"},
      {9999999.0f, " 9999999"},
      {1234567.0f, " 1234567"},
      {12345670.0f, " 1.234567E+07"},
      {123.25f, " 123.25"},
      {0.001f, " .001"},
      {0.00001f, " .00001"},
      {0.000001f, " .000001"},
      {0.00000012f, " 1.2E-07"},
      {0.00000001f, " 1E-08"},
      {1e-10f, " 1E-10"},
      {1e10f, " 1E+10"},
      {-1e20f, "-1E+20"},
      {3e38f, " 3E+38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {std::numeric_limits<float>::min(), " 1.175494E-38"},
      {1.5e-40f, " 1.500006E-40"},
      {0.125f, " .125"},
      {0.0625f, " .0625"},
      {1.1f, " 1.1"},
      {0.3f, " .3"},
      {100.1f, " 100.1"},
      {1048576.0f, " 1048576"},
      {2147483648.0f, " 2.147484E+09"},
      {-32768.0f, "-32768"},
  });
}

TEST(SingleText, HalvesGoUpAtTheSeventhDigit) {
  expect_texts({
      {0.5f, " .5"},
      {1.5f, " 1.5"},
      {2345678.5f, " 2345679"},  // to even would give 2345678
      {3456789.5f, " 3456790"},
      {8388607.5f, " 8388608"},
      {1111110.5f, " 1111111"},
      {9999.9996f, " 10000"},  // seven nines carry into one more digit
      {0.099999998f, " .1"},
      {-1234566.5f, "-1234567"},  // away from zero, never toward it
      {12345.625f, " 12345.63"},
      {12345.375f, " 12345.38"},
      {0.33333325f, " .3333333"},
  });
}

// The third case tells most: 1.00000047 has 4 as its eighth digit and stays 1. Rounding to eight
// digits first would make that digit 5 and then carry to 1.000001.
TEST(SingleText, DigitsBeyondTheSeventhOnlyMatterThroughTheEighth) {
  expect_texts({
      {std::bit_cast<float>(0x3F800001u), " 1"},         // 1.00000011920928955078125
      {std::bit_cast<float>(0x3F800002u), " 1"},         // 1.0000002384185791015625
      {std::bit_cast<float>(0x3F800004u), " 1"},         // 1.000000476837158203125
      {std::bit_cast<float>(0x3F800005u), " 1.000001"},  // 1.00000059604644775390625
  });
}

// Counting on gives single_text's text for every whole number a record
// number counts through by one, and single_text's own for any other step.
TEST(CountedSingleItem, CountsOnExactlyAsSingleTextWrites) {
  NumberText::CountedSingleItem counted;
  // Runs one past 10000000, where the text turns to 1E+07, and stays below 2 to the 24th, so each
  // count converts to float exactly.
  for (int32_t n = 1; n <= 10000001; ++n) {
    const float value = static_cast<float>(n);
    const std::string_view item = counted.item(value);
    const Text expected = single_text(value) + " ";
    // Stops at the first mismatch, since one slip in the counting could otherwise report millions
    // of failures.
    if (item != expected) {
      ADD_FAILURE() << n << ": " << item << " instead of " << expected;
      break;
    }
  }
}

TEST(CountedSingleItem, OtherStepsAreMadeAgain) {
  NumberText::CountedSingleItem counted;
  // One counter takes the whole list, so each value meets the state its predecessor left. 2.5 to
  // 3.5 is a step of one between fractions, -1 to 0 changes the sign, and 16777216 comes twice
  // because adding one to it in single precision gives the same number again.
  const std::vector<float> steps = {5, 6,       2.5f,    3.5f,     99,       100,
                                    7, 9999998, 9999999, 10000000, 16777216, 16777216,
                                    1, 0,       1,       -1,       0,        8};
  for (const float value : steps) {
    EXPECT_EQ(counted.item(value), single_text(value) + " ") << value;
  }
}

}  // namespace
}  // namespace dbfpeek

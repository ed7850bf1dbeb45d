// The failure model: raise_error, the message table and the rounding rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "services/files/rounding.h"
#include "services/files/texts.h"
#include "services/files/viewer_error.h"
#include "tests/harness/raised_code.h"

namespace dbfpeek {
namespace {

using testing::raised_code;

TEST(RaiseError, CarriesCodesOneTo255AndFiveOtherwise) {
  const std::pair<int, int> cases[] = {{1, 1},  {6, 6},   {201, 201}, {255, 255},  {0, 5},
                                       {-1, 5}, {256, 5}, {300, 5},   {-32768, 5}, {65536 + 6, 5}};
  for (auto [given, carried] : cases) {
    // The binding is copied into the lambda by name: Clang before 16 cannot
    // capture a structured binding.
    EXPECT_EQ(raised_code([given = given] { raise_error(static_cast<ErrorCode>(given)); }), carried)
        << given;
  }
}

// A handful of codes: those the program shows (the answer cycle's two, the
// own report's device and access failures), one it never raises, and the
// rule for every number without a message of its own.
TEST(ErrorMessages, CodesShowTheirMessagesAndTheRestAreUnprintable) {
  const std::pair<int, const char*> cases[] = {
      {6, "Overflow"},
      {13, "Type mismatch"},
      {57, "Device I/O error"},
      {62, "Input past end of file"},
      {75, "Path/File access error"},
      {2, "Syntax error"},
      {-1, "Unprintable error"},
      {0, "Unprintable error"},
      {1, "Unprintable error"},
      {8, "Unprintable error"},
      {77, "Unprintable error"},
      {201, "Unprintable error"},
      {255, "Unprintable error"},
      {300, "Unprintable error"},
  };
  for (auto [code, message] : cases) {
    EXPECT_EQ(error_message(static_cast<ErrorCode>(code)), message) << code;
  }
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Both roundings: halves to even, and overflow (6) outside the type's range.
TEST(Rounding, HalvesToEvenAndSixOutside) {
  enum Width { int16, int32 };
  struct Case {
    Width width;
    double x;
    int code;
    int64_t value;
  };
  const Case cases[] = {
      {int16, 0.9375, 0, 1},
      {int16, 0.5, 0, 0},
      {int16, 1.5, 0, 2},
      {int16, 2.5, 0, 2},
      {int16, -2.5, 0, -2},
      {int16, -0.5, 0, 0},
      {int16, -1.5, 0, -2},
      {int16, 255.0, 0, 255},
      {int16, 32767.4, 0, 32767},
      {int16, -32768.5, 0, -32768},
      {int16, 0.49999999999999994, 0, 0},
      {int16, 2.5000000000000004, 0, 3},
      {int16, -0.0, 0, 0},
      {int16, 32767.5, 6, 0},
      {int16, 32768.0, 6, 0},
      {int16, -32768.6, 6, 0},
      {int16, -32769.0, 6, 0},
      {int16, nan, 6, 0},
      {int16, inf, 6, 0},
      {int16, -inf, 6, 0},
      {int16, 1e300, 6, 0},
      {int32, 2.5, 0, 2},
      {int32, 3.5, 0, 4},
      {int32, -3.5, 0, -4},
      {int32, 2147483647.0, 0, 2147483647},
      {int32, 2147483647.4, 0, 2147483647},
      {int32, 2147483647.5, 6, 0},
      {int32, -2147483648.0, 0, -2147483648LL},
      {int32, -2147483648.5, 0, -2147483648LL},
      {int32, -2147483648.6, 6, 0},
      {int32, 4e11, 6, 0},
      {int32, 8193.0 + 99999999.0 * 4000.0 + 1.0, 6, 0},
      {int32, 8193.0 + 2.0 * 4000.0 + 1.0, 0, 16194},
      {int32, nan, 6, 0},
      {int32, -inf, 6, 0},
  };
  for (const Case& c : cases) {
    int64_t value = 0;
    EXPECT_EQ(
        raised_code([&] { value = c.width == int16 ? round_to_int16(c.x) : round_to_int32(c.x); }),
        c.code)
        << c.x;
    if (c.code == 0) {
      EXPECT_EQ(value, c.value) << c.x;
    }
  }
}

}  // namespace
}  // namespace dbfpeek

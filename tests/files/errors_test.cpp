// The failure model: raise_error, the message table, the own report
// texts, and the rounding rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "services/files/program_end.h"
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

TEST(OwnReport, MessageThenLocation) {
  EXPECT_EQ(own_report_line(ErrorCode{57}), "Device I/O error in dbfpeek (error trap)");
  EXPECT_EQ(own_report_line(ErrorCode{201}), "Unprintable error in dbfpeek (error trap)");
  EXPECT_EQ(own_report_line(ErrorCode{6}), "Overflow in dbfpeek (error trap)");
}

TEST(ProgramEnd, CarriesTheStatus) {
  for (int status : {exit_normal, exit_aborted, exit_own_report, exit_break}) {
    try {
      end_program(status);
    } catch (const ProgramEnd& end) {
      EXPECT_EQ(end.status, status);
      EXPECT_FALSE(end.pause_for_key);
    }
  }
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(Rounding, ToInt16HalvesToEvenAndSixOutside) {
  struct Case {
    double x;
    int code;
    int16_t value;
  };
  const Case cases[] = {
      {0.9375, 0, 1},
      {0.5, 0, 0},
      {1.5, 0, 2},
      {2.5, 0, 2},
      {-2.5, 0, -2},
      {-0.5, 0, 0},
      {-1.5, 0, -2},
      {255.0, 0, 255},
      {32767.4, 0, 32767},
      {-32768.5, 0, -32768},
      {0.49999999999999994, 0, 0},
      {2.5000000000000004, 0, 3},
      {-0.0, 0, 0},
      {32767.5, 6, 0},
      {32768.0, 6, 0},
      {-32768.6, 6, 0},
      {-32769.0, 6, 0},
      {nan, 6, 0},
      {inf, 6, 0},
      {-inf, 6, 0},
      {1e300, 6, 0},
  };
  for (const Case& c : cases) {
    int16_t value = 0;
    EXPECT_EQ(raised_code([&] { value = round_to_int16(c.x); }), c.code) << c.x;
    if (c.code == 0) {
      EXPECT_EQ(value, c.value) << c.x;
    }
  }
}

TEST(Rounding, ToInt32HalvesToEvenAndSixOutside) {
  struct Case {
    double x;
    int code;
    int32_t value;
  };
  const Case cases[] = {
      {2.5, 0, 2},
      {3.5, 0, 4},
      {-3.5, 0, -4},
      {2147483647.0, 0, 2147483647},
      {2147483647.4, 0, 2147483647},
      {2147483647.5, 6, 0},
      {-2147483648.0, 0, -2147483647 - 1},
      {-2147483648.5, 0, -2147483647 - 1},
      {-2147483648.6, 6, 0},
      {4e11, 6, 0},
      {8193.0 + 99999999.0 * 4000.0 + 1.0, 6, 0},
      {8193.0 + 2.0 * 4000.0 + 1.0, 0, 16194},
      {nan, 6, 0},
      {-inf, 6, 0},
  };
  for (const Case& c : cases) {
    int32_t value = 0;
    EXPECT_EQ(raised_code([&] { value = round_to_int32(c.x); }), c.code) << c.x;
    if (c.code == 0) {
      EXPECT_EQ(value, c.value) << c.x;
    }
  }
}

}  // namespace
}  // namespace dbfpeek

// The failure model: raise_error, the message table, the layer's own report
// texts, and the rounding rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "services/files/own_report.h"
#include "services/files/program_end.h"
#include "services/files/rounding.h"
#include "services/files/viewer_error.h"

namespace dbfpeek {
namespace {

template <class Action>
int code_of(Action action) {
  try {
    action();
  } catch (const ViewerError& e) {
    return e.code();
  }
  return 0;
}

TEST(RaiseError, CarriesCodesOneTo255AndFiveOtherwise) {
  const std::pair<int, int> cases[] = {{1, 1},  {6, 6},   {201, 201}, {255, 255},  {0, 5},
                                       {-1, 5}, {256, 5}, {300, 5},   {-32768, 5}, {65536 + 6, 5}};
  for (auto [given, carried] : cases) {
    EXPECT_EQ(code_of([given = given] { raise_error(static_cast<ErrorCode>(given)); }), carried)
        << given;
  }
}

TEST(ErrorMessages, EveryNumberedTextAndUnprintableForTheRest) {
  const std::pair<int, const char*> table[] = {
      {2, "Syntax error"},
      {3, "RETURN without GOSUB"},
      {4, "Out of DATA"},
      {5, "Illegal function call"},
      {6, "Overflow"},
      {7, "Out of memory"},
      {9, "Subscript out of range"},
      {10, "Duplicate definition"},
      {11, "Division by zero"},
      {13, "Type mismatch"},
      {14, "Out of string space"},
      {16, "String formula too complex"},
      {19, "No RESUME"},
      {20, "RESUME without error"},
      {24, "Device timeout"},
      {25, "Device fault"},
      {27, "Out of paper"},
      {39, "CASE ELSE expected"},
      {40, "Variable required"},
      {50, "FIELD overflow"},
      {51, "Internal error"},
      {52, "Bad file name or number"},
      {53, "File not found"},
      {54, "Bad file mode"},
      {55, "File already open"},
      {56, "FIELD statement active"},
      {57, "Device I/O error"},
      {58, "File already exists"},
      {59, "Bad record length"},
      {61, "Disk full"},
      {62, "Input past end of file"},
      {63, "Bad record number"},
      {64, "Bad file name"},
      {67, "Too many files"},
      {68, "Device unavailable"},
      {69, "Communication-buffer overflow"},
      {70, "Permission denied"},
      {71, "Disk not ready"},
      {72, "Disk-media error"},
      {73, "Advanced feature unavailable"},
      {74, "Rename across disks"},
      {75, "Path/File access error"},
      {76, "Path not found"},
  };
  int listed = 0;
  for (int code = -1; code <= 300; ++code) {
    std::string expected = "Unprintable error";
    for (auto [number, text] : table) {
      if (number == code) {
        expected = text;
        ++listed;
      }
    }
    EXPECT_EQ(error_message(static_cast<ErrorCode>(code)), expected) << code;
  }
  EXPECT_EQ(listed, 43);
  EXPECT_EQ(error_message(ErrorCode{201}), "Unprintable error");
  EXPECT_EQ(error_message(ErrorCode{255}), "Unprintable error");
}

TEST(OwnReport, MessageThenLocation) {
  EXPECT_EQ(own_report_line(ErrorCode{57}), "Device I/O error in dbfpeek (error trap)");
  EXPECT_EQ(own_report_line(ErrorCode{201}), "Unprintable error in dbfpeek (error trap)");
  EXPECT_EQ(own_report_line(ErrorCode{6}), "Overflow in dbfpeek (error trap)");
  EXPECT_STREQ(return_to_system_prompt, "Hit any key to return to system");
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
  EXPECT_EQ(exit_normal, 0);
  EXPECT_EQ(exit_aborted, 1);
  EXPECT_EQ(exit_own_report, 2);
  EXPECT_EQ(exit_break, 130);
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
    EXPECT_EQ(code_of([&] { value = round_to_int16(c.x); }), c.code) << c.x;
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
    EXPECT_EQ(code_of([&] { value = round_to_int32(c.x); }), c.code) << c.x;
    if (c.code == 0) {
      EXPECT_EQ(value, c.value) << c.x;
    }
  }
}

}  // namespace
}  // namespace dbfpeek

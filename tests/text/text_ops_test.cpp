// The text operations at their edges: results byte for byte, and error 5
// wherever an argument lies outside an operation's domain.
#include "services/text/text_ops.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "services/files/viewer_error.h"
#include "tests/harness/raised_code.h"

namespace dbfpeek {
namespace {

using namespace TextOps;
using namespace std::string_literals;
using testing::raised_code;

// Pins the text operations to exact bytes, with NUL treated as an ordinary character. Positions in
// middle_part and find_text count from 1, while field_text takes an offset from 0. A length beyond
// the end is clipped by left_part and middle_part, but field_text raises an error instead. The
// tables here and below hold the edges of each operation, and the last test collects the arguments
// that must raise. In this table the results are computed while it is being built, so an operation
// that throws ends the test before a single case is compared.
TEST(TextOps, ResultsAtTheEdges) {
  struct Case {
    const char* what;
    Text got;
    Text expected;
  };
  // The s suffix keeps NULs inside a literal, which a plain literal would end at. The upper_case
  // row with odd punctuation uses the neighbours of the letter ranges: the bytes just before a and
  // A, and just after z and Z.
  const std::vector<Case> cases = {
      {"concat of two", concat("AB", "C"), "ABC"},
      {"concat with empty", concat("", "X"), "X"},
      {"concat keeps NUL", concat("A\0"s, "\0B"s), "A\0\0B"s},
      {"char_text 0 is one NUL", char_text(0), "\0"s},
      {"char_text 255", char_text(255), "\xFF"},
      {"left_part 0", left_part("XYZ", 0), ""},
      {"left_part 2", left_part("XYZ", 2), "XY"},
      {"left_part past the end", left_part("XYZ", 5), "XYZ"},
      {"middle_part from 4 for 2", middle_part("XYZ", 4, 2), ""},
      {"middle_part from 2 for 10", middle_part("XYZ", 2, 10), "YZ"},
      {"middle_part from 2 for 1", middle_part("XYZ", 2, 1), "Y"},
      {"middle_part from 3 for 1", middle_part("XYZ", 3, 1), "Z"},
      {"middle_part count 0", middle_part("XYZ", 2, 0), ""},
      {"middle_part from 1", middle_part("XYZ", 1, 2), "XY"},
      {"middle_part of empty", middle_part("", 1, 3), ""},
      {"middle_part keeps NUL", middle_part("A\0B"s, 2, 2), "\0B"s},
      {"blanks 0", blanks(0), ""},
      {"blanks 3", blanks(3), "   "},
      {"upper_case file name", upper_case("sales.dbf"), "SALES.DBF"},
      {"upper_case leaves other bytes", upper_case("a\xE4z9.:`{@[\0"s), "A\xE4Z9.:`{@[\0"s},
      {"trim_leading", trim_leading(" 5"), "5"},
      {"trim_leading stops at tab", trim_leading("  \t5 "), "\t5 "},
      {"trim_leading stops at NUL", trim_leading(" \0 "s), "\0 "s},
      {"trim_leading blanks only", trim_leading("   "), ""},
      {"trim_trailing keeps leading", trim_trailing(" 5"), " 5"},
      {"trim_trailing", trim_trailing("A B  "), "A B"},
      {"trim_trailing stops at NUL", trim_trailing(" \0 "s), " \0"s},
      {"trim_trailing blanks only", trim_trailing("  "), ""},
      {"date part digits", trim_leading(trim_trailing(" 123")), "123"},
      {"field_text keeps NULs", field_text("ABCD\0\0\0\0\0\0\0C"s, 0, 11), "ABCD\0\0\0\0\0\0\0"s},
      {"field_text at an offset", field_text("ABCD\0\0\0\0\0\0\0C"s, 11, 1), "C"},
      {"field_text keeps blanks", field_text("  x  ", 0, 5), "  x  "},
      {"field_text of none", field_text("AB", 2, 0), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
}

// 32000 and 767 blanks join to exactly max_text_length, the longest text concat may return; one
// byte more raises, as the last test shows.
TEST(TextOps, LengthCountsEveryByte) {
  EXPECT_EQ(text_length(""), 0);
  EXPECT_EQ(text_length("\0\0"s), 2);
  EXPECT_EQ(text_length(char_text(0)), 1);
  EXPECT_EQ(text_length(field_text("NAME\0\0\0\0\0\0\0"s, 0, 11)), 11);
  EXPECT_EQ(text_length(concat(blanks(32000), blanks(767))), max_text_length);
}

// No padding or folding takes part: a trailing blank or NUL makes texts differ, and so does case.
TEST(TextOps, EqualityIsExact) {
  struct Case {
    Text a, b;
    bool equal;
  };
  const std::vector<Case> cases = {
      {"", "", true},       {"Y", "Y", true},     {"y", "Y", false},
      {"Y ", "Y", false},   {"Y", "Y\0"s, false}, {"\0"s, ""s, false},
      {"\0"s, "\0"s, true}, {"AB", "BA", false},  {"\xE4", "\xC4", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(text_equal(c.a, c.b), c.equal) << '[' << c.a << "] [" << c.b << ']';
  }
}

// Tries each one-byte key, so no other code may turn into Y through upper_case.
TEST(TextOps, OnlyYAndLowerYAnswerYes) {
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(text_equal(upper_case(char_text(code)), "Y"), code == 'Y' || code == 'y') << code;
  }
  // The text is two bytes long, so the Y in its second byte must not count as an answer.
  EXPECT_FALSE(text_equal(upper_case("\0y"s), "Y"));  // an extended key
  EXPECT_FALSE(text_equal(upper_case("\0\x15"s), "Y"));
}

// Bytes from 128 up must not come out negative where char is signed: 0xFF is 255, not -1.
TEST(TextOps, FirstCodeIsUnsigned) {
  EXPECT_EQ(first_code("A"), 65);
  EXPECT_EQ(first_code("\0A"s), 0);
  EXPECT_EQ(first_code("\xFF"), 255);
  EXPECT_EQ(first_code("\x80x"), 128);
}

// The result is the position of the first match counted from 1, and 0 means none. An empty text to
// search gives 0 even for an empty pattern, whereas an empty pattern in a filled text gives 1;
// std::string::find alone would treat both as found at the start.
TEST(TextOps, FindText) {
  struct Case {
    Text s, t;
    int position;
  };
  const std::vector<Case> cases = {
      {"", "", 0},
      {"", "A", 0},
      {"ABC", "", 1},
      {"SALES", ".", 0},
      {".DBF", ".", 1},
      {"SALES.DBF", ".", 6},
      {"..\\DATA\\CUSTOMER", ".", 1},
      {"AB", "ABC", 0},
      {"ABAB", "AB", 1},
      {"XABAB", "BA", 3},
      {"ABC", "C", 3},
      {"ABC", "BD", 0},
      {"NAME\0\0\0"s, "\0"s, 5},
      {"NAME", "\0"s, 0},
      {"\0"s, "\0"s, 1},
      {"aB", "b", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(find_text(c.s, c.t), c.position) << '[' << c.s << "] [" << c.t << ']';
  }
}

TEST(TextOps, ArgumentsOutsideTheDomainRaiseFive) {
  // Each operation is wrapped in a function so that it runs inside raised_code, which catches its
  // error; called directly in the table, it would throw while the table is built.
  struct Case {
    const char* what;
    std::function<void()> operation;
  };
  const Text longest = blanks(max_text_length);
  // Arguments are judged before any shortcut is taken: a start of 9 in a text of three is allowed
  // and gives nothing, yet with a count of -1 it must still raise. For field_text, offset 1 plus
  // count 2 reaches byte 3 of a block of two, which raises rather than clips.
  const std::vector<Case> cases = {
      {"concat one too long", [&] { concat(longest, "X"); }},
      {"concat one too long the other way", [&] { concat("X", longest); }},
      {"char_text -1", [] { char_text(-1); }},
      {"char_text 256", [] { char_text(256); }},
      {"first_code of empty", [] { first_code(""); }},
      {"left_part -1", [] { left_part("XYZ", -1); }},
      {"middle_part from 0", [] { middle_part("XYZ", 0, 1); }},
      {"middle_part count -1", [] { middle_part("XYZ", 1, -1); }},
      {"middle_part negative start", [] { middle_part("XYZ", -5, 1); }},
      {"middle_part count -1 past the end", [] { middle_part("XYZ", 9, -1); }},
      {"middle_part both bad", [] { middle_part("XYZ", 0, -1); }},
      {"blanks -1", [] { blanks(-1); }},
      {"blanks longer than a text", [] { blanks(max_text_length + 1); }},
      {"field_text past the block", [] { field_text("AB", 1, 2); }},
      {"field_text negative offset", [] { field_text("AB", -1, 1); }},
      {"field_text negative count", [] { field_text("AB", 0, -1); }},
  };
  // The code is compared too, so an operation that raises some other error fails its row.
  for (const Case& c : cases)
    EXPECT_EQ(raised_code(c.operation), ErrorCode::illegal_function_call) << c.what;
}

}  // namespace
}  // namespace dbfpeek

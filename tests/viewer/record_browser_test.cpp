// The record browser's value texts: format_value by the field's type.
#include <gtest/gtest.h>

#include <string>

#include "viewer/viewer.h"

namespace dbfpeek {
namespace {

TEST(RecordBrowser, FormatValueByType) {
  const std::string c80(80, 'c');
  struct Case {
    std::string type, value, shown;
  } cases[] = {
      {"C", "John Smith    ", "John Smith    "},
      {"C", c80, c80.substr(0, 60)},
      {"C", std::string(60, 'x'), std::string(60, 'x')},
      {"D", "19950305", "03/05/95"},
      {"D", "        ", "  /  /  "},
      {"D", "1995", "//95"},
      {"D", "", "//"},
      {"N", "  12.50", "  12.50"},
      {"F", "1.5E+03", "1.5E+03"},
      {"L", "T", ".T."},
      {"L", "", ".."},
      {"M", " 123", "memo"},
      {"M", "0000000012", "MEMO"},
      {"M", "", "MEMO"},
      {"c", "lower", ""},
      {std::string(1, '\0'), "x", ""},
      {"B", "binary", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_value(c.type, c.value), c.shown) << c.type << " " << c.value;
  }
}

}  // namespace
}  // namespace dbfpeek

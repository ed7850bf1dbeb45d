// Every code page on a UTF-8 terminal: the bytes 128 to 255 printed through
// the console and the terminal display, read back from the emulator's cells,
// are Python's decoding of those bytes in that page. Bytes the page leaves
// undefined show U+FFFD; so do the format characters that take no cell (the
// soft hyphen takes one); a combining mark stands on a blank of its own cell;
// byte 255 of code page 437 has always shown as a plain blank.
#include <unistd.h>
#include <vterm.h>

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/code_pages.h"
#include "tests/harness/code_page_lookups.h"
#include "tests/harness/pty_session.h"

namespace dbfpeek {
namespace {

using platform::CodePage;
using testing::PtyOptions;
using testing::PtySession;

constexpr const char* python = "/usr/bin/python3";

// Per byte 128 to 255: the code points the cell should hold.
std::vector<std::vector<char32_t>> python_cells(const std::string& codec) {
  const std::string script =
      "import unicodedata\n"
      "for b in range(128, 256):\n"
      "    try:\n"
      "        c = bytes([b]).decode('" +
      codec +
      "')\n"
      "    except UnicodeDecodeError:\n"
      "        print('fffd'); continue\n"
      "    if unicodedata.category(c) == 'Cf' and c != '\\xad': print('fffd')\n"
      "    elif unicodedata.combining(c) or unicodedata.category(c) in ('Mn', 'Me'):\n"
      "        print('20 %x' % ord(c))\n"
      "    else: print('%x' % ord(c))\n";
  const std::string command = std::string(python) + " -c \"$DBFPEEK_SCRIPT\"";
  setenv("DBFPEEK_SCRIPT", script.c_str(), 1);
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::vector<char32_t>> cells;
  if (!pipe) return cells;
  char line[64];
  while (fgets(line, sizeof line, pipe.get())) {
    std::istringstream in(line);
    std::vector<char32_t> cell;
    unsigned long cp = 0;
    while (in >> std::hex >> cp) cell.push_back(static_cast<char32_t>(cp));
    cells.push_back(cell);
  }
  return cells;
}

std::vector<char32_t> emulator_cell(PtySession& term, int line, int column) {
  VTermScreen* screen = vterm_obtain_screen(term.emulator());
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{line - 1, column - 1}, &cell);
  std::vector<char32_t> chars;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
    chars.push_back(cell.chars[i]);
  if (chars.empty()) chars.push_back(U' ');
  return chars;
}

std::string hex(const std::vector<char32_t>& chars) {
  std::string s;
  char buf[16];
  for (const char32_t c : chars) {
    std::snprintf(buf, sizeof buf, "U+%04X ", static_cast<unsigned>(c));
    s += buf;
  }
  return s;
}

class CodePageGlyphs : public ::testing::TestWithParam<int> {};

TEST_P(CodePageGlyphs, HighBytesShowPythonsDecoding) {
  // python3 is one of the test dependencies tools/ensure-deps installs; a
  // missing one fails here rather than leave the tables unchecked.
  ASSERT_EQ(access(python, X_OK), 0) << python << " is missing: no decoding to compare";
  const auto page = static_cast<CodePage>(GetParam());
  auto expected = python_cells(testing::code_page_codec(page));
  ASSERT_EQ(expected.size(), 128u) << testing::code_page_codec(page);
  if (page == CodePage::cp437) expected[127] = {U' '};

  std::string high;
  for (int b = 128; b < 256; ++b) high += static_cast<char>(b);
  PtyOptions options;
  options.argv = {DBFPEEK_CONSOLE_DRIVER, "page", std::to_string(GetParam()), high, "normal"};
  PtySession term(options);
  ASSERT_TRUE(term.wait_exit());
  for (int b = 128; b < 256; ++b) {
    const int index = b - 128;
    const auto got = emulator_cell(term, 1 + index / 80, 1 + index % 80);
    EXPECT_EQ(hex(got), hex(expected[static_cast<size_t>(index)]))
        << platform::code_page_name(page) << ", byte " << b;
  }
  EXPECT_EQ(testing::first_unexpected_sequence(term.raw_output()), "");
}

// Cells already on the terminal are drawn again when the page changes; only
// those whose bytes look different in the new page are sent.
TEST(CodePageChange, ShownCellsTakeTheNewPage) {
  PtyOptions options;
  options.argv = {DBFPEEK_CONSOLE_DRIVER, "repage",
                  std::to_string(static_cast<int>(CodePage::cp1252)), "Na\xe7\xe3o", "normal"};
  PtySession term(options);
  ASSERT_TRUE(term.wait_exit());
  EXPECT_EQ(term.row_text(1).substr(0, 7), "Nação");
  EXPECT_NE(term.raw_output().find("τπ"), std::string::npos);
  EXPECT_EQ(testing::first_unexpected_sequence(term.raw_output()), "");
}

INSTANTIATE_TEST_SUITE_P(EveryPage, CodePageGlyphs, ::testing::Range(0, platform::code_page_count),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(
                               testing::code_page_codec(static_cast<CodePage>(info.param)));
                         });

}  // namespace
}  // namespace dbfpeek

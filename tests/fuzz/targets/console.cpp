// The console on arbitrary byte strings and operations, with the terminal
// display mirroring the grid into a memory file. After every operation the
// grid's invariants hold: the cursor is in the print area or at the pending
// wrap, and line H shows nothing but the blank line or the label line. At
// every flush (and at the end) the bytes sent to the terminal, replayed
// through libvterm, show the grid's cells, in the glyphs of the code page
// selected or as the characters of a decoded text, and its cursor mark.
//
// Input: size choice, start line and column, then operations, each an
// operation byte and its arguments.
#include <unistd.h>

#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/code_pages.h"
#include "platform/terminal_display.h"
#include "platform/terminal_tty.h"
#include "services/console/console.h"
#include "services/console/screen.h"
#include "tests/fuzz/decoded_widths.h"
#include "tests/fuzz/fuzz_emulator.h"
#include "tests/fuzz/fuzz_support.h"

namespace dbfpeek::fuzz {
namespace {

struct Size {
  int width;
  int height;
};
constexpr Size sizes[] = {{80, 25},  {80, 25}, {80, 25}, {40, 10},
                          {132, 43}, {20, 4},  {81, 3},  {10, 3}};

int output_file() {
  static const int fd = memory_file("dbfpeek-fuzz-terminal");
  return fd;
}

void compare(Console& console, Screen& screen, const platform::TerminalDisplay& display,
             Emulator& emulator, int fd, DecodedWidths& widths) {
  console.flush();
  emulator.feed(take_written(fd));
  const bool cells = widths.agree(screen);
  for (int line = 1; line <= screen.height() && cells; ++line) {
    for (int column = 1; column <= screen.width(); ++column) {
      // The second cell of a wide character shows nothing of its own
      // (libvterm marks it with all bits set).
      const char32_t want = platform::is_wide_tail(screen.face(line, column))
                                ? static_cast<char32_t>(0xFFFFFFFF)
                                : screen.shown_character(line, column);
      FUZZ_CHECK(emulator.cell(line, column) == want);
    }
  }
  // Until the display first sets the terminal up, its cursor is as it was.
  if (!display.set_up()) return;
  FUZZ_CHECK(emulator.visible() == screen.cursor_visible());
  if (screen.cursor_visible()) {
    int line = 0;
    int column = 0;
    emulator.cursor(line, column);
    FUZZ_CHECK(line == screen.cursor_mark_line() && column == screen.cursor_mark_column());
  }
}

void check_grid(const Console& console, const Screen& screen) {
  FUZZ_CHECK(console.cursor_line() >= 1 && console.cursor_line() <= screen.height() - 1);
  FUZZ_CHECK(console.cursor_column() >= 1 && console.cursor_column() <= screen.width() + 1);
  const std::string want = screen.label_line_on() ? Screen::label_line_text(screen.width())
                                                  : std::string(screen.width(), ' ');
  FUZZ_CHECK(screen.line_text(screen.height()) == want);
}

PrintEnd print_end(uint8_t b) {
  return static_cast<PrintEnd>(b % 3);
}

}  // namespace
}  // namespace dbfpeek::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dbfpeek;
  using namespace dbfpeek::fuzz;
  InputReader in(data, size);
  DecodedWidths widths;
  const Size s = sizes[in.byte() % std::size(sizes)];
  const int start_line = 1 + in.byte() % s.height;
  const int start_column = 1 + in.byte() % s.width;

  const int fd = output_file();
  take_written(fd);
  platform::TtyTerminal terminal(-1, fd);
  platform::TerminalDisplay display(terminal, s.width, s.height, platform::GlyphForm::utf8, false,
                                    [](std::string_view) {});
  Screen screen(s.width, s.height, &display);
  Console console(screen, nullptr, start_line, start_column);
  Emulator emulator(s.height, s.width);

  for (int ops = 0; !in.empty() && ops < 200; ++ops) {
    const uint8_t op = in.byte();
    switch (op % 15) {
      case 0: {
        const PrintEnd end = print_end(op / 15);
        console.print_text(in.piece(), end);
        break;
      }
      case 1:
        console.print_int(static_cast<int16_t>(in.u16()), print_end(op / 15));
        break;
      case 2: {
        const uint32_t bits = in.u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        console.print_single(value, print_end(op / 15));
        break;
      }
      case 3:
        console.tab_to(static_cast<int16_t>(in.u16()));
        break;
      case 4:
        console.clear_screen();
        break;
      case 5:
        console.write_text(in.piece());
        break;
      case 6:
        console.end_line();
        break;
      case 7: {
        const int line = 1 + in.byte() % s.height;
        const int column = 1 + in.byte() % s.width;
        screen.show_cursor(line, column, op & 0x80 ? CursorShape::block : CursorShape::underline);
        break;
      }
      case 8:
        screen.hide_cursor();
        break;
      case 9:
        screen.toggle_label_line();
        break;
      case 10:
        console.bell();
        break;
      case 11:
        compare(console, screen, display, emulator, fd, widths);
        break;
      case 12: {
        const int line = 1 + in.byte() % (s.height - 1);
        const int column = 1 + in.byte() % (s.width + 1);
        console.set_cursor(line, column);
        break;
      }
      case 13:
        console.screen_line_end();
        break;
      case 14:
        // A code page alone, or a table's character set: a page with and
        // without UTF-8 detection, UTF-8, the Asian pages by their converters.
        if (op / 15 == 0) {
          console.select_code_page(
              static_cast<platform::CodePage>(in.byte() % platform::code_page_count));
        } else {
          using platform::TextCharset;
          const auto page = static_cast<platform::CodePage>(in.byte() % platform::code_page_count);
          const TextCharset charsets[] = {
              TextCharset::of_page(page, true),
              TextCharset::of_page(page, false),
              TextCharset::utf8(),
              TextCharset::converted_by("CP936"),
              TextCharset::converted_by("CP932"),
              TextCharset::converted_by("CP949"),
              TextCharset::converted_by("CP950"),
              TextCharset::converted_by("ISO-2022-JP"),
          };
          console.select_table_text(charsets[(op / 15) % std::size(charsets)]);
        }
        break;
    }
    check_grid(console, screen);
  }
  compare(console, screen, display, emulator, fd, widths);
  return 0;
}

// The console and the terminal display on a terminal of its own size, which
// changes while the console is used: the display reads the size from a
// pseudo-terminal, the grid takes the terminal's size at a clear, and a
// resize repaints (as after SIGWINCH) or sets everything up again (as after
// SIGCONT). The glyphs go out in one of the three forms: UTF-8, the
// terminal's own single-byte set (ISO-8859-1 here) or ASCII stand-ins.
//
// At every flush the bytes sent, replayed through libvterm at the
// terminal's size, show a viewport of the grid: its columns from the left
// (or, while the cursor mark stands past the right edge, the columns that
// end with its column) and a run of its lines from some first line on, the whole grid from line 1
// when it fits, otherwise a run that holds the cursor mark while it is shown
// (the console's cursor while it is not); the emulator's cursor stands on
// the mark.
//
// Input: the glyph form, the terminal's first size, the start position, then
// operations, each an operation byte and its arguments.
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/code_pages.h"
#include "platform/terminal_charset.h"
#include "platform/terminal_display.h"
#include "platform/terminal_tty.h"
#include "services/console/console.h"
#include "services/console/screen.h"
#include "tests/fuzz/decoded_widths.h"
#include "tests/fuzz/fuzz_emulator.h"
#include "tests/fuzz/fuzz_support.h"

namespace dbfpeek::fuzz {
namespace {

using platform::GlyphForm;

// A pseudo-terminal whose size the target sets; the display reads it there.
struct SizedTerminal {
  int master = -1;
  int slave = -1;
  SizedTerminal() {
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) std::abort();
  }
  void set_size(int rows, int columns) const {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(columns);
    if (ioctl(master, TIOCSWINSZ, &ws) != 0) std::abort();
  }
};

const SizedTerminal& sized_terminal() {
  static const SizedTerminal terminal;
  return terminal;
}

int output_file() {
  static const int fd = memory_file("dbfpeek-fuzz-viewport");
  return fd;
}

// What a terminal of the form shows for the cell byte.
char32_t expected_glyph(GlyphForm form, platform::CodePage page, uint8_t byte) {
  const char32_t shown = platform::shown_code_point(page, byte);
  if (form == GlyphForm::utf8) return shown;
  if (form == GlyphForm::native && shown == platform::character_of(page, byte) && shown >= 0xA0 &&
      shown <= 0xFF) {
    return shown;
  }
  return static_cast<unsigned char>(platform::ascii_stand_in(page, byte));
}

// What a terminal of the form shows for grid cell (l, c) of a viewport whose
// columns run from `left` for `width`: the byte's glyph, or its face's. A
// wide character is drawn once over its two cells on a UTF-8 terminal, and
// a blank where the viewport cuts it; elsewhere each cell gets its own.
char32_t expected_cell(GlyphForm form, const Screen& screen, int l, int c, int left, int width) {
  const platform::CellFace face = screen.face(l, c);
  if (face == platform::byte_face)
    return expected_glyph(form, screen.code_page(), screen.cell(l, c));
  if (platform::is_wide_tail(face)) {
    if (form != GlyphForm::utf8) return U'?';
    return c == left ? U' ' : static_cast<char32_t>(0xFFFFFFFF);
  }
  const char32_t base = platform::base_character(face, &screen.clusters());
  if (form == GlyphForm::utf8)
    return platform::is_wide(face) && c == left + width - 1 ? U' ' : base;
  if (form == GlyphForm::native && base >= 0xA0 && base <= 0xFF) return base;
  return static_cast<unsigned char>(platform::ascii_stand_in_for(base));
}

// The bytes as a UTF-8 terminal takes them: ISO-8859-1's bytes 160 to 255
// become their characters (every other byte the display sends is ASCII).
std::string as_utf8(GlyphForm form, const std::string& bytes) {
  if (form != GlyphForm::native) return bytes;
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b < 0x80) {
      out += c;
    } else {
      FUZZ_CHECK(b >= 0xA0);
      platform::append_utf8(out, b);
    }
  }
  return out;
}

struct Run {
  GlyphForm form;
  int rows;
  int columns;
  Console& console;
  Screen& screen;
  platform::TerminalDisplay& display;
  Emulator& emulator;
  DecodedWidths widths;
};

// The terminal takes in what the display has written so far.
std::string take_in(Run& run) {
  const std::string sent = take_written(output_file());
  if (run.form == GlyphForm::ascii) {
    for (const char c : sent) FUZZ_CHECK(static_cast<uint8_t>(c) < 0x80);
  }
  run.emulator.feed(as_utf8(run.form, sent));
  return sent;
}

void compare(Run& run) {
  run.console.flush();
  const std::string sent = take_in(run);
  if (!run.display.set_up()) return;
  const Screen& screen = run.screen;
  const int height = screen.height();
  const int width = std::min(screen.width(), run.columns);
  std::vector<std::u32string> shown(static_cast<size_t>(run.rows));
  for (int r = 1; r <= run.rows; ++r) {
    for (int c = 1; c <= width; ++c) shown[r - 1] += run.emulator.cell(r, c);
  }
  const bool mark = screen.cursor_visible();
  // The columns shown start at the left, unless the cursor mark stands past
  // the terminal's right edge: then they end with the mark's column.
  const int left = mark && screen.width() > run.columns
                       ? std::max(1, std::clamp(screen.cursor_mark_column(), 1, screen.width()) -
                                         std::max(run.columns, 1) + 1)
                       : 1;
  std::vector<std::u32string> grid(static_cast<size_t>(height));
  if (run.form == GlyphForm::utf8 && !run.widths.agree(screen)) {
    FUZZ_CHECK(run.emulator.visible() == mark);
    return;
  }
  for (int l = 1; l <= height; ++l) {
    for (int c = left; c < left + width; ++c) {
      grid[l - 1] += expected_cell(run.form, screen, l, c, left, width);
    }
  }
  // Line H is never the one waited on: a mark there counts as on the line
  // above it.
  const int waited_on =
      std::clamp(mark ? screen.cursor_mark_line() : run.console.cursor_line(), 1, height - 1);
  int cursor_line = 0;
  int cursor_column = 0;
  run.emulator.cursor(cursor_line, cursor_column);
  const int last_top = height <= run.rows ? 1 : height - run.rows + 1;
  bool found = false;
  for (int top = 1; top <= last_top && !found; ++top) {
    if (height > run.rows && (waited_on < top || waited_on > top + run.rows - 1)) continue;
    bool same = true;
    for (int r = 1; r <= run.rows && top + r - 1 <= height && same; ++r) {
      same = shown[r - 1] == grid[top + r - 2];
    }
    if (!same) continue;
    const int mark_row = screen.cursor_mark_line() - top + 1;
    const int mark_column = screen.cursor_mark_column() - left + 1;
    if (mark && mark_column <= run.columns && mark_row >= 1 && mark_row <= run.rows) {
      same = cursor_line == mark_row && cursor_column == mark_column;
    }
    found = same;
  }
  if (!found) {
    // What the reproducer shows, for the one who reads its report.
    std::fprintf(stderr, "terminal %dx%d, grid %dx%d, mark %d at %d;%d, cursor %d;%d (%d;%d)\n",
                 run.rows, run.columns, height, screen.width(), mark, screen.cursor_mark_line(),
                 screen.cursor_mark_column(), run.console.cursor_line(),
                 run.console.cursor_column(), cursor_line, cursor_column);
    auto print = [](const char* what, int n, const std::u32string& text) {
      std::fprintf(stderr, "%s %2d |", what, n);
      for (const char32_t c : text)
        std::fputc(c < 0x80 && c >= 0x20 ? static_cast<int>(c) : '.', stderr);
      std::fprintf(stderr, "|\n");
    };
    std::fprintf(stderr, "sent: ");
    for (const char c : sent) std::fprintf(stderr, c >= 0x20 && c < 0x7f ? "%c" : "\\x%02x", c);
    std::fprintf(stderr, "\n");
    for (int r = 1; r <= run.rows; ++r) print("shown", r, shown[r - 1]);
    for (int l = 1; l <= height; ++l) print("grid ", l, grid[l - 1]);
  }
  FUZZ_CHECK(found);
  FUZZ_CHECK(run.emulator.visible() == mark);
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
  const uint8_t form_byte = in.byte();
  const GlyphForm forms[] = {GlyphForm::utf8, GlyphForm::native, GlyphForm::ascii};
  const GlyphForm form = forms[form_byte % 3];
  const platform::TerminalCharset charset = form == GlyphForm::native
                                                ? platform::TerminalCharset{form, "ISO-8859-1"}
                                                : platform::TerminalCharset{form};
  int rows = 1 + in.byte() % 60;
  int columns = 1 + in.byte() % 140;
  const SizedTerminal& pty = sized_terminal();
  pty.set_size(rows, columns);
  const GridSize grid = grid_size_for(rows, columns);
  const int start_line = 1 + in.byte() % grid.height;
  const int start_column = 1 + in.byte() % grid.width;

  const int fd = output_file();
  take_written(fd);
  platform::TtyTerminal terminal(pty.slave, fd);
  platform::TerminalDisplay display(terminal, grid.width, grid.height, charset, false,
                                    [](std::string_view) {});
  Screen screen(grid.width, grid.height, &display);
  Console console(screen, nullptr, start_line, start_column);
  Emulator emulator(rows, columns);
  Run run{form, rows, columns, console, screen, display, emulator, {}};

  for (int ops = 0; !in.empty() && ops < 200; ++ops) {
    const uint8_t op = in.byte();
    switch (op % 12) {
      case 0:
        console.print_text(in.piece(), print_end(op / 12));
        break;
      case 1:
        console.print_int(static_cast<int16_t>(in.u16()), print_end(op / 12));
        break;
      case 2:
        console.clear_screen();
        break;
      case 3:
        console.write_text(in.piece());
        break;
      case 4:
        console.end_line();
        break;
      case 5: {
        const int line = 1 + in.byte() % screen.height();
        const int column = 1 + in.byte() % screen.width();
        screen.show_cursor(line, column, op & 0x80 ? CursorShape::block : CursorShape::underline);
        break;
      }
      case 6:
        screen.hide_cursor();
        break;
      case 7:
        screen.toggle_label_line();
        break;
      case 8:
        compare(run);
        break;
      case 9: {
        // The window takes a new size; the display repaints at it, as the
        // session has it do after SIGWINCH (or after SIGCONT, when the
        // terminal was given back meanwhile).
        // What was written before goes to the terminal at its old size.
        take_in(run);
        rows = 1 + in.byte() % 60;
        columns = 1 + in.byte() % 140;
        pty.set_size(rows, columns);
        emulator.resize(rows, columns);
        run.rows = rows;
        run.columns = columns;
        display.repaint(op & 0x80);
        break;
      }
      case 10:
        console.select_code_page(
            static_cast<platform::CodePage>(in.byte() % platform::code_page_count));
        break;
      case 11: {
        const int line = 1 + in.byte() % (screen.height() - 1);
        const int column = 1 + in.byte() % (screen.width() + 1);
        console.set_cursor(line, column);
        break;
      }
    }
  }
  compare(run);
  return 0;
}

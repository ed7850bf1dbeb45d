// Random sequences of console operations, made the same way by the console
// driver (which runs them on a real terminal) and by the tests (which run them
// on a screen in memory and compare). std::mt19937's output is fixed by the
// standard, and only its raw output is used, so a seed gives the same
// sequence everywhere.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "services/console/console.h"
#include "services/console/screen.h"

namespace dbfpeek::testing {

struct ConsoleOp {
  enum class Kind {
    print_text,
    print_int,
    tab_to,
    clear_screen,
    write_text,
    end_line,
    show_cursor,
    hide_cursor,
    toggle_label_line,
  };
  Kind kind = Kind::print_text;
  std::string text;
  PrintEnd end = PrintEnd::stay;
  int number = 0;
  int line = 1;
  int column = 1;
  CursorShape shape = CursorShape::underline;
};

inline std::vector<ConsoleOp> make_console_ops(uint32_t seed, int count, int width, int height) {
  std::mt19937 random(seed);
  auto below = [&](uint32_t n) { return static_cast<int>(random() % n); };
  const uint8_t controls[] = {7, 9, 10, 11, 12, 13, 28, 29, 30, 31};
  auto text = [&] {
    // Mostly short items, some longer than a line.
    int length = below(4) == 0 ? below(2 * static_cast<uint32_t>(width) + 20) : below(16);
    std::string t;
    for (int i = 0; i < length; ++i) {
      int pick = below(100);
      // Clearing bytes are kept rare, or the screens would stay nearly empty.
      if (pick < 8) {
        uint8_t c = controls[below(sizeof controls)];
        if (c == 12 && below(8) != 0) c = 10;
        t += static_cast<char>(c);
      } else {
        t += static_cast<char>(below(256));
      }
    }
    return t;
  };
  std::vector<ConsoleOp> ops;
  for (int i = 0; i < count; ++i) {
    ConsoleOp op;
    int pick = below(100);
    if (pick < 35) {
      op.kind = ConsoleOp::Kind::print_text;
      op.text = text();
      op.end = static_cast<PrintEnd>(below(3));
    } else if (pick < 45) {
      op.kind = ConsoleOp::Kind::print_int;
      op.number = below(65536) - 32768;
      op.end = static_cast<PrintEnd>(below(3));
    } else if (pick < 55) {
      op.kind = ConsoleOp::Kind::tab_to;
      op.number = below(3 * static_cast<uint32_t>(width)) - 10;
    } else if (pick < 57) {
      op.kind = ConsoleOp::Kind::clear_screen;
    } else if (pick < 77) {
      op.kind = ConsoleOp::Kind::write_text;
      op.text = text();
    } else if (pick < 87) {
      op.kind = ConsoleOp::Kind::end_line;
    } else if (pick < 93) {
      op.kind = ConsoleOp::Kind::show_cursor;
      op.line = 1 + below(static_cast<uint32_t>(height));
      op.column = 1 + below(static_cast<uint32_t>(width));
      op.shape = below(2) ? CursorShape::block : CursorShape::underline;
    } else if (pick < 98) {
      op.kind = ConsoleOp::Kind::hide_cursor;
    } else {
      op.kind = ConsoleOp::Kind::toggle_label_line;
    }
    ops.push_back(op);
  }
  return ops;
}

inline void apply_console_op(Console& console, const ConsoleOp& op) {
  Screen& screen = console.screen();
  switch (op.kind) {
    case ConsoleOp::Kind::print_text:
      console.print_text(op.text, op.end);
      break;
    case ConsoleOp::Kind::print_int:
      console.print_int(static_cast<int16_t>(op.number), op.end);
      break;
    case ConsoleOp::Kind::tab_to:
      console.tab_to(op.number);
      break;
    case ConsoleOp::Kind::clear_screen:
      console.clear_screen();
      break;
    case ConsoleOp::Kind::write_text:
      console.write_text(op.text);
      break;
    case ConsoleOp::Kind::end_line:
      console.end_line();
      break;
    case ConsoleOp::Kind::show_cursor:
      screen.show_cursor(op.line, op.column, op.shape);
      break;
    case ConsoleOp::Kind::hide_cursor:
      screen.hide_cursor();
      break;
    case ConsoleOp::Kind::toggle_label_line:
      screen.toggle_label_line();
      break;
  }
}

}  // namespace dbfpeek::testing

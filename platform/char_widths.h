// How many terminal cells a character takes: 2 for the East Asian wide and
// fullwidth characters, 0 for the marks and format characters that join the
// character before them, 1 for every other. The table is generated
// (tools/gen-char-widths.py), so that the answer depends neither on the
// process's locale nor on the locales a machine has installed.
#pragma once

#include <cstdint>

namespace dbfpeek::platform {

struct WidthRange {
  char32_t first;
  char32_t last;
  uint8_t width;
};

extern const WidthRange width_ranges[];
extern const int width_range_count;

int searched_cell_width(char32_t code_point);

// 0, 1 or 2. Below U+0300 (ASCII and Latin-1 with its extensions) every
// character takes one cell, which is decided in line.
inline int cell_width(char32_t code_point) {
  return code_point < 0x0300 ? 1 : searched_cell_width(code_point);
}

}  // namespace dbfpeek::platform

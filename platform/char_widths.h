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

// 0, 1 or 2.
int cell_width(char32_t code_point);

}  // namespace dbfpeek::platform

// The width of a character: a binary search of the generated ranges.
#include "platform/char_widths.h"

#include <algorithm>
#include <vector>

#include "platform/cell_face.h"

namespace dbfpeek::platform {

namespace {

int searched_width(char32_t c) {
  const WidthRange* end = width_ranges + width_range_count;
  const WidthRange* at = std::upper_bound(
      width_ranges, end, c, [](char32_t v, const WidthRange& r) { return v < r.first; });
  if (at == width_ranges) return 1;
  --at;
  return c <= at->last ? at->width : 1;
}

}  // namespace

int searched_cell_width(char32_t c) {
  // Below the first range (Latin before U+0300) every character takes one
  // cell; the rest of the Basic Multilingual Plane, where nearly all text
  // is, from a table of it made at the first look.
  if (c < width_ranges[0].first) return 1;
  static const std::vector<uint8_t> plane = [] {
    std::vector<uint8_t> widths(0x10000, 1);
    for (int i = 0; i < width_range_count && width_ranges[i].first < 0x10000; ++i) {
      const char32_t last = std::min<char32_t>(width_ranges[i].last, 0xFFFF);
      std::fill(widths.begin() + width_ranges[i].first, widths.begin() + last + 1,
                width_ranges[i].width);
    }
    return widths;
  }();
  return c < 0x10000 ? plane[c] : searched_width(c);
}

char32_t base_character(CellFace face, const Clusters* clusters) {
  if ((face & character_face) != 0) return face & face_value_mask & 0x1FFFFF;
  if ((face & cluster_face) != 0 && clusters) {
    const std::size_t index = face & face_value_mask;
    if (index < clusters->size() && !(*clusters)[index].empty()) return (*clusters)[index][0];
  }
  return U' ';
}

}  // namespace dbfpeek::platform

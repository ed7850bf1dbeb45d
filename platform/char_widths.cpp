// The width of a character: a binary search of the generated ranges.
#include "platform/char_widths.h"

#include <algorithm>

#include "platform/cell_face.h"

namespace dbfpeek::platform {

int cell_width(char32_t c) {
  // Below the first range (Latin, Greek, Cyrillic and the rest of the
  // alphabets before U+0300) every character takes one cell.
  if (c < width_ranges[0].first) return 1;
  const WidthRange* end = width_ranges + width_range_count;
  const WidthRange* at =
      std::upper_bound(width_ranges, end, c, [](char32_t v, const WidthRange& r) { return v < r.first; });
  if (at == width_ranges) return 1;
  --at;
  return c <= at->last ? at->width : 1;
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

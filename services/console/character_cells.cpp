// The layout of a decoded text's characters in the cells of its bytes.
#include "services/console/character_cells.h"

#include "platform/char_widths.h"
#include "platform/code_page_tables.h"

namespace dbfpeek {

namespace {
// A character keeps no more joining marks than this: enough for any script's
// stacked marks, and a text of nothing but marks cannot grow a cluster
// without end.
constexpr std::size_t max_marks = 8;
constexpr char32_t delete_byte = 0x7F;
}  // namespace

void lay_out_characters(std::u32string_view characters, std::size_t cells, int column, int width,
                        std::vector<platform::CellFace>& faces, platform::Clusters& clusters,
                        std::size_t max_clusters) {
  using namespace platform;
  faces.assign(cells, blank_face);
  std::size_t k = 0;  // the next cell
  int at = width > 0 && column > width ? 1 : column;
  // The cell of the last character placed, for a mark that joins it.
  std::size_t last = cells;
  const auto advance = [&](int n) {
    k += static_cast<std::size_t>(n);
    at += n;
    if (width > 0 && at > width) at -= width;
  };
  for (char32_t c : characters) {
    int w = 1;
    if (c < 0x20 || c == delete_byte) {
      c = low_code_points[c];
    } else {
      w = cell_width(c);
    }
    if (w == 0) {
      if (last == cells) continue;  // nothing to join
      CellFace& face = faces[last];
      const bool wide = is_wide(face);
      if ((face & cluster_face) != 0) {
        std::u32string& cluster = clusters[face & face_value_mask];
        if (cluster.size() <= max_marks) cluster += c;
      } else if (clusters.size() < max_clusters) {
        clusters.push_back(std::u32string{base_character(face, nullptr), c});
        face = cluster_face | (wide ? wide_face : 0) | static_cast<CellFace>(clusters.size() - 1);
      }
      continue;
    }
    if (w == 2 && width == 1) break;  // no line holds it
    if (w == 2 && width > 0 && at == width) {
      if (k + 1 > cells) break;
      advance(1);  // the blank left at the end of the line
    }
    if (k + static_cast<std::size_t>(w) > cells) break;
    faces[k] = face_of_character(c, w == 2);
    if (w == 2) faces[k + 1] = wide_tail_face;
    last = k;
    advance(w);
  }
}

}  // namespace dbfpeek

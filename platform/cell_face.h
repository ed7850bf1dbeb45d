// What a cell of the grid shows when that is not simply its byte's glyph in
// the screen's code page: a character decoded from a table's text (UTF-8, or
// a multi-byte Asian page), the second cell of a wide character, or a
// character with the marks that join it. The cell keeps its byte either way:
// the cursor rules and every count are the bytes'.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dbfpeek::platform {

using CellFace = uint32_t;

// The byte's own glyph (every cell of a table shown byte by byte).
inline constexpr CellFace byte_face = 0;
// A character: the flag with its code point, and `wide_face` when it takes
// this cell and the next.
inline constexpr CellFace character_face = 0x80000000u;
inline constexpr CellFace wide_face = 0x10000000u;
// The second cell of a wide character: it shows nothing of its own.
inline constexpr CellFace wide_tail_face = 0x40000000u;
// A character with joining marks: the flag with an index into the screen's
// clusters (`wide_face` as for a character).
inline constexpr CellFace cluster_face = 0x20000000u;
inline constexpr CellFace face_value_mask = 0x0FFFFFFFu;

// Characters with the marks that join them, each the base character first.
using Clusters = std::vector<std::u32string>;

inline constexpr bool is_wide_tail(CellFace face) {
  return face == wide_tail_face;
}
inline constexpr bool is_wide(CellFace face) {
  return (face & wide_face) != 0 && face != wide_tail_face;
}
inline constexpr CellFace face_of_character(char32_t c, bool wide) {
  return character_face | (wide ? wide_face : 0) | static_cast<CellFace>(c);
}
inline constexpr CellFace blank_face = character_face | U' ';

// The base character a face shows (a blank for a tail).
char32_t base_character(CellFace face, const Clusters* clusters);

}  // namespace dbfpeek::platform

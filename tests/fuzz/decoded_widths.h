// Whether a fuzz run's terminal can be held to the grid cell for cell once
// decoded text is on it. libvterm's width tables are older than the
// program's (Unicode 14): a character the two measure differently makes the
// emulator lay out the rest of its line otherwise, and that stays on the
// terminal after the character is gone, until the line is drawn anew. Such a
// run's cells are not compared from the first flush that sends one on.
#pragma once

#include <string>

#include "services/console/screen.h"
#include "tests/fuzz/fuzz_emulator.h"

namespace dbfpeek::fuzz {

class DecodedWidths {
 public:
  // Looks at the grid as it is flushed: false from the first disputed
  // character on.
  bool agree(const Screen& screen) {
    for (int line = 1; line <= screen.height() && agreed_; ++line) {
      for (int column = 1; column <= screen.width() && agreed_; ++column) {
        agreed_ = face_agrees(screen, screen.face(line, column));
      }
    }
    return agreed_;
  }

 private:
  static bool face_agrees(const Screen& screen, platform::CellFace face) {
    if (face == platform::byte_face || platform::is_wide_tail(face)) return true;
    std::u32string characters(1, platform::base_character(face, &screen.clusters()));
    if ((face & platform::cluster_face) != 0) {
      characters = screen.clusters()[face & platform::face_value_mask];
    }
    for (std::size_t i = 0; i < characters.size(); ++i) {
      const int want = i > 0 ? 0 : platform::is_wide(face) ? 2 : 1;
      if (Emulator::width_of(characters[i]) != want) return false;
    }
    return true;
  }

  bool agreed_ = true;
};

}  // namespace dbfpeek::fuzz

// What a screen reports its changes to: a display mirrors the grid of cells
// (the truth, kept by the screen) onto something a person sees.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/cell_face.h"
#include "platform/code_page_tables.h"

namespace dbfpeek::platform {

enum class MarkShape { underline, block };

// A look at the grid as it stands at a flush. Lines and columns count from 1.
struct DisplayView {
  int width = 0;
  int height = 0;
  const uint8_t* cells = nullptr;  // height * width bytes, line by line
  // What each cell shows when not its byte's glyph (height * width faces), or
  // null when every cell shows its byte; the clusters the faces index.
  const CellFace* faces = nullptr;
  const Clusters* clusters = nullptr;
  // Per line (index line - 1): the columns written since the last flush,
  // first..last, or first > last when none was. Only these cells may differ
  // from what the display showed before (apart from scrolls and clears, which
  // the display has been told of).
  const std::vector<int>* dirty_first = nullptr;
  const std::vector<int>* dirty_last = nullptr;
  bool mark_visible = false;
  int mark_line = 1;
  int mark_column = 1;
  MarkShape mark_shape = MarkShape::underline;
  // Where output goes on after the end of the run (the console's cursor;
  // column width + 1 is the pending wrap).
  int rest_line = 1;
  int rest_column = 1;
};

class Display {
 public:
  virtual ~Display() = default;
  // Lines 1 to height - 1 moved up one line; the last of them is blank.
  virtual void scrolled() = 0;
  // Every cell became blank.
  virtual void cleared() = 0;
  virtual void bell() = 0;
  // The cell bytes are shown in another code page from now on.
  virtual void select_code_page(CodePage /*page*/) {}
  // Brings what is shown up to the grid and writes it all out.
  virtual void update(const DisplayView& view) = 0;
  // The lines and columns of what the display shows on, as they are now;
  // false when it has no size of its own.
  virtual bool terminal_size(int& /*lines*/, int& /*columns*/) { return false; }
};

}  // namespace dbfpeek::platform

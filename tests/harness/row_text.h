// Screen rows as tests compare them: a row padded with blanks to the screen's
// width, and a row without its trailing blanks.
#pragma once

#include <cstddef>
#include <string>

namespace dbfpeek::testing {

// The text with blanks added up to `width` bytes (cut to it when longer).
inline std::string padded(const std::string& s, int width = 80) {
  std::string r = s;
  r.resize(static_cast<size_t>(width), ' ');
  return r;
}

// The row without its trailing blanks. Rows of UTF-8 glyphs are trimmed
// this way too, where padding by bytes would not do.
inline std::string trimmed(std::string row) {
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

}  // namespace dbfpeek::testing

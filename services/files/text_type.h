// The byte string texts travel in, and the one upper-casing rule (of
// upper_case, the command tail and the name rules). They stand here, below
// the text services, so that the file services use them without reaching up.
#pragma once

#include <string>

namespace dbfpeek {

using Text = std::string;

// a to z as A to Z, every other byte as it is.
inline char upper_letter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace dbfpeek

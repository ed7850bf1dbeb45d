// Building the keys a test script types: character keys, extended keys by
// scan code, the break, characters of a UTF-8 terminal, and a text typed as
// its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/key_source.h"

namespace dbfpeek::testing {

using platform::Key;

inline Key ch(uint8_t byte) {
  return Key{Key::Kind::character, byte};
}
inline Key ext(uint8_t code) {
  return Key{Key::Kind::extended, code};
}
inline const Key ctrl_break{Key::Kind::ctrl_break, 0};
inline Key unicode(char32_t c) {
  return Key{Key::Kind::unicode, 0, c};
}

// Each byte of the text as a character key.
inline std::vector<Key> chars(const std::string& text) {
  std::vector<Key> keys;
  for (const unsigned char c : text) keys.push_back(ch(c));
  return keys;
}

}  // namespace dbfpeek::testing

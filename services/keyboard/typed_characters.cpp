// Typed characters to the bytes of the screen's code page.
#include "services/keyboard/typed_characters.h"

#include "platform/code_pages.h"

namespace dbfpeek {

using platform::Key;

std::optional<Key> TypedCharacters::take_key() {
  auto key = keys_.take_key();
  if (key && key->kind == Key::Kind::unicode) {
    const int byte = platform::byte_of(console_.code_page(), key->character);
    if (byte >= 0) return Key{Key::Kind::character, static_cast<uint8_t>(byte)};
  }
  return key;
}

}  // namespace dbfpeek

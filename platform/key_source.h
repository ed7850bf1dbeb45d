// Where keys come from: the terminal (decoded escape sequences) or the bytes
// of a redirected standard input. Knows nothing of what the keys mean.
#pragma once

#include <cstdint>
#include <optional>

namespace dbfpeek::platform {

struct Key {
  // `unicode`: a character a UTF-8 terminal sent, not yet a byte; the byte is
  // the character's in the screen's code page, if that page holds it.
  enum class Kind { character, extended, ctrl_break, unicode };
  Kind kind = Kind::character;
  uint8_t code = 0;        // the byte of a character key, the scan code of an extended key
  char32_t character = 0;  // the code point of a unicode key

  bool operator==(const Key&) const = default;
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The oldest waiting key, without waiting; nothing when none waits (or, for
  // standard input, when it has ended: see at_end).
  virtual std::optional<Key> take_key() = 0;
  // Sleeps in the kernel until a key may be waiting (or a signal arrived).
  virtual void wait() = 0;
  // Empties the type-ahead: the terminal's input queue and what is decoded.
  virtual void discard() = 0;
  // True when the keys are the bytes of a redirected standard input.
  virtual bool redirected() const = 0;
  // Redirected standard input only: true once it has no more bytes.
  virtual bool at_end() const = 0;
};

}  // namespace dbfpeek::platform

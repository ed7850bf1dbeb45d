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

// The bytes of a redirected standard input (platform/stdin_keys.h).
class StdinBytes;

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The bytes of a redirected standard input, for a taker that wants the
  // next one with a plain call while it can be taken at once (none: every
  // key comes from take_key). A byte taken there is the key take_key would
  // have delivered. The address stays for the source's lifetime.
  virtual StdinBytes* stdin_bytes() { return nullptr; }
  // The oldest waiting key, without waiting; nothing when none waits (or, for
  // standard input, when it has ended: see at_end).
  virtual std::optional<Key> take_key() = 0;
  // Sleeps in the kernel until a key may be waiting (or a signal arrived).
  virtual void wait() = 0;
  // True when take_key is sure to deliver a key (or the end) without
  // sleeping, so that what is shown need not be written out before it; false
  // when unsure. Every source answers for itself: a wrapper passes it on.
  virtual bool key_ready() = 0;
  // Empties the type-ahead: the terminal's input queue and what is decoded.
  virtual void discard() = 0;
  // True when the keys are the bytes of a redirected standard input.
  virtual bool redirected() const = 0;
  // Redirected standard input only: true once it has no more bytes.
  virtual bool at_end() const = 0;
};

}  // namespace dbfpeek::platform

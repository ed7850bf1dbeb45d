// Where keys come from: the terminal (decoded escape sequences) or the bytes
// of a redirected standard input. Knows nothing of what the keys mean.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/signals.h"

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

// Bytes a source has read and holds, each one a character key, taken in
// order with no call into the source: the common case of a key from a
// redirected file. The source keeps next, end and offset; the offset after
// each key taken is also published where a signal handler can give it back.
struct HeldKeys {
  const uint8_t* next = nullptr;  // the next byte held; none when next == end
  const uint8_t* end = nullptr;
  int64_t offset = 0;  // the input's offset of next
  // Set to the offset after every key taken here (a relaxed store: the
  // handler that reads it runs on this thread).
  std::atomic<int64_t>* taken = nullptr;

  // The next held byte, or -1 when none is held or a SIGINT waits: that is
  // a key after the keys taken before it, which only take_key delivers.
  int take() {
    if (next == end || interrupt_waiting()) return -1;
    return take_held();
  }
  // The next byte; one is held.
  uint8_t take_held() {
    const uint8_t byte = *next++;
    taken->store(++offset, std::memory_order_relaxed);
    return byte;
  }
};

class KeySource {
 public:
  virtual ~KeySource() = default;
  // The bytes this source holds as character keys, for a taker that wants
  // them without a call (none: every key comes from take_key). Taking one
  // there is the same as taking it with take_key. The address stays for the
  // source's lifetime.
  virtual HeldKeys* held_keys() { return nullptr; }
  // For the key poll of a redirected input: a byte known to be waiting (in a
  // pipe, counted by FIONREAD), read at once, which is what take_key would
  // deliver. Else one of the answers below.
  enum WaitingByte : int {
    none_waiting = -1,  // nothing done: none is known to wait, or a signal waits
    read_failed = -2,   // the read gave nothing; take_key goes on from there
    input_ended = -3,   // the read found the end (at_end)
  };
  virtual int take_waiting_byte() { return none_waiting; }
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

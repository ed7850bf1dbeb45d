// Keys from the terminal's input queue.
#include "platform/terminal_keys.h"

#include <time.h>

#include <algorithm>
#include <utility>

namespace dbfpeek::platform {

namespace {

// Keys decoded and not yet taken are held up to a few thousand: more is read
// from the terminal only while at most this many wait, and the terminal holds
// the rest back. (A read adds at most the terminal's own limit of bytes.)
constexpr size_t waiting_keys_low_water = 2048;

int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

TerminalKeys::TerminalKeys(Terminal& terminal, Options options)
    : terminal_(terminal), options_(std::move(options)), decoder_(options_.utf8) {
  if (!options_.interrupted) options_.interrupted = [] { return false; };
  if (!options_.now_ms) options_.now_ms = monotonic_ms;
}

// Moves what the terminal holds into the decoder and the decoded keys into
// the queue, in the order they came. A SIGINT seen now goes before the bytes
// read now: it woke the wait that came before them, and a break from a key
// poll must not be left over for the next typed line.
void TerminalKeys::collect() {
  if (options_.interrupted()) keys_.push_back(Key{Key::Kind::ctrl_break, 0});
  if (keys_.size() <= waiting_keys_low_water) terminal_.read_available();
  std::string& bytes = terminal_.pending();
  if (!bytes.empty()) {
    const int64_t now = options_.now_ms();
    if (decoder_.waiting_for_more() && now - last_arrival_ms_ > options_.alt_window_ms) {
      decoder_.held_bytes_waited();
    }
    decoder_.feed(bytes);
    bytes.clear();
    last_arrival_ms_ = now;
  }
  if (decoder_.waiting_for_more() && sequence_wait_left() <= 0) decoder_.resolve();
  while (auto key = decoder_.next()) keys_.push_back(*key);
}

int TerminalKeys::sequence_wait_left() const {
  const int64_t waited = options_.now_ms() - last_arrival_ms_;
  return static_cast<int>(std::max<int64_t>(0, options_.sequence_wait_ms - waited));
}

std::optional<Key> TerminalKeys::take_key() {
  collect();
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void TerminalKeys::wait() {
  if (!keys_.empty()) return;
  if (decoder_.waiting_for_more()) {
    const int left = sequence_wait_left();
    if (left > 0) terminal_.wait_input(left);
    return;
  }
  terminal_.wait_input(-1);
}

void TerminalKeys::discard() {
  terminal_.discard_input();
  decoder_.clear();
  keys_.clear();
}

}  // namespace dbfpeek::platform

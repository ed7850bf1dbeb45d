// The key source of the tests: keys come in bursts. The keys of one burst
// wait together (typed ahead); the next burst arrives only when the program
// sleeps in wait(). What the screen showed at each wait is kept, so that tests
// can see the cursor mark the user saw. When the program waits after the last
// burst, the script has ended (ScriptEnded).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_source.h"
#include "services/console/screen.h"
#include "tests/harness/test_keys.h"

namespace dbfpeek::testing {

inline std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
inline std::vector<Key> operator+(std::vector<Key> a, const Key& b) {
  a.push_back(b);
  return a;
}

// Thrown when the program waits after the last burst: a test that ends here
// has a program waiting for a key it never gets.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the program waited after the last scripted key") {}
};

struct CursorSeen {
  bool visible;
  int line, column;
  CursorShape shape;
};

class ScriptedKeys : public platform::KeySource {
 public:
  explicit ScriptedKeys(const Screen* screen = nullptr, bool redirected = false)
      : screen_(screen), redirected_(redirected) {}
  // The keys wait from the start, typed ahead before the program runs.
  // `redirected`: they stand for the bytes of a redirected standard input.
  explicit ScriptedKeys(std::vector<Key> typed_ahead, bool redirected = false)
      : screen_(nullptr), redirected_(redirected), current_(std::move(typed_ahead)) {}

  // Every key its own burst: typed slowly, one at a time.
  void type_slowly(const std::vector<Key>& keys) {
    for (const Key& key : keys) bursts_.push_back({key});
  }
  // The keys wait together.
  void type_ahead(const std::vector<Key>& keys) { bursts_.push_back(keys); }

  std::optional<Key> take_key() override {
    if (redirected_ && current_.empty()) next_burst();
    if (current_.empty()) return std::nullopt;
    const Key key = current_.front();
    current_.erase(current_.begin());
    return key;
  }
  void wait() override {
    if (screen_) {
      seen.push_back(CursorSeen{screen_->cursor_visible(), screen_->cursor_mark_line(),
                                screen_->cursor_mark_column(), screen_->cursor_shape()});
    }
    if (bursts_.empty()) throw ScriptEnded();
    next_burst();
  }
  void discard() override {
    ++discards;
    current_.clear();
    if (!redirected_) bursts_.clear();
  }
  bool redirected() const override { return redirected_; }
  bool at_end() const override { return redirected_ && current_.empty() && bursts_.empty(); }

  std::vector<CursorSeen> seen;
  int discards = 0;

 private:
  void next_burst() {
    if (bursts_.empty()) return;
    current_ = bursts_.front();
    bursts_.erase(bursts_.begin());
  }

  const Screen* screen_;
  bool redirected_;
  std::vector<std::vector<Key>> bursts_;
  std::vector<Key> current_;
};

}  // namespace dbfpeek::testing

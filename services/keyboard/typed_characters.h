// The keys as the keyboard input takes them: a character a UTF-8 terminal
// sent becomes the character key of its byte in the screen's code page. A
// character the page cannot hold stays a unicode key, which no rule types:
// the line editor answers it with the bell, the key poll drops it.
#pragma once

#include <optional>

#include "platform/key_source.h"
#include "services/console/console.h"

namespace dbfpeek {

class TypedCharacters : public platform::KeySource {
 public:
  TypedCharacters(platform::KeySource& keys, const Console& console)
      : keys_(keys), console_(console) {}

  std::optional<platform::Key> take_key() override;
  void wait() override { keys_.wait(); }
  bool key_ready() override { return keys_.key_ready(); }
  void discard() override { keys_.discard(); }
  bool redirected() const override { return keys_.redirected(); }
  bool at_end() const override { return keys_.at_end(); }
  // A redirected input's bytes are character keys, which pass unchanged.
  platform::StdinBytes* stdin_bytes() override { return keys_.stdin_bytes(); }

 private:
  platform::KeySource& keys_;
  const Console& console_;
};

}  // namespace dbfpeek

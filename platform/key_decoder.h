// Turning the bytes a terminal sends into keys of the PC keyboard: character
// keys, extended keys with their scan codes, and the Esc key. Pure: no system
// calls and no clock; whoever feeds it decides when a lone ESC has waited
// long enough (resolve).
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_source.h"

namespace dbfpeek::platform {

class KeyDecoder {
 public:
  // `utf8`: the terminal sends characters in UTF-8; each valid sequence of
  // two to four bytes becomes one unicode key. Bytes that are not valid UTF-8
  // are character keys one by one, as on any other terminal.
  explicit KeyDecoder(bool utf8 = false) : utf8_(utf8) {}

  // Appends bytes from the terminal and decodes every key they complete.
  void feed(std::string_view bytes);
  // The oldest decoded key; nothing when none is decoded yet.
  std::optional<Key> next();
  // True when held bytes begin a sequence that later bytes may complete.
  bool waiting_for_more() const { return !held_.empty(); }
  // No more bytes came in time: the held bytes are decoded as they stand
  // (a lone ESC becomes the Esc key; an unfinished sequence is dropped).
  void resolve();
  // The held bytes have waited longer than the bytes of one key ever come
  // apart: a person's keystrokes, not a terminal's one write. A held ESC is
  // then Alt only with the start of a sequence that comes next ('[' or 'O',
  // whose rest may still come late over a slow link); before any other byte
  // it is the Esc key, and that byte a key of its own.
  void held_bytes_waited() { late_from_ = held_.size(); }
  // Forgets the held bytes and the decoded keys.
  void clear();
  // The cursor position has been asked for: from now on every position
  // report (ESC [ line ; column R), however late or often it comes, is
  // dropped. Some terminals send a modified F3 in the same form (ESC [ 1 ;
  // modifier R, the modifier 2 to 8); before a question it is that key, and
  // any other report is dropped.
  void expect_position_reports() { reports_expected_ = true; }

 private:
  void decode(bool final);

  bool utf8_;
  std::string held_;
  std::deque<Key> keys_;
  // Inside an over-long control sequence whose rest is skipped.
  bool skipping_ = false;
  bool reports_expected_ = false;
  // Where in held_ the bytes that came after held_bytes_waited() begin
  // (npos: none did).
  std::size_t late_from_ = std::string::npos;
};

}  // namespace dbfpeek::platform

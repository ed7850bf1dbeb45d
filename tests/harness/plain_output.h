// Whether a terminal takes bytes as plain output, as a terminal's own parser
// (libvterm's, the 8-bit controls honoured) reads them: each byte text, or one
// of the controls that lay plain output out. A byte that is neither (another
// control, a byte of an escape sequence or a string, one the parser drops) is
// one the terminal acts on. Used by
// the unit tests and the fuzz targets alike, so it needs no test framework.
#pragma once

#include <vterm.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/key_codes.h"

namespace dbfpeek::testing {

// Bell, tab and the line ends (LF, VT, FF, CR): what a plain text may hold.
inline constexpr uint8_t layout_controls[] = {
    platform::control::bel,    platform::control::tab,    platform::control::line_feed,
    platform::control::ctrl_k, platform::control::ctrl_l, platform::control::carriage_return};

inline bool plain_to_terminal(std::string_view bytes) {
  struct Tally {
    std::size_t plain = 0;
    bool acted_on = false;
  } tally;
  VTermParserCallbacks callbacks{};
  // The parser offers the rest of the input as text; taking one byte at a
  // time leaves it to the parser to say what the next byte is.
  callbacks.text = [](const char*, std::size_t, void* user) {
    ++static_cast<Tally*>(user)->plain;
    return 1;
  };
  callbacks.control = [](unsigned char c, void* user) {
    auto* t = static_cast<Tally*>(user);
    if (std::find(std::begin(layout_controls), std::end(layout_controls), c) !=
        std::end(layout_controls))
      ++t->plain;
    else
      t->acted_on = true;
    return 1;
  };
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 0);
  vterm_parser_set_callbacks(vt, &callbacks, &tally);
  if (!bytes.empty()) vterm_input_write(vt, bytes.data(), bytes.size());
  vterm_free(vt);
  return !tally.acted_on && tally.plain == bytes.size();
}

}  // namespace dbfpeek::testing

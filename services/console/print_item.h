// What a printed item is made of on either route: how it ends (PrintEnd),
// whether its bytes have been checked for rules of their own (TextBytes),
// which bytes have such rules, and the tab stops and print zones.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/key_codes.h"
#include "services/files/text_type.h"

namespace dbfpeek {

// What comes right after an item: nothing, the blanks to the next print
// zone (or a line end where no whole zone fits), or a line end.
enum class PrintEnd { stay, next_zone, new_line };

// Whether a printed text has been checked for bytes with a rule of their own.
enum class TextBytes { unchecked, plain };

// Tab stops stand every tab_stop_width columns, on both routes and in the line
// editor's answer; print zones start every print_zone_width columns.
inline constexpr int tab_stop_width = 8;
inline constexpr int print_zone_width = 14;

// The bytes the screen route acts on instead of showing them: the control
// bytes of the cursor rules (BEL, tab, the line ends, VT, FF, 28 to 31).
constexpr bool screen_acts_on(uint8_t byte) {
  namespace control = platform::control;
  return byte == control::bel || (byte >= control::tab && byte <= control::carriage_return) ||
         (byte >= control::ctrl_backslash && byte <= control::ctrl_underscore);
}

// The bytes the stream route does not write as they are: NUL, tab and the
// line ends, VT and FF.
constexpr bool stream_treats_specially(uint8_t byte) {
  namespace control = platform::control;
  return byte == control::nul || (byte >= control::tab && byte <= control::carriage_return);
}

// The bytes that either route treats by a rule of their own, as a table.
inline constexpr std::array<bool, 256> byte_has_rule = [] {
  std::array<bool, 256> rule{};
  for (int byte = 0; byte < 256; ++byte) {
    const auto b = static_cast<uint8_t>(byte);
    rule[b] = screen_acts_on(b) || stream_treats_specially(b);
  }
  return rule;
}();

bool needs_byte_rule_in_long_text(const Text& text);

// Whether `text` holds a byte that either route treats by a rule of its own
// (byte_has_rule): false means every byte is shown, or written, as it is.
// One pass over the text: a text of a few bytes (a deletion flag, a narrow
// record) is looked at byte by byte where it is asked about, a longer one by
// the C library's span search.
inline bool needs_byte_rule(const Text& text) {
  constexpr std::size_t few_bytes = 8;
  if (text.size() > few_bytes) return needs_byte_rule_in_long_text(text);
  for (const char c : text) {
    if (byte_has_rule[static_cast<uint8_t>(c)]) return true;
  }
  return false;
}

// The fit test before an item of `length` bytes from `column` on a line of
// `width` columns: whether a line end comes first. An empty item never
// makes one; an item longer than a whole line starts a line and breaks.
constexpr bool fit_ends_line(std::size_t length, int column, int width) {
  return length > 0 && static_cast<long>(length) > width - column + 1 && column != 1;
}

// The blanks next_zone writes from `column` on a line of `width` columns, or
// -1 when it ends the line instead: the next zone only when a whole zone
// fits on the line from it.
constexpr int zone_blanks(int column, int width) {
  const int blanks = print_zone_width - (column - 1) % print_zone_width;
  return column + blanks + print_zone_width - 1 <= width ? blanks : -1;
}

// The column tab_to(column) goes to on a line of `width` columns: a column
// past the width counts modulo the width, one before the first is the first.
constexpr int tab_target(int column, int width) {
  if (column < 1) return 1;
  return column > width ? (column - 1) % width + 1 : column;
}

// The length of the run of bytes from the start that `special` leaves alone.
template <typename Special>
std::size_t plain_run(std::string_view text, Special special) {
  std::size_t n = 0;
  while (n < text.size() && !special(static_cast<uint8_t>(text[n]))) ++n;
  return n;
}

}  // namespace dbfpeek

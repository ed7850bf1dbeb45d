// A channel's read as a value, for tests that compare what one read gave.
#pragma once

#include <cstdint>

#include "services/files/file_channel.h"

namespace dbfpeek::testing {

// How the text read into stands before the read: empty, so that the read
// makes every check and sets its size; or already of the size asked for, as
// the browser's text is when it reads record after record, the common case
// the channel decides in line.
enum class TextBefore { empty, sized };
inline constexpr TextBefore both_text_states[] = {TextBefore::empty, TextBefore::sized};

inline Text read_text(FileChannel& channel, int16_t n, TextBefore before = TextBefore::empty) {
  Text text(before == TextBefore::sized && n > 0 ? static_cast<std::size_t>(n) : 0, '?');
  channel.read_text(n, text);
  return text;
}

}  // namespace dbfpeek::testing

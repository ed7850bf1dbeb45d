// A channel's read as a value, for tests that compare what one read gave.
#pragma once

#include <cstdint>

#include "services/files/file_channel.h"

namespace dbfpeek::testing {

inline Text read_text(FileChannel& channel, int16_t n) {
  Text text;
  channel.read_text(n, text);
  return text;
}

}  // namespace dbfpeek::testing

// The table's language driver byte (header byte 29) and the code page the
// screen shows its text in.
#pragma once

#include <cstdint>

#include "platform/code_page_tables.h"

namespace dbfpeek {

// The single-byte code page the dBASE/Xbase language driver names; code page
// 437 for 0, for the drivers of code page 437, for those of the multi-byte
// Asian pages and for any byte the list does not hold.
platform::CodePage code_page_of(uint8_t language_driver);

}  // namespace dbfpeek

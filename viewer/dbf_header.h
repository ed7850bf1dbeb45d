// The table's 32-byte header: reading it, validating it, and the values and
// texts derived from it that the screens show.
#pragma once

#include <cstdint>

#include "services/text/text_ops.h"

namespace dbfpeek {

class FileChannel;

// A record number or count: single precision, as the screens show it.
using RecordNumber = float;

struct DbfHeader {
  int16_t version = 0;
  RecordNumber record_count = 0;
  // The count as stored in the file. Single precision cannot hold every count
  // above 16777216; stepping through such a table uses this one.
  int32_t stored_record_count = 0;
  int16_t header_length = 0;
  int16_t record_length = 0;
  int16_t field_count = 0;
  Text last_update;
  Text memo;
  Text production_mdx;
  Text encryption;
  Text marked;
  // Byte 29: which character set the table's text is in.
  uint8_t language_driver = 0;
};

// Opens the table on the channel, reads and validates its header. Raises
// not_a_valid_dbf_file for a file that is not a table; leaves the channel open after the header.
DbfHeader read_header(FileChannel& channel, const Text& name);

// The tests and derived values of a header block of 32 bytes.
DbfHeader parse_header(const std::string& block);

}  // namespace dbfpeek

// The header block's fields, its tests in order, and the texts shown from it.
#include "viewer/dbf_header.h"

#include "services/files/file_channel.h"
#include "services/files/rounding.h"
#include "services/files/texts.h"
#include "services/files/viewer_error.h"
#include "services/text/number_text.h"

namespace dbfpeek {

namespace {

// The cast to unsigned keeps bytes above 127 from sign-extending when the callers shift and
// combine them.
uint8_t byte_at(const std::string& block, int offset) {
  return static_cast<uint8_t>(block[offset]);
}

// Low byte first. The result is signed, so a stored length above 32767 comes out negative and
// fails the lower bounds in parse_header.
int16_t int16_at(const std::string& block, int offset) {
  return static_cast<int16_t>(byte_at(block, offset) | (byte_at(block, offset + 1) << 8));
}

int32_t int32_at(const std::string& block, int offset) {
  uint32_t v = 0;
  // Runs from the highest byte down, so the bytes 03 00 00 00 give 3.
  for (int i = 3; i >= 0; --i) v = (v << 8) | byte_at(block, offset + i);
  return static_cast<int32_t>(v);
}

Text decimal_digits(int value) {
  using namespace TextOps;
  return trim_leading(trim_trailing(NumberText::int_text(static_cast<int16_t>(value))));
}

Text on_off(bool on) {
  return Text(on ? texts::flag_on : texts::flag_off);
}

}  // namespace

DbfHeader parse_header(const std::string& block) {
  using namespace TextOps;
  DbfHeader h;
  // Only the low three bits count as the version: 0x83 gives 3 and passes, while its top bit turns
  // the memo flag on below.
  h.version = static_cast<int16_t>(byte_at(block, 0) & 7);
  if (h.version != 3) raise_error(ErrorCode::not_a_valid_dbf_file);
  const int16_t record_length = int16_at(block, 10);
  if (record_length < 2 || record_length > 4000) raise_error(ErrorCode::not_a_valid_dbf_file);
  const int16_t header_length = int16_at(block, 8);
  if (header_length < 63 || header_length > 8193) raise_error(ErrorCode::not_a_valid_dbf_file);
  const int32_t count = int32_at(block, 4);
  if (count > 100000000) raise_error(ErrorCode::not_a_valid_dbf_file);

  // The file holds year, month, day in bytes 1 to 3; the text puts the month first and the year
  // last.
  h.last_update = concat(concat(concat(concat(decimal_digits(byte_at(block, 2)), "/"),
                                       decimal_digits(byte_at(block, 3))),
                                "/"),
                         decimal_digits(byte_at(block, 1)));
  h.memo = on_off((byte_at(block, 0) & 0xC0) != 0);
  h.production_mdx = on_off(byte_at(block, 28) != 0);
  h.encryption = on_off(byte_at(block, 15) != 0);
  h.marked = on_off(byte_at(block, 14) != 0);
  h.language_driver = byte_at(block, 29);

  h.stored_record_count = count;
  h.record_count = static_cast<RecordNumber>(count);
  h.record_length = record_length;
  h.header_length = header_length;
  // 33 is the 32-byte header plus one terminator byte, and each field descriptor takes 32: length
  // 161 gives 4 fields, and the largest accepted, 8193, gives 255.
  h.field_count = round_to_int16((static_cast<double>(header_length) - 33.0) / 32.0);
  return h;
}

DbfHeader read_header(FileChannel& channel, const Text& name) {
  channel.check_exists(name);
  channel.open_binary(name);
  return parse_header(channel.read_block(32));
}

}  // namespace dbfpeek

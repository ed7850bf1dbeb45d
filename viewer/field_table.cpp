// The field descriptors read one after another, and a field's bytes in a record.
#include "viewer/field_table.h"

#include "services/files/file_channel.h"
#include "services/files/viewer_error.h"

namespace dbfpeek {

FieldInfo parse_field(const std::string& descriptor, int16_t offset) {
  using namespace TextOps;
  FieldInfo f;
  f.name = field_text(descriptor, 0, 11);
  const int p = find_text(f.name, char_text(0));
  if (p > 0) f.name = concat(left_part(f.name, p - 1), blanks(text_length(f.name) - p + 1));
  f.type = field_text(descriptor, 11, 1);
  f.width = static_cast<int16_t>(first_code(field_text(descriptor, 16, 1)));
  f.decimals = static_cast<int16_t>(first_code(field_text(descriptor, 17, 1)));
  f.index_flag = field_text(descriptor, 31, 1);
  f.offset = offset;
  return f;
}

FieldTable read_field_table(FileChannel& channel, int16_t field_count) {
  FieldTable table;
  table.reserve(field_count > 0 ? static_cast<size_t>(field_count) : 0);
  channel.seek(33);
  int16_t offset = 1;
  for (int i = 1; i <= field_count; ++i) {
    table.push_back(parse_field(channel.read_block(32), offset));
    // Offsets add as 16-bit signed values: only a damaged table wraps them.
    offset = static_cast<int16_t>(static_cast<uint16_t>(offset) +
                                  static_cast<uint16_t>(table.back().width));
  }
  return table;
}

void raise_wrapped_field() {
  raise_error(ErrorCode::illegal_function_call);
}

}  // namespace dbfpeek

// The field table: the viewer's copy of the field descriptors, and the value
// of one field within a record body.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "services/text/text_ops.h"

namespace dbfpeek {

class FileChannel;

struct FieldInfo {
  Text name;  // 11 bytes: blanks from the first NUL on
  Text type;  // one byte, as stored
  int16_t width = 0;
  int16_t decimals = 0;
  Text index_flag;     // one byte, as stored
  int16_t offset = 0;  // 1-based position of the field's first byte in the record body
};

using FieldTable = std::vector<FieldInfo>;

// One descriptor of 32 bytes; `offset` is the field's position in the body.
FieldInfo parse_field(const std::string& descriptor, int16_t offset);

// Reads `field_count` descriptors from file offset 32 on, one after another.
FieldTable read_field_table(FileChannel& channel, int16_t field_count);

// The failure of field_value for a field whose offset wrapped below 1 (or
// whose width is below 0): the count or the start below middle_part's domain.
[[noreturn]] void raise_wrapped_field();

// The bytes of the field within the record body, seen where they stand in
// it: shorter or empty when the body ends earlier. A field whose offset
// wrapped below 1 raises illegal_function_call.
// Whether field_value can take the field's value: its offset did not wrap
// below 1 and its width is not below 0.
inline bool value_can_be_taken(const FieldInfo& field) {
  return field.width >= 0 && field.offset >= 1;
}

inline std::string_view field_value(std::string_view record_body, const FieldInfo& field) {
  if (!value_can_be_taken(field)) raise_wrapped_field();
  const auto start = static_cast<std::size_t>(field.offset - 1);
  if (start >= record_body.size()) return {};
  return record_body.substr(start, static_cast<std::size_t>(field.width));
}

}  // namespace dbfpeek

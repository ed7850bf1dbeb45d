// The field types, one entry per type letter: the name the structure report
// gives it, whether the report shows its decimals, and how the record browser
// shows its value.
#pragma once

#include <string_view>

#include "services/text/text_ops.h"

namespace dbfpeek {

struct FieldType {
  char letter;
  // Ten characters: the names, one after another in the order of the table,
  // are the text the report looks the type byte up in (type_name).
  std::string_view name;
  bool shows_decimals;
  // The shown text: a view of the value itself where it is shown as stored
  // (or cut), else of `scratch`, which it fills.
  std::string_view (*shown)(std::string_view value, Text& scratch);
};

// The name of the type for the structure report: the ten characters from the
// first place the type byte stands in the names, so that a byte inside a name
// gives the ten characters from there on; "????????? " when it stands nowhere.
Text type_name(const Text& type);

// Whether the structure report shows a field's decimals.
bool shows_decimals(std::string_view type);

// The entry of a field's type byte in the table: null for a type that is not
// one letter of it. Looked up once per field, it gives the shown text of
// every value of the field without the letter being looked up again.
const FieldType* field_type(std::string_view type);

// The shown text of a field value by its type's entry (field_type); the empty
// text for no entry. The text is seen in the value itself or, where it is
// built (a date, a logical), in `scratch`, whose storage the caller uses again
// from one value to the next.
inline std::string_view shown_value(const FieldType* type, std::string_view value, Text& scratch) {
  return type != nullptr ? type->shown(value, scratch) : std::string_view();
}

// The shown text of a field value by the field's type byte:
// shown_value(field_type(type), value, scratch).
std::string_view format_value(std::string_view type, std::string_view value, Text& scratch);

}  // namespace dbfpeek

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

// The shown text of a field value by the field's type; the empty text for a
// type that is not one letter of the table. The text is seen in the value
// itself or, where it is built (a date, a logical), in `scratch`, whose
// storage the caller uses again from one value to the next.
std::string_view format_value(std::string_view type, std::string_view value, Text& scratch);

}  // namespace dbfpeek

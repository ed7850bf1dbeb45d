// The table of field types.
#include "viewer/field_types.h"

#include <algorithm>

#include "services/files/texts.h"

namespace dbfpeek {

namespace {

// The bytes middle_part(s, start, count) gives for a start of 2 or more.
std::string_view middle_view(std::string_view s, std::size_t start, std::size_t count) {
  if (start > s.size()) return {};
  return s.substr(start - 1, count);
}

std::string_view as_stored(std::string_view value, Text&) {
  return value;
}

// A character value shows at most its first 60 bytes.
constexpr std::size_t shown_character_bytes = 60;

std::string_view character_value(std::string_view value, Text&) {
  return value.substr(0, shown_character_bytes);
}

// Stored as YYYYMMDD, shown as MM/DD/YY; a shorter value gives shorter or
// empty pieces, and the slashes stay.
std::string_view date_value(std::string_view value, Text& scratch) {
  constexpr std::size_t stored_date_width = 8;
  if (value.size() == stored_date_width) {
    // A whole YYYYMMDD value: its six digits put in their places at once.
    scratch.resize(stored_date_width);
    char* out = scratch.data();
    out[0] = value[4];
    out[1] = value[5];
    out[2] = '/';
    out[3] = value[6];
    out[4] = value[7];
    out[5] = '/';
    out[6] = value[2];
    out[7] = value[3];
    return scratch;
  }
  scratch.assign(middle_view(value, 5, 2));
  scratch += '/';
  scratch += middle_view(value, 7, 2);
  scratch += '/';
  scratch += middle_view(value, 3, 2);
  return scratch;
}

// The pieces middle_view(value, start, count) gives for a value of `width`
// bytes.
void add_middle(std::size_t width, std::size_t start, std::size_t count, ShownLayout& out) {
  if (start > width) return;
  out.add_bytes(start - 1, std::min(count, width - (start - 1)));
}

void whole_layout(std::size_t width, ShownLayout& out) {
  out.add_bytes(0, width);
}

void character_layout(std::size_t width, ShownLayout& out) {
  out.add_bytes(0, std::min(width, shown_character_bytes));
}

void date_layout(std::size_t width, ShownLayout& out) {
  add_middle(width, 5, 2, out);
  out.add_fixed("/");
  add_middle(width, 7, 2, out);
  out.add_fixed("/");
  add_middle(width, 3, 2, out);
}

void logical_layout(std::size_t width, ShownLayout& out) {
  out.add_fixed(".");
  out.add_bytes(0, width);
  out.add_fixed(".");
}

// A stored T shows as .T.
std::string_view logical_value(std::string_view value, Text& scratch) {
  if (value.size() == 1) {
    // The usual one-byte value: its three bytes put in place at once.
    scratch.resize(3);
    char* out = scratch.data();
    out[0] = '.';
    out[1] = value[0];
    out[2] = '.';
    return scratch;
  }
  scratch.assign(1, '.');
  scratch += value;
  scratch += '.';
  return scratch;
}

// Only a value that starts with a blank has no memo; an empty one has.
std::string_view memo_value(std::string_view value, Text&) {
  return value.substr(0, 1) == " " ? texts::memo_empty : texts::memo_present;
}

constexpr FieldType field_types[] = {
    {'C', "Character ", false, character_value, character_layout},
    {'N', "Numeric   ", true, as_stored, whole_layout},
    {'F', "Float     ", true, as_stored, whole_layout},
    {'D', "Date      ", false, date_value, date_layout},
    {'L', "Logical   ", false, logical_value, logical_layout},
    {'M', "Memo      ", false, memo_value, nullptr},
};

constexpr std::size_t type_name_width = 10;

constexpr bool names_are_ten_wide() {
  for (const FieldType& t : field_types) {
    if (t.name.size() != type_name_width) return false;
  }
  return true;
}
static_assert(names_are_ten_wide());

constexpr std::string_view unknown_type_name = "????????? ";

// The names one after another.
const Text& type_name_table() {
  static const Text table = [] {
    Text names;
    for (const FieldType& t : field_types) names += t.name;
    return names;
  }();
  return table;
}

}  // namespace

const FieldType* field_type(std::string_view type) {
  if (type.size() != 1) return nullptr;
  for (const FieldType& t : field_types) {
    if (t.letter == type.front()) return &t;
  }
  return nullptr;
}

Text type_name(const Text& type) {
  using namespace TextOps;
  const int p = find_text(type_name_table(), type);
  return p > 0 ? middle_part(type_name_table(), p, type_name_width) : Text(unknown_type_name);
}

bool shows_decimals(std::string_view type) {
  const FieldType* t = field_type(type);
  return t != nullptr && t->shows_decimals;
}

std::string_view format_value(std::string_view type, std::string_view value, Text& scratch) {
  return shown_value(field_type(type), value, scratch);
}

}  // namespace dbfpeek

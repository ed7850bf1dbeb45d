// The table of field types.
#include "viewer/field_types.h"

#include <algorithm>

#include "services/files/texts.h"

namespace dbfpeek {

namespace {

// A character value shows at most its first 60 bytes.
constexpr std::size_t shown_character_bytes = 60;

// The bytes middle_part(value, start, count) gives (start 2 or more) of a
// value of `width` bytes.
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

// Stored as YYYYMMDD, shown as MM/DD/YY; a shorter value gives shorter or
// empty pieces, and the slashes stay.
void date_layout(std::size_t width, ShownLayout& out) {
  add_middle(width, 5, 2, out);
  out.add_fixed("/");
  add_middle(width, 7, 2, out);
  out.add_fixed("/");
  add_middle(width, 3, 2, out);
}

// A stored T shows as .T.
void logical_layout(std::size_t width, ShownLayout& out) {
  out.add_fixed(".");
  out.add_bytes(0, width);
  out.add_fixed(".");
}

constexpr FieldType field_types[] = {
    {'C', "Character ", false, character_layout}, {'N', "Numeric   ", true, whole_layout},
    {'F', "Float     ", true, whole_layout},      {'D', "Date      ", false, date_layout},
    {'L', "Logical   ", false, logical_layout},   {'M', "Memo      ", false, nullptr},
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

// Only a value that starts with a blank has no memo; an empty one has.
std::string_view memo_text(std::string_view value) {
  return value.substr(0, 1) == " " ? texts::memo_empty : texts::memo_present;
}

}  // namespace dbfpeek

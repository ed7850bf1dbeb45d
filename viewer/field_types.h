// The field types, one entry per type letter: the name the structure report
// gives it, whether the report shows its decimals, and how the record browser
// shows its value.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "services/text/text_ops.h"

namespace dbfpeek {

// How a value of a given stored width is shown when all its bytes are there,
// where that does not depend on the bytes: pieces one after another, each a
// run of the value's bytes or a fixed text (a date's slashes, a logical's
// points).
struct ShownPiece {
  std::string_view fixed;  // the fixed text, when `length` is 0
  std::size_t from = 0;    // else the value's bytes from `from` (0-based)
  std::size_t length = 0;
};
struct ShownLayout {
  std::array<ShownPiece, 5> pieces{};
  std::size_t count = 0;
  void add_fixed(std::string_view text) { pieces[count++] = ShownPiece{text, 0, 0}; }
  void add_bytes(std::size_t from, std::size_t length) {
    if (length > 0) pieces[count++] = ShownPiece{{}, from, length};
  }
};

struct FieldType {
  char letter;
  // Ten characters: the names, one after another in the order of the table,
  // are the text the report looks the type byte up in (type_name).
  std::string_view name;
  bool shows_decimals;
  // The one rule of the shown text: for a value of `width` bytes, its pieces;
  // a value cut short by the end of the record takes the pieces of its
  // stored width, each cut where the value ends. Null for a memo, whose text
  // depends on its first byte (memo_text).
  void (*layout)(std::size_t width, ShownLayout& out);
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

// A memo's shown text: "memo" when the value starts with a blank, else
// "MEMO".
std::string_view memo_text(std::string_view value);

}  // namespace dbfpeek

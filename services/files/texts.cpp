// Which text a failure shows.
#include "services/files/texts.h"

namespace dbfpeek {

// Looks a code's message up in a table, falling back to one fixed text; the trap's line is chosen
// by a separate switch.
std::string error_message(ErrorCode code) {
  for (const auto& [named, text] : texts::code_messages) {
    if (named == code) return std::string(text);
  }
  return std::string(texts::unprintable_error);
}

TrapLine trap_line(ErrorCode code) {
  switch (code) {
    case ErrorCode::bad_file_name_or_number:
    case ErrorCode::file_not_found:
      return {texts::invalid_file_name, false};
    case ErrorCode::not_a_valid_dbf_file:
      return {texts::not_a_valid_table, false};
    default:
      // This text is shared by many codes, so the number tells them apart.
      return {texts::unrecoverable_error, true};
  }
}

std::string own_report_line(ErrorCode code) {
  // The location starts with its own blank: "Overflow in dbfpeek (error trap)".
  return error_message(code) + std::string(texts::own_report_location);
}

}  // namespace dbfpeek

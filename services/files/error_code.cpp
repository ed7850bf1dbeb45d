// The message texts of the numbered failures.
#include "services/files/error_code.h"

#include <utility>

namespace dbfpeek {

namespace {

// The conventional texts of the numbered failures. Some belong to operations
// this program never performs; they stay so that every number that can reach
// a report shows the text it has always had.
constexpr std::pair<ErrorCode, const char*> messages[] = {
    {ErrorCode::syntax_error, "Syntax error"},
    {ErrorCode::return_without_gosub, "RETURN without GOSUB"},
    {ErrorCode::out_of_data, "Out of DATA"},
    {ErrorCode::illegal_function_call, "Illegal function call"},
    {ErrorCode::overflow, "Overflow"},
    {ErrorCode::out_of_memory, "Out of memory"},
    {ErrorCode::subscript_out_of_range, "Subscript out of range"},
    {ErrorCode::duplicate_definition, "Duplicate definition"},
    {ErrorCode::division_by_zero, "Division by zero"},
    {ErrorCode::type_mismatch, "Type mismatch"},
    {ErrorCode::out_of_string_space, "Out of string space"},
    {ErrorCode::string_formula_too_complex, "String formula too complex"},
    {ErrorCode::no_resume, "No RESUME"},
    {ErrorCode::resume_without_error, "RESUME without error"},
    {ErrorCode::device_timeout, "Device timeout"},
    {ErrorCode::device_fault, "Device fault"},
    {ErrorCode::out_of_paper, "Out of paper"},
    {ErrorCode::case_else_expected, "CASE ELSE expected"},
    {ErrorCode::variable_required, "Variable required"},
    {ErrorCode::field_overflow, "FIELD overflow"},
    {ErrorCode::internal_error, "Internal error"},
    {ErrorCode::bad_file_name_or_number, "Bad file name or number"},
    {ErrorCode::file_not_found, "File not found"},
    {ErrorCode::bad_file_mode, "Bad file mode"},
    {ErrorCode::file_already_open, "File already open"},
    {ErrorCode::field_statement_active, "FIELD statement active"},
    {ErrorCode::device_io_error, "Device I/O error"},
    {ErrorCode::file_already_exists, "File already exists"},
    {ErrorCode::bad_record_length, "Bad record length"},
    {ErrorCode::disk_full, "Disk full"},
    {ErrorCode::input_past_end_of_file, "Input past end of file"},
    {ErrorCode::bad_record_number, "Bad record number"},
    {ErrorCode::bad_file_name, "Bad file name"},
    {ErrorCode::too_many_files, "Too many files"},
    {ErrorCode::device_unavailable, "Device unavailable"},
    {ErrorCode::communication_buffer_overflow, "Communication-buffer overflow"},
    {ErrorCode::permission_denied, "Permission denied"},
    {ErrorCode::disk_not_ready, "Disk not ready"},
    {ErrorCode::disk_media_error, "Disk-media error"},
    {ErrorCode::advanced_feature_unavailable, "Advanced feature unavailable"},
    {ErrorCode::rename_across_disks, "Rename across disks"},
    {ErrorCode::path_file_access_error, "Path/File access error"},
    {ErrorCode::path_not_found, "Path not found"},
};

// The text of unprintable_error, and of every code without a text.
constexpr const char* unprintable = "Unprintable error";

}  // namespace

// Searches the table from its start and compares codes, so the rows may stand in any order and the
// numbers may have gaps; if a code had two rows, the first would win. For example, file_not_found
// (53) gives "File not found". A code added to the enumeration without a row here still compiles
// and gets the fallback text.
std::string error_message(ErrorCode code) {
  for (const auto& [named, text] : messages) {
    // The literal is copied into the returned string, so the caller owns its text and may change
    // it without touching the table.
    if (named == code) return text;
  }
  // Reached when no row matches, so the function returns a non-empty text for any value, even a
  // number cast to ErrorCode that has no name. Of the named codes, none (0), not_a_valid_dbf_file
  // (201) and unprintable_error (255) have no row and end here; a caller that wants something else
  // shown for the first two has to test for them before asking.
  return unprintable;
}

}  // namespace dbfpeek

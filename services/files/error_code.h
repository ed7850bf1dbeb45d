// The numbered failures: one name for each error code. The message of each
// (texts.h) is given by these names.
#pragma once

namespace dbfpeek {

// The enumeration is unscoped so that a code compares and prints as its
// number, as scripts and reports show it; it stands in a namespace of its own
// so that its names are always written ErrorCode::name and nothing converts a
// plain number into a code unseen.
namespace error_codes {

enum ErrorCode : int {
  // An answer rejected for its syntax alone carries no code.
  none = 0,

  // The codes this program raises.
  illegal_function_call = 5,
  overflow = 6,
  out_of_memory = 7,
  division_by_zero = 11,
  type_mismatch = 13,
  out_of_string_space = 14,
  string_formula_too_complex = 16,
  bad_file_name_or_number = 52,
  file_not_found = 53,
  file_already_open = 55,
  device_io_error = 57,
  input_past_end_of_file = 62,
  bad_record_number = 63,
  bad_file_name = 64,
  device_unavailable = 68,
  permission_denied = 70,
  disk_not_ready = 71,
  disk_media_error = 72,
  path_file_access_error = 75,
  path_not_found = 76,

  // Codes with a conventional message that belong to operations this program
  // never performs.
  syntax_error = 2,
  return_without_gosub = 3,
  out_of_data = 4,
  subscript_out_of_range = 9,
  duplicate_definition = 10,
  no_resume = 19,
  resume_without_error = 20,
  device_timeout = 24,
  device_fault = 25,
  out_of_paper = 27,
  case_else_expected = 39,
  variable_required = 40,
  field_overflow = 50,
  internal_error = 51,
  bad_file_mode = 54,
  field_statement_active = 56,
  file_already_exists = 58,
  bad_record_length = 59,
  disk_full = 61,
  too_many_files = 67,
  communication_buffer_overflow = 69,
  advanced_feature_unavailable = 73,
  rename_across_disks = 74,

  // The viewer's own code, for a file that is not a valid table. It has no
  // message: the error trap has its own line for it (trap_line).
  not_a_valid_dbf_file = 201,

  // The highest code that reaches the error trap; its message is the one
  // every code without a message of its own shows.
  unprintable_error = 255,
};

}  // namespace error_codes

using error_codes::ErrorCode;

}  // namespace dbfpeek

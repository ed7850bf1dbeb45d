// The program's texts: every prompt, label and line it shows and the message
// of every error code, each named once here and used by that name in the
// program and in its tests. Which text a failure shows is decided here too:
// error_message, trap_line and own_report_line (texts.cpp).
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "services/files/error_code.h"

namespace dbfpeek {

namespace texts {

// The file name, asked for when the command line gives none.
inline constexpr std::string_view file_name_prompt = "Enter .DBF File Name: ";

// The structure report: the header summary's labels, each followed by its
// value, the field list's heading, its total and the closing question.
inline constexpr std::string_view dbf_version = "DBF Version ";
inline constexpr std::string_view total_records = "Total Records.... ";
inline constexpr std::string_view record_size = "Record Size...... ";
inline constexpr std::string_view fields_per_record = "Fields/Record ... ";
inline constexpr std::string_view last_update = "Last Update......  ";
inline constexpr std::string_view memo_flag = "Memo Flag........  ";
inline constexpr std::string_view production_mdx = "Production MDX...  ";
inline constexpr std::string_view encryption = "Encryption.......  ";
inline constexpr std::string_view is_marked = "IsMarked.........  ";
inline constexpr std::string_view flag_on = "On";
inline constexpr std::string_view flag_off = "Off";
inline constexpr std::string_view field_heading =
    "Field  Field Name  Type       Width    Dec    Index";
inline constexpr std::string_view total_line = "** Total **";
inline constexpr std::string_view list_records_prompt = "List records (Y/N)? ";
// The index column: whether the field is indexed.
inline constexpr std::string_view indexed = "Y";
inline constexpr std::string_view not_indexed = "N";

// The pause between two pages of the field list or of one record.
inline constexpr std::string_view press_any_key = "Press any key to continue....";

// The record browser: the heading, the memo field's value, the last record's
// line and the question after every other record.
inline constexpr std::string_view record_number = "Record Number";
inline constexpr std::string_view record_total = "Total ";
inline constexpr std::string_view memo_empty = "memo";
inline constexpr std::string_view memo_present = "MEMO";
inline constexpr std::string_view end_of_file = "END OF FILE -- Press any key to exit";
inline constexpr std::string_view continue_prompt = "Continue (Y(es)/N(o)/G(o) To Record Num)? ";
inline constexpr std::string_view record_number_prompt = "Record Number? ";

// The viewer's own keys, as the questions above name them: the key pressed,
// upper-cased, is compared with these. The go key is shown once pressed.
inline constexpr std::string_view yes_key = "Y";
inline constexpr std::string_view go_key = "G";

// The error trap's line: its first part (trap_line), then this end.
inline constexpr std::string_view invalid_file_name = "Invalid file name";
inline constexpr std::string_view not_a_valid_table = "Not a valid dBase III or IV .DBF file";
inline constexpr std::string_view unrecoverable_error = "Unrecoverable error ";
inline constexpr std::string_view program_aborted = " -- Program aborted";

// The answer cycle's line after a rejected answer.
inline constexpr std::string_view redo_from_start = "Redo from start";
// The break, after the answer typed so far.
inline constexpr std::string_view break_mark = "*Break*";

// The end of a run for a failure no error trap catches: the code's message,
// then the location; then, on the console, the key pause's prompt.
inline constexpr std::string_view own_report_location = " in dbfpeek (error trap)";
inline constexpr std::string_view return_to_system_prompt = "Hit any key to return to system";
// The line on standard error when memory runs out before the console works.
inline constexpr std::string_view out_of_memory_line = "dbfpeek: out of memory\n";

// `dbfpeek --help` and `dbfpeek --version` (the whole command line), on
// standard output; the version line ends in the build's version and a line end.
inline constexpr std::string_view usage_text =
    "Usage: dbfpeek [TABLE]\n"
    "Shows the structure and the records of one dBASE III or IV table, one screen\n"
    "at a time. TABLE is a short DOS name, in any case (sales opens SALES.DBF);\n"
    "without one dbfpeek asks for it. Any other file opens with\n"
    "dbfpeek-open PATH, which shows it to dbfpeek under its 8.3 short name.\n"
    "\n"
    "Keys: Y at \"List records (Y/N)?\" lists the records; after each record Y goes\n"
    "on, G asks for a record number and any other key ends.\n"
    "\n"
    "  -h, --help     show this text and end\n"
    "  -V, --version  show the version and end\n"
    "Only as the whole command line: any other arguments are the table's name.\n"
    "\n"
    "See dbfpeek(1) and dbfpeek-open(1).\n";
inline constexpr std::string_view version_prefix = "dbfpeek ";

// The line on standard error after a refused name that names a file on the
// host (after the terminal is given back): what to type instead, then the
// command, then a line end.
inline constexpr std::string_view hint_open_any_file = "dbfpeek: to open this file, type: ";
inline constexpr std::string_view hint_without_dot_slash =
    "dbfpeek: to open it, type the name without ./: ";
inline constexpr std::string_view opener_command = "dbfpeek-open ";
inline constexpr std::string_view viewer_command = "dbfpeek ";

// The message of every code that has one. Some belong to operations this
// program never performs; they stay so that every number that can reach a
// report shows the text it has always had.
inline constexpr std::pair<ErrorCode, std::string_view> code_messages[] = {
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

// The message of unprintable_error, and of every code without a message.
inline constexpr std::string_view unprintable_error = "Unprintable error";

}  // namespace texts

// The message of a code, or texts::unprintable_error for a code without one.
std::string error_message(ErrorCode code);

// The first part of the error trap's line for a code: its text, and whether
// the code's number follows it.
struct TrapLine {
  std::string_view text;
  bool shows_code = false;
};
TrapLine trap_line(ErrorCode code);

// The line of the own report: the code's message, then the location.
std::string own_report_line(ErrorCode code);

}  // namespace dbfpeek

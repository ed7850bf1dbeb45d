// The viewer: one straight run from the file name through the header, the
// field table and the structure report to the record browser, with the one
// error trap through which every failure leaves it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/console/console.h"
#include "services/files/error_code.h"
#include "services/text/number_text.h"
#include "viewer/dbf_header.h"
#include "viewer/field_table.h"
#include "viewer/page_layout.h"

namespace dbfpeek {

class KeyboardInput;
class KeyPress;
class FileChannel;

struct ViewerState {
  Text file_name;
  DbfHeader header;
  FieldTable fields;
  int16_t line_counter = 0;  // set by the Pager alone
  RecordNumber current_record = 0;
  // The exact record number once Y has stepped past the whole numbers that
  // single precision holds (16777216 and up); 0 while current_record is exact.
  int64_t whole_record = 0;
};

struct RecordData {
  Text deletion_flag;
  Text body;
};

// What the record screens keep from one record to the next: the record read,
// the lines of a record screen, made once per table, and their changing texts.
struct RecordScreen {
  // Per field, decided once per table: whether its line raises after its
  // name, and the end of the run of parts printed in one call from it.
  struct FieldLine {
    bool raises = false;
    std::size_t run_end = 0;  // the part after its run
  };
  // The changing texts of the lines: the record number's item, the deletion
  // flag, then the memo fields' texts in order.
  static constexpr std::size_t record_number_text = 0;
  static constexpr std::size_t deletion_flag_text = 1;
  static constexpr std::size_t first_memo_text = 2;
  RecordData record;
  LineTemplate lines;
  std::vector<FieldLine> field_lines;
  std::vector<const FieldInfo*> memo_fields;
  std::vector<std::string_view> changing;
  Text total_item;  // the record count's item
  NumberText::CountedSingleItem record_item;
  bool last = false;  // the record on the screen is the last: its closing is the end of the file
};

class Viewer {
 public:
  Viewer(Console& console, KeyboardInput& keyboard, FileChannel& channel);

  // Runs the whole program; ends by end_program (never returns normally).
  [[noreturn]] void run_viewer();

  void acquire_file_name();
  void select_table_text();
  void report_error(ErrorCode code);
  // After the run: the line that says what to type instead of a name the
  // trap refused (52, 53, 64) when that name, as given, names a file on the
  // host; empty otherwise.
  std::string refusal_hint() const;
  bool show_structure();
  void browse_records(RecordNumber start);
  // One positioning and two reads: the deletion flag and the record body.
  const RecordData& read_record(double record_number);

 private:
  void prepare_record_lines();
  std::size_t line_of_part(std::size_t part) const;
  std::size_t run_from(std::size_t part, std::size_t room) const;
  void after_run(std::size_t part, std::size_t count);
  std::size_t page_heading(std::size_t part, const LineSources& sources);
  void show_record(const RecordData& record);
  // Whether the browser goes on after the record's closing question.
  bool ask_next();
  double current_value() const;
  bool at_or_past_last() const;
  bool within_records() const;
  void step_to_next_record();
  void go_to_record(RecordNumber r);

  Console& console_;
  KeyboardInput& keyboard_;
  FileChannel& channel_;
  ViewerState state_;
  Text given_name_;                      // the name as the user gave it, before upper-casing
  ErrorCode trapped_ = ErrorCode::none;  // the code the trap reported
  Pager pager_{console_, keyboard_, state_.line_counter};
  RecordScreen screen_;
};

// The table's file name for a name given: upper-cased, with ".DBF" when it
// holds no period.
Text table_file_name(const Text& given);

// Waits for a key and returns it (nothing echoed).
KeyPress wait_for_key(KeyboardInput& keyboard);

// `n` right-aligned in `width` columns, its sign character counted.
Text right_align(int n, int width);

}  // namespace dbfpeek

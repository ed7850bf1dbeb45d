// The record browser: one screen per record, Y for the next, G to go to a
// typed record number, any other key to stop.
#include <cmath>

#include "services/console/console.h"
#include "services/files/file_channel.h"
#include "services/files/rounding.h"
#include "services/keyboard/keyboard_input.h"
#include "viewer/viewer.h"

namespace dbfpeek {

namespace {

// From here on single precision no longer holds every whole number, so adding
// 1 would leave the record number where it is.
constexpr double single_whole_limit = 16777216.0;

Text date_text(const Text& value) {
  using namespace TextOps;
  return concat(
      concat(concat(concat(middle_part(value, 5, 2), "/"), middle_part(value, 7, 2)), "/"),
      middle_part(value, 3, 2));
}

}  // namespace

Text format_value(const Text& type, const Text& value) {
  using namespace TextOps;
  if (text_equal(type, "C")) return text_length(value) <= 60 ? value : left_part(value, 60);
  if (text_equal(type, "D")) return date_text(value);
  if (text_equal(type, "F") || text_equal(type, "N")) return value;
  if (text_equal(type, "L")) return concat(concat(".", value), ".");
  if (text_equal(type, "M")) return text_equal(left_part(value, 1), " ") ? "memo" : "MEMO";
  return "";
}

RecordData Viewer::read_record(double record_number) {
  const DbfHeader& h = state_.header;
  const int32_t position =
      round_to_int32(h.header_length + (record_number - 1.0) * h.record_length + 1.0);
  channel_.seek(position);
  RecordData record;
  record.deletion_flag = channel_.read_text(1);
  record.body = channel_.read_text(h.record_length);
  return record;
}

void Viewer::show_record_heading() {
  Console& c = console_;
  c.clear_screen();
  c.print_text("Record Number", PrintEnd::next_zone);
  c.print_single(state_.current_record, PrintEnd::stay);
  c.print_text(current_flag_, PrintEnd::stay);
  c.tab_to(40);
  c.print_text("", PrintEnd::stay);
  c.print_text("Total ", PrintEnd::stay);
  c.print_single(state_.header.record_count, PrintEnd::new_line);
}

double Viewer::current_value() const {
  return state_.whole_record > 0 ? static_cast<double>(state_.whole_record)
                                 : static_cast<double>(state_.current_record);
}

// The count compared is the one stored in the file: below 16777216 it equals
// the single-precision count, and above it no record is skipped.
bool Viewer::within_records() const {
  return current_value() <= static_cast<double>(state_.header.stored_record_count);
}

bool Viewer::at_or_past_last() const {
  return current_value() >= static_cast<double>(state_.header.stored_record_count);
}

void Viewer::step_to_next_record() {
  if (state_.whole_record == 0 && static_cast<double>(state_.current_record) < single_whole_limit) {
    state_.current_record = state_.current_record + 1.0f;
    return;
  }
  if (state_.whole_record == 0) state_.whole_record = static_cast<int64_t>(state_.current_record);
  state_.whole_record += 1;
  state_.current_record = static_cast<RecordNumber>(state_.whole_record);
}

// Past 16777216 the single-precision count can lie on either side of the
// stored one, so a number beyond either goes to the last record as stored:
// that record is shown and the end of the file follows.
void Viewer::go_to_record(RecordNumber r) {
  const DbfHeader& h = state_.header;
  state_.whole_record = 0;
  if (r <= 0) r = 1;
  if (r > h.record_count || static_cast<double>(r) > static_cast<double>(h.stored_record_count)) {
    state_.current_record = h.record_count;
    if (static_cast<double>(h.record_count) != static_cast<double>(h.stored_record_count)) {
      state_.whole_record = h.stored_record_count;
    }
    return;
  }
  state_.current_record = r;
}

void Viewer::pause_page() {
  console_.print_text("", PrintEnd::new_line);
  console_.print_text("Press any key to continue....", PrintEnd::stay);
  wait_for_key(keyboard_);
}

void Viewer::browse_records(RecordNumber start) {
  using namespace TextOps;
  Console& c = console_;
  state_.current_record = start;
  state_.whole_record = 0;
  while (within_records()) {
    const RecordData record = read_record(current_value());
    current_flag_ = record.deletion_flag;
    show_record_heading();
    state_.line_counter = 1;
    for (const FieldInfo& field : state_.fields) {
      c.print_text(field.name, PrintEnd::stay);
      c.print_text(format_value(field.type, field_value(record.body, field)), PrintEnd::new_line);
      state_.line_counter = static_cast<int16_t>(state_.line_counter + 1);
      if (state_.line_counter > 21) {
        pause_page();
        show_record_heading();
        state_.line_counter = 1;
      }
    }
    if (at_or_past_last()) {
      c.print_text("", PrintEnd::new_line);
      c.print_text("END OF FILE -- Press any key to exit", PrintEnd::new_line);
      wait_for_key(keyboard_);
      return;
    }
    c.print_text("", PrintEnd::new_line);
    c.print_text("Continue (Y(es)/N(o)/G(o) To Record Num)? ", PrintEnd::stay);
    const Text key = upper_case(wait_for_key(keyboard_));
    if (text_equal(key, "Y")) {
      step_to_next_record();
    } else if (text_equal(key, "G")) {
      c.print_text("G", PrintEnd::new_line);
      go_to_record(keyboard_.input_number("Record Number? "));
    } else {
      return;
    }
  }
}

}  // namespace dbfpeek

// The record browser: one screen per record, Y for the next, G to go to a
// typed record number, any other key to stop.
#include <algorithm>
#include <cmath>

#include "services/console/console.h"
#include "services/files/file_channel.h"
#include "services/files/rounding.h"
#include "services/keyboard/keyboard_input.h"
#include "services/text/number_text.h"
#include "viewer/viewer.h"

namespace dbfpeek {

namespace {

// From here on single precision no longer holds every whole number, so adding
// 1 would leave the record number where it is.
constexpr double single_whole_limit = 16777216.0;

// middle_part's bytes for a start of 2 or more, seen in place.
std::string_view middle_view(std::string_view s, std::size_t start, std::size_t count) {
  if (start > s.size()) return {};
  return s.substr(start - 1, count);
}

}  // namespace

// The shown text, as a view of the value itself where it is shown as stored
// (or cut), else of `scratch`, whose storage is used again from one field and
// record to the next.
std::string_view format_value_view(std::string_view type, std::string_view value, Text& scratch) {
  if (type.size() != 1) return {};  // no type character: the empty text
  switch (type.front()) {
    case 'C':
      return value.substr(0, 60);
    case 'D': {
      const std::string_view month = middle_view(value, 5, 2);
      const std::string_view day = middle_view(value, 7, 2);
      const std::string_view year = middle_view(value, 3, 2);
      scratch.resize(month.size() + day.size() + year.size() + 2);
      char* out = scratch.data();
      out = std::copy(month.begin(), month.end(), out);
      *out++ = '/';
      out = std::copy(day.begin(), day.end(), out);
      *out++ = '/';
      std::copy(year.begin(), year.end(), out);
      return scratch;
    }
    case 'F':
    case 'N':
      return value;
    case 'L':
      scratch.resize(value.size() + 2);
      scratch.front() = '.';
      std::copy(value.begin(), value.end(), scratch.begin() + 1);
      scratch.back() = '.';
      return scratch;
    case 'M':
      return value.substr(0, 1) == " " ? "memo" : "MEMO";
    default:
      return {};
  }
}

Text format_value(const Text& type, const Text& value) {
  Text scratch;
  return Text(format_value_view(type, value, scratch));
}

// The record is read into the browser's own storage, used again for every
// record.
const RecordData& Viewer::read_record(double record_number) {
  const DbfHeader& h = state_.header;
  const int32_t position =
      round_to_int32(h.header_length + (record_number - 1.0) * h.record_length + 1.0);
  channel_.seek(position);
  channel_.read_text(1, record_.deletion_flag);
  channel_.read_text(h.record_length, record_.body);
  return record_;
}

// The heading's fixed parts are made once: its texts are plain, "Total " and
// the count's item (its text and the blank after it) do not change from one
// record to the next, and the record number's item counts on from the last
// one's.
void Viewer::show_record_heading() {
  Console& c = console_;
  if (total_item_.empty() || count_of_item_ != state_.header.record_count) {
    NumberText::NumberChars item;
    NumberText::single_text(state_.header.record_count, item);
    item.push(' ');
    total_item_ = "Total ";
    total_item_ += item.view();
    count_of_item_ = state_.header.record_count;
  }
  c.clear_screen();
  c.print_text("Record Number", PrintEnd::next_zone, TextBytes::plain);
  c.print_text(record_item_.item(state_.current_record), PrintEnd::stay, TextBytes::plain);
  c.print_text(current_flag_, PrintEnd::stay, flag_bytes_);
  c.tab_to(40);
  c.print_text("", PrintEnd::stay, TextBytes::plain);
  // "Total " and the count's item are one item where both fit the line from
  // here, as they do from column 40 of any line of 54 columns or more: neither
  // fit test can end the line then.
  const std::string_view total = total_item_;
  if (static_cast<int>(total.size()) <= c.room()) {
    c.print_text(total, PrintEnd::new_line, TextBytes::plain);
  } else {
    c.print_text(total.substr(0, 6), PrintEnd::stay, TextBytes::plain);
    c.print_text(total.substr(6), PrintEnd::new_line, TextBytes::plain);
  }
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
  console_.print_text("Press any key to continue....", PrintEnd::stay, TextBytes::plain);
  wait_for_key(keyboard_);
}

void Viewer::browse_records(RecordNumber start) {
  using namespace TextOps;
  Console& c = console_;
  state_.current_record = start;
  state_.whole_record = 0;
  // Decided once per field: whether its line can be printed in one call,
  // its name plain and its value always there to take (a field whose offset
  // wrapped has its name printed before its value raises).
  whole_lines_.clear();
  for (const FieldInfo& field : state_.fields) {
    whole_lines_.push_back(
        !needs_byte_rule(field.name) && field.offset >= 1 && field.width >= 0 ? 1 : 0);
  }
  while (within_records()) {
    const RecordData& record = read_record(current_value());
    current_flag_ = record.deletion_flag;
    flag_bytes_ = needs_byte_rule(current_flag_) ? TextBytes::unchecked : TextBytes::plain;
    show_record_heading();
    state_.line_counter = 1;
    // The shown values are the body's bytes and plain texts of their own (a
    // date's slashes, a logical's points, "memo"): one look at the whole body
    // tells for all of them.
    const TextBytes value_bytes =
        needs_byte_rule(record.body) ? TextBytes::unchecked : TextBytes::plain;
    for (std::size_t i = 0; i < state_.fields.size(); ++i) {
      const FieldInfo& field = state_.fields[i];
      if (whole_lines_[i]) {
        c.print_line(field.name, TextBytes::plain,
                     format_value_view(field.type, field_value(record.body, field), shown_),
                     value_bytes);
      } else {
        c.print_text(field.name, PrintEnd::stay);
        c.print_text(format_value_view(field.type, field_value(record.body, field), shown_),
                     PrintEnd::new_line, value_bytes);
      }
      state_.line_counter = static_cast<int16_t>(state_.line_counter + 1);
      if (state_.line_counter > 21) {
        pause_page();
        show_record_heading();
        state_.line_counter = 1;
      }
    }
    if (at_or_past_last()) {
      c.print_text("", PrintEnd::new_line);
      c.print_text("END OF FILE -- Press any key to exit", PrintEnd::new_line, TextBytes::plain);
      wait_for_key(keyboard_);
      return;
    }
    c.print_text("", PrintEnd::new_line);
    c.print_text("Continue (Y(es)/N(o)/G(o) To Record Num)? ", PrintEnd::stay, TextBytes::plain);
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

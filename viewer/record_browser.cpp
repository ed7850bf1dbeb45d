// The record browser: one screen per record, Y for the next, G to go to a
// typed record number, any other key to stop.
#include <cmath>

#include "services/console/console.h"
#include "services/files/file_channel.h"
#include "services/files/rounding.h"
#include "services/files/texts.h"
#include "services/keyboard/keyboard_input.h"
#include "services/text/number_text.h"
#include "viewer/field_types.h"
#include "viewer/page_layout.h"
#include "viewer/viewer.h"

namespace dbfpeek {

namespace {

// From here on single precision no longer holds every whole number, so adding
// 1 would leave the record number where it is.
constexpr double single_whole_limit = 16777216.0;

}  // namespace

void Viewer::read_record(double record_number, RecordData& into) {
  const DbfHeader& h = state_.header;
  const int32_t position =
      round_to_int32(h.header_length + (record_number - 1.0) * h.record_length + 1.0);
  channel_.seek(position);
  channel_.read_text(1, into.deletion_flag);
  channel_.read_text(h.record_length, into.body);
}

void Viewer::show_record_heading() {
  Console& c = console_;
  // The count's item (its text and the blank after it) does not change from
  // one record to the next: it is made once.
  if (count_item_.empty() || count_of_item_ != state_.header.record_count) {
    NumberText::NumberChars item;
    NumberText::single_text(state_.header.record_count, item);
    item.push(' ');
    count_item_ = item.view();
    count_of_item_ = state_.header.record_count;
  }
  c.clear_screen();
  c.print_text(texts::record_number, PrintEnd::next_zone);
  c.print_single(state_.current_record, PrintEnd::stay);
  c.print_text(current_flag_, PrintEnd::stay);
  c.tab_to(right_half_column);
  c.print_text(texts::record_total, PrintEnd::stay);
  c.print_text(count_item_, PrintEnd::new_line);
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

void Viewer::browse_records(RecordNumber start) {
  using namespace TextOps;
  Console& c = console_;
  auto heading = [this] {
    show_record_heading();
    state_.line_counter = record_heading_lines;
    pager_.page_starts();
  };
  state_.current_record = start;
  state_.whole_record = 0;
  while (within_records()) {
    read_record(current_value(), record_);
    current_flag_ = record_.deletion_flag;
    heading();
    for (const FieldInfo& field : state_.fields) {
      auto field_line = [this, &field](Console& c) {
        c.print_text(field.name, PrintEnd::stay);
        c.print_text(format_value(field.type, field_view(record_.body, field)), PrintEnd::new_line);
      };
      if (pager_.full_before(state_.line_counter, field_line)) {
        pager_.pause();
        heading();
      }
      field_line(c);
      state_.line_counter = static_cast<int16_t>(state_.line_counter + 1);
    }
    const bool last = at_or_past_last();
    auto closing = [last](Console& c) {
      c.print_text("", PrintEnd::new_line);
      if (last) {
        c.print_text(texts::end_of_file, PrintEnd::new_line);
      } else {
        c.print_text(texts::continue_prompt, PrintEnd::stay);
      }
    };
    if (pager_.full_before(state_.line_counter, closing, true)) {
      pager_.pause();
      heading();
    }
    closing(c);
    if (last) {
      wait_for_key(keyboard_);
      return;
    }
    const Text key = upper_case(wait_for_key(keyboard_));
    if (text_equal(key, texts::yes_key)) {
      step_to_next_record();
    } else if (text_equal(key, texts::go_key)) {
      c.print_text(texts::go_key, PrintEnd::new_line);
      go_to_record(keyboard_.input_number(Text(texts::record_number_prompt)));
    } else {
      return;
    }
  }
}

}  // namespace dbfpeek

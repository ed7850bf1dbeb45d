// The record browser: one screen per record, Y for the next, G to go to a
// typed record number, any other key to stop.
#include <algorithm>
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

// The record is read into the browser's own storage, used again for every
// record.
const RecordData& Viewer::read_record(double record_number) {
  const DbfHeader& h = state_.header;
  const int32_t position =
      round_to_int32(h.header_length + (record_number - 1.0) * h.record_length + 1.0);
  channel_.seek(position);
  channel_.read_text(1, screen_.record.deletion_flag);
  channel_.read_text(h.record_length, screen_.record.body);
  return screen_.record;
}

// The heading's fixed parts are made once: its texts are plain, "Total " and
// the count's item (its text and the blank after it) do not change from one
// record to the next, and the record number's item counts on from the last
// one's. Its line is a template whose holes are the record number and the
// flag, so that the stream route lays its bytes out once for each column it
// starts from and each size of those two.
void Viewer::show_record_heading() {
  RecordScreen& s = screen_;
  if (s.total_item.empty() || s.count_of_item != state_.header.record_count) {
    NumberText::NumberChars item;
    NumberText::single_text(state_.header.record_count, item);
    item.push(' ');
    s.total_item = item.view();
    s.count_of_item = state_.header.record_count;
    LineTemplate& line = s.heading;
    line.clear();
    line.add_fixed(texts::record_number);
    line.end_item(PrintEnd::next_zone);
    line.add_changing(0);  // the record number's item
    line.end_item(PrintEnd::stay);
    line.add_changing(1);  // the deletion flag
    line.end_item(PrintEnd::stay);
    line.add_tab(right_half_column);
    line.add_fixed(texts::record_total);
    line.end_item(PrintEnd::stay);
    line.add_fixed(s.total_item);
    line.end_item(PrintEnd::new_line);
    line.end_line();
  }
  console_.clear_screen();
  const std::string_view changing[] = {s.record_item.item(state_.current_record), s.flag};
  console_.print_lines(s.heading, 0, 1, LineSources{{}, TextBytes::plain, changing, s.flag_bytes});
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

// Decided once per table, for each field: its type's entry, so that no
// value looks its letter up, and whether its line is a line of the fields'
// template: its name plain, its value always there to take (a field whose
// offset wrapped has its name printed before its value raises) and its shown
// text the pieces of its type's layout (not a memo's). Fields with such
// lines that follow one another make a run, printed in one call.
void Viewer::prepare_field_lines() {
  RecordScreen& s = screen_;
  s.field_lines.clear();
  s.fields.clear();
  for (const FieldInfo& field : state_.fields) {
    RecordScreen::FieldLine line;
    line.type = field_type(field.type);
    line.name_bytes = needs_byte_rule(field.name) ? TextBytes::unchecked : TextBytes::plain;
    if (line.name_bytes == TextBytes::plain && value_can_be_taken(field) &&
        (line.type == nullptr || line.type->layout != nullptr)) {
      const auto start = static_cast<std::size_t>(field.offset - 1);
      line.line = s.fields.size();
      s.fields.add_fixed(field.name);
      s.fields.end_item(PrintEnd::stay);
      ShownLayout layout;
      if (line.type != nullptr) line.type->layout(static_cast<std::size_t>(field.width), layout);
      for (std::size_t p = 0; p < layout.count; ++p) {
        const ShownPiece& piece = layout.pieces[p];
        if (piece.length > 0) {
          s.fields.add_body(start + piece.from, piece.length);
        } else {
          s.fields.add_fixed(piece.fixed);
        }
      }
      s.fields.end_item(PrintEnd::new_line);
      s.fields.end_line();
      line.run_end = s.field_lines.size() + 1;  // a run of its own line; runs join below
    }
    s.field_lines.push_back(line);
  }
  for (std::size_t i = s.field_lines.size(); i-- > 1;) {
    if (s.field_lines[i - 1].run_end != 0 && s.field_lines[i].run_end != 0) {
      s.field_lines[i - 1].run_end = s.field_lines[i].run_end;
    }
  }
}

// A field's line as its two items: the name, then its shown value. The name
// goes out before the value is taken: a field whose value cannot be taken
// raises after its name.
void Viewer::print_field_line(Console& c, std::size_t i) {
  const FieldInfo& field = state_.fields[i];
  const RecordScreen::FieldLine& line = screen_.field_lines[i];
  c.print_text(field.name, PrintEnd::stay, line.name_bytes);
  c.print_text(shown_value(line.type, field_value(screen_.record.body, field), screen_.shown),
               PrintEnd::new_line, screen_.body_bytes);
}

void Viewer::page_heading() {
  show_record_heading();
  pager_.page_starts(record_heading_lines);
}

// The heading, then the field lines, a page at a time: a run of template
// lines as long as the run and the counted page allow in one call, every
// other line by itself.
void Viewer::show_record(const RecordData& record) {
  RecordScreen& s = screen_;
  // Seen where it was read: the record stays in the browser's storage until
  // the next record is read.
  s.flag = record.deletion_flag;
  s.flag_bytes = needs_byte_rule(record.deletion_flag) ? TextBytes::unchecked : TextBytes::plain;
  // The shown values are the body's bytes and plain texts of their own (a
  // date's slashes, a logical's points, "memo"): one look at the whole body
  // tells for all of them.
  s.body_bytes = needs_byte_rule(record.body) ? TextBytes::unchecked : TextBytes::plain;
  page_heading();
  for (std::size_t i = 0; i < s.field_lines.size();) {
    // Where the page must make room for the line, it is measured first; a
    // value that cannot be taken raises after the name, so its line is
    // measured as the name alone.
    auto measured_line = [this, i](Console& c) {
      const FieldInfo& field = state_.fields[i];
      if (value_can_be_taken(field)) {
        print_field_line(c, i);
      } else {
        c.print_text(field.name, PrintEnd::stay);
      }
    };
    if (pager_.full_before(measured_line)) {
      pager_.pause();
      page_heading();
    }
    const RecordScreen::FieldLine& line = s.field_lines[i];
    const std::size_t run =
        line.run_end > i ? std::min(line.run_end - i, pager_.counted_room()) : 0;
    if (run > 0) {
      console_.print_lines(s.fields, line.line, run,
                           LineSources{record.body, s.body_bytes, {}, TextBytes::plain});
    } else {
      print_field_line(console_, i);
    }
    const std::size_t printed = run > 0 ? run : 1;
    pager_.count_lines(printed);
    i += printed;
  }
}

// The closing question (or the end of the file) and its answer.
bool Viewer::ask_next() {
  const bool last = at_or_past_last();
  auto closing = [last](Console& c) {
    c.print_text("", PrintEnd::new_line, TextBytes::plain);
    if (last) {
      c.print_text(texts::end_of_file, PrintEnd::new_line, TextBytes::plain);
    } else {
      c.print_text(texts::continue_prompt, PrintEnd::stay, TextBytes::plain);
    }
  };
  if (pager_.full_before(closing, true)) {
    pager_.pause();
    page_heading();
  }
  closing(console_);
  const KeyPress key = wait_for_key(keyboard_);
  if (last) return false;
  if (key.is(texts::yes_key)) {
    step_to_next_record();
  } else if (key.is(texts::go_key)) {
    console_.print_text(texts::go_key, PrintEnd::new_line);
    go_to_record(keyboard_.input_number(Text(texts::record_number_prompt)));
  } else {
    return false;
  }
  return true;
}

void Viewer::browse_records(RecordNumber start) {
  state_.current_record = start;
  state_.whole_record = 0;
  prepare_field_lines();
  while (within_records()) {
    show_record(read_record(current_value()));
    if (!ask_next()) return;
  }
}

}  // namespace dbfpeek

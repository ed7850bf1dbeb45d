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

// Every field's line is a line of the fields' template, made once per
// table: the name, then the pieces of its type's layout for the field's
// width (a memo's text is a changing text, found per record; a type not in
// the table shows nothing). A field whose offset wrapped has the name alone:
// its value raises once the name is out.
void Viewer::prepare_field_lines() {
  RecordScreen& s = screen_;
  s.fields.clear();
  s.field_lines.clear();
  s.memo_fields.clear();
  for (const FieldInfo& field : state_.fields) {
    RecordScreen::FieldLine line;
    s.fields.add_fixed(field.name);
    s.fields.end_item(PrintEnd::stay);
    line.raises = !value_can_be_taken(field);
    if (!line.raises) {
      const FieldType* type = field_type(field.type);
      if (type != nullptr && type->layout == nullptr) {
        s.fields.add_changing(s.memo_fields.size());
        s.memo_fields.push_back(&field);
      } else if (type != nullptr) {
        const auto start = static_cast<std::size_t>(field.offset - 1);
        ShownLayout layout;
        type->layout(static_cast<std::size_t>(field.width), layout);
        for (std::size_t p = 0; p < layout.count; ++p) {
          const ShownPiece& piece = layout.pieces[p];
          if (piece.length > 0) {
            s.fields.add_body(start + piece.from, piece.length);
          } else {
            s.fields.add_fixed(piece.fixed);
          }
        }
      }
      s.fields.end_item(PrintEnd::new_line);
    }
    s.fields.end_line();
    s.field_lines.push_back(line);
  }
  s.memo_texts.resize(s.memo_fields.size());
  // A run of lines printed in one call ends after a line that raises.
  std::size_t run_end = s.field_lines.size();
  for (std::size_t i = s.field_lines.size(); i-- > 0;) {
    if (s.field_lines[i].raises) run_end = i + 1;
    s.field_lines[i].run_end = run_end;
  }
}

void Viewer::page_heading() {
  show_record_heading();
  pager_.page_starts(record_heading_lines);
}

// The heading, then the field lines, a page at a time: as many lines in one
// call as the run and the counted page allow; a page that is measured
// measures and prints one line at a time.
void Viewer::show_record(const RecordData& record) {
  RecordScreen& s = screen_;
  // Seen where it was read: the record stays in the browser's storage until
  // the next record is read.
  s.flag = record.deletion_flag;
  s.flag_bytes = needs_byte_rule(record.deletion_flag) ? TextBytes::unchecked : TextBytes::plain;
  // The shown values are the body's bytes and plain texts of their own (a
  // date's slashes, a logical's points, a memo's text): one look at the
  // whole body tells for all of them.
  s.body_bytes = needs_byte_rule(record.body) ? TextBytes::unchecked : TextBytes::plain;
  for (std::size_t m = 0; m < s.memo_fields.size(); ++m) {
    s.memo_texts[m] = memo_text(field_value(record.body, *s.memo_fields[m]));
  }
  const LineSources sources{record.body, s.body_bytes, s.memo_texts, TextBytes::plain};
  page_heading();
  for (std::size_t i = 0; i < s.field_lines.size();) {
    if (pager_.full_before([&](Console& c) { c.print_lines(s.fields, i, 1, sources); })) {
      pager_.pause();
      page_heading();
    }
    const std::size_t run =
        std::max<std::size_t>(1, std::min(s.field_lines[i].run_end - i, pager_.counted_room()));
    console_.print_lines(s.fields, i, run, sources);
    i += run;
    if (s.field_lines[i - 1].raises) raise_wrapped_field();
    pager_.count_lines(run);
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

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

void add_heading_line(LineTemplate& t, std::string_view total_item) {
  t.add_fixed(texts::record_number);
  t.end_item(PrintEnd::next_zone);
  t.add_changing(RecordScreen::record_number_text);
  t.end_item(PrintEnd::stay);
  t.add_changing(RecordScreen::deletion_flag_text);
  t.end_item(PrintEnd::stay);
  t.add_tab(right_half_column);
  t.add_fixed(texts::record_total);
  t.end_item(PrintEnd::stay);
  t.add_fixed(total_item);
  t.end_item(PrintEnd::new_line);
  t.end_line();
}

// The pieces of the type's layout for the field's width, as pieces of the
// record body from the field's offset on.
void add_value_pieces(LineTemplate& t, const FieldType& type, const FieldInfo& field) {
  const auto start = static_cast<std::size_t>(field.offset - 1);
  ShownLayout layout;
  type.layout(static_cast<std::size_t>(field.width), layout);
  for (std::size_t p = 0; p < layout.count; ++p) {
    const ShownPiece& piece = layout.pieces[p];
    if (piece.length > 0) {
      t.add_body(start + piece.from, piece.length);
    } else {
      t.add_fixed(piece.fixed);
    }
  }
}

// A blank line, then the text.
void add_closing_line(LineTemplate& t, std::string_view text, PrintEnd end) {
  t.add_fixed("");
  t.end_item(PrintEnd::new_line);
  t.add_fixed(text);
  t.end_item(end);
  t.end_line();
}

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

// A record screen is the lines of one template, made once per table:
//
// - line 0, the heading: the record number's item and the deletion flag are
//   its changing texts 0 and 1; "Total " and the count's item (its text and
//   the blank after it) are fixed;
// - a line per field: the name, then the pieces of its type's layout for the
//   field's width (a memo's text is a changing text, found per record; a
//   type not in the table shows nothing); a field whose offset wrapped has
//   the name alone, its value raising once the name is out;
// - the closing question's line, then the end of the file's.
//
// So that the stream route lays out a screen's bytes once and then puts in
// the holes, as many of its lines as follow one another on a page go out in
// one call: on a counted page the heading, the fields and the closing
// question all at once.
void Viewer::prepare_record_lines() {
  RecordScreen& s = screen_;
  LineTemplate& t = s.lines;
  t.clear();
  s.field_lines.clear();
  s.memo_fields.clear();
  NumberText::NumberChars count;
  NumberText::single_text(state_.header.record_count, count);
  count.push(' ');
  s.total_item = count.view();
  add_heading_line(t, s.total_item);
  for (const FieldInfo& field : state_.fields) {
    RecordScreen::FieldLine line;
    t.add_fixed(field.name);
    t.end_item(PrintEnd::stay);
    line.raises = !value_can_be_taken(field);
    if (!line.raises) {
      const FieldType* type = field_type(field.type);
      if (type != nullptr && type->layout == nullptr) {
        t.add_changing(RecordScreen::first_memo_text + s.memo_fields.size());
        s.memo_fields.push_back(&field);
      } else if (type != nullptr) {
        add_value_pieces(t, *type, field);
      }
      t.end_item(PrintEnd::new_line);
    }
    t.end_line();
    s.field_lines.push_back(line);
  }
  add_closing_line(t, texts::continue_prompt, PrintEnd::stay);
  add_closing_line(t, texts::end_of_file, PrintEnd::new_line);
  s.changing.resize(RecordScreen::first_memo_text + s.memo_fields.size());
  // A run of lines printed in one call ends after a line that raises.
  std::size_t run_end = s.field_lines.size() + 1;
  for (std::size_t i = s.field_lines.size(); i-- > 0;) {
    if (s.field_lines[i].raises) run_end = i + 1;
    s.field_lines[i].run_end = run_end;
  }
}

// The screen's parts after the heading, in order: a field's line each, then
// the closing (the question, or the end of the file). Part n is line n + 1
// of the template, but for the end of the file's closing.
std::size_t Viewer::line_of_part(std::size_t part) const {
  const std::size_t fields = screen_.field_lines.size();
  return part < fields || !screen_.last ? part + 1 : fields + 2;
}

// How many parts from `part` on may go out in one call, where a counted page
// has `room` for more lines (0 where the page is measured): no more than
// that, never past a line that raises, nor past the fields when the closing
// is the end of the file's.
std::size_t Viewer::run_from(std::size_t part, std::size_t room) const {
  const std::size_t fields = screen_.field_lines.size();
  const std::size_t end = part < fields ? screen_.field_lines[part].run_end : fields + 1;
  const std::size_t joined = screen_.last ? std::min(end, fields) : end;
  return std::min(joined > part ? joined - part : 1, room);
}

// The run of `count` parts from `part` on has been printed.
void Viewer::after_run(std::size_t part, std::size_t count) {
  const std::size_t last_part = part + count - 1;
  if (count > 0 && last_part < screen_.field_lines.size() &&
      screen_.field_lines[last_part].raises) {
    raise_wrapped_field();
  }
  pager_.count_lines(count);
}

// A new page: the screen cleared, the heading, and on a counted page the
// parts that follow it in the template, from the first on. Returns the parts
// printed.
std::size_t Viewer::page_heading(std::size_t part, const LineSources& sources) {
  console_.clear_screen();
  const std::size_t run = part == 0 ? run_from(0, pager_.counted_room(record_heading_lines)) : 0;
  console_.print_lines(screen_.lines, 0, 1 + run, sources);
  pager_.page_starts(record_heading_lines);
  after_run(0, run);
  return run;
}

// The record's screen, a page at a time, up to its closing.
void Viewer::show_record(const RecordData& record) {
  RecordScreen& s = screen_;
  s.last = at_or_past_last();
  s.changing[RecordScreen::record_number_text] = s.record_item.item(state_.current_record);
  s.changing[RecordScreen::deletion_flag_text] = record.deletion_flag;
  for (std::size_t m = 0; m < s.memo_fields.size(); ++m) {
    s.changing[RecordScreen::first_memo_text + m] =
        memo_text(field_value(record.body, *s.memo_fields[m]));
  }
  // The shown values are the body's bytes and plain texts of their own (a
  // date's slashes, a logical's points, a memo's text): one look at the
  // whole body tells for all of them; of the changing texts only the flag
  // is the table's.
  const LineSources sources{
      record.body, needs_byte_rule(record.body) ? TextBytes::unchecked : TextBytes::plain,
      s.changing, needs_byte_rule(record.deletion_flag) ? TextBytes::unchecked : TextBytes::plain};
  const std::size_t parts = s.field_lines.size() + 1;
  std::size_t part = page_heading(0, sources);
  while (part < parts) {
    const auto print_part = [&](Console& c) {
      c.print_lines(s.lines, line_of_part(part), 1, sources);
    };
    if (pager_.full_before(print_part, part == parts - 1)) {
      pager_.pause();
      part += page_heading(part, sources);
      continue;
    }
    const std::size_t run = std::max<std::size_t>(1, run_from(part, pager_.counted_room()));
    console_.print_lines(s.lines, line_of_part(part), run, sources);
    after_run(part, run);
    part += run;
  }
}

// The answer to the record's closing question.
bool Viewer::ask_next() {
  const KeyPress key = wait_for_key(keyboard_);
  if (screen_.last) return false;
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
  prepare_record_lines();
  while (within_records()) {
    show_record(read_record(current_value()));
    if (!ask_next()) return;
  }
}

}  // namespace dbfpeek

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
  channel_.read_text(1, record_.deletion_flag);
  channel_.read_text(h.record_length, record_.body);
  return record_;
}

// The heading's fixed parts are made once: its texts are plain, "Total " and
// the count's item (its text and the blank after it) do not change from one
// record to the next, and the record number's item counts on from the last
// one's. Its line is a composed one: on the stream route its bytes are laid
// out once for each column it starts from and each size of the record
// number and the flag, and copied from then on.
void Viewer::show_record_heading() {
  Console& c = console_;
  if (total_item_.empty() || count_of_item_ != state_.header.record_count) {
    NumberText::NumberChars item;
    NumberText::single_text(state_.header.record_count, item);
    item.push(' ');
    total_item_ = item.view();
    count_of_item_ = state_.header.record_count;
    const LinePart parts[] = {
        {texts::record_number, PrintEnd::next_zone},
        {{}, PrintEnd::stay, 0, true},  // the record number's item
        {{}, PrintEnd::stay, 0, true},  // the deletion flag
        {{}, PrintEnd::stay, right_half_column},
        {texts::record_total, PrintEnd::stay},
        {total_item_, PrintEnd::new_line},
    };
    heading_line_.set_parts(parts);
  }
  c.clear_screen();
  const std::string_view changing[] = {record_item_.item(state_.current_record), current_flag_};
  c.print_composed(heading_line_, changing, flag_bytes_);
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
  Console& c = console_;
  auto heading = [this] {
    show_record_heading();
    pager_.page_starts(record_heading_lines);
  };
  state_.current_record = start;
  state_.whole_record = 0;
  // Decided once per field: its type's entry, so that no value looks its
  // letter up, and whether its line can be printed in one call, its name
  // plain and its value always there to take (a field whose offset wrapped
  // has its name printed before its value raises); for such a line, its
  // name and where its value stands. Where such a line's shown value has a
  // layout of its width and the line fits the screen's width, the line is
  // also made once as a filled line, its value's pieces from the body, and
  // the fields that follow one another so make a run printed in one copy.
  field_lines_.clear();
  filled_lines_.clear();
  const auto screen_width = static_cast<std::size_t>(c.screen().width());
  for (const FieldInfo& field : state_.fields) {
    FieldLine line;
    line.type = field_type(field.type);
    line.whole_line = !needs_byte_rule(field.name) && value_can_be_taken(field);
    if (line.whole_line) {
      line.name = field.name;
      line.start = static_cast<std::size_t>(field.offset - 1);
      line.width = static_cast<std::size_t>(field.width);
    }
    ShownLayout layout;
    if (line.whole_line && line.type != nullptr && line.type->layout != nullptr) {
      line.type->layout(line.width, layout);
    }
    std::size_t length = line.name.size();
    for (std::size_t p = 0; p < layout.count; ++p) {
      const ShownPiece& piece = layout.pieces[p];
      length += piece.length > 0 ? piece.length : piece.fixed.size();
    }
    if (layout.count > 0 && length <= screen_width) {
      line.filled = filled_lines_.size();
      filled_lines_.add_fixed(line.name);
      for (std::size_t p = 0; p < layout.count; ++p) {
        const ShownPiece& piece = layout.pieces[p];
        if (piece.length > 0) {
          filled_lines_.add_piece(line.start + piece.from, piece.length);
        } else {
          filled_lines_.add_fixed(piece.fixed);
        }
      }
      filled_lines_.end_line();
      line.run_end = field_lines_.size() + 1;  // a run of its own line; runs join below
    }
    field_lines_.push_back(line);
  }
  for (std::size_t i = field_lines_.size(); i-- > 1;) {
    if (field_lines_[i - 1].run_end != 0 && field_lines_[i].run_end != 0) {
      field_lines_[i - 1].run_end = field_lines_[i].run_end;
    }
  }
  while (within_records()) {
    const RecordData& record = read_record(current_value());
    // Seen where it was read: the record stays in the browser's storage
    // until the next record is read.
    current_flag_ = record.deletion_flag;
    flag_bytes_ = needs_byte_rule(record.deletion_flag) ? TextBytes::unchecked : TextBytes::plain;
    heading();
    // The shown values are the body's bytes and plain texts of their own (a
    // date's slashes, a logical's points, "memo"): one look at the whole body
    // tells for all of them.
    const TextBytes value_bytes =
        needs_byte_rule(record.body) ? TextBytes::unchecked : TextBytes::plain;
    for (std::size_t i = 0; i < field_lines_.size();) {
      const FieldLine& line = field_lines_[i];
      // The name goes out before the value is taken: a field whose value
      // cannot be taken raises after its name.
      auto field_line = [this, i, &line, &record, value_bytes](Console& c) {
        if (line.whole_line) {
          c.print_line(line.name, TextBytes::plain,
                       shown_value(line.type, line.value_in(record.body), shown_), value_bytes);
        } else {
          const FieldInfo& field = state_.fields[i];
          c.print_text(field.name, PrintEnd::stay);
          c.print_text(shown_value(line.type, field_value(record.body, field), shown_),
                       PrintEnd::new_line, value_bytes);
        }
      };
      // Where the page must make room for the line, it is measured first; a
      // value that cannot be taken raises after the name, so its line is
      // measured as the name alone.
      auto measured_line = [this, i, &field_line](Console& c) {
        const FieldInfo& field = state_.fields[i];
        if (value_can_be_taken(field)) {
          field_line(c);
        } else {
          c.print_text(field.name, PrintEnd::stay);
        }
      };
      if (pager_.full_before(measured_line)) {
        pager_.pause();
        heading();
      }
      // A run of filled lines as long as the run and the counted page allow,
      // in one copy; where it cannot be (the screen route, a value byte with
      // a rule, a short body), the line by itself.
      if (line.run_end > i) {
        const std::size_t run = std::min(line.run_end - i, pager_.counted_room());
        if (run > 0 && c.print_filled(filled_lines_, line.filled, run, record.body, value_bytes)) {
          i += run;
          pager_.count_lines(run);
          continue;
        }
      }
      field_line(c);
      pager_.count_lines();
      ++i;
    }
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
      heading();
    }
    closing(c);
    if (last) {
      wait_for_key(keyboard_);
      return;
    }
    const KeyPress key = wait_for_key(keyboard_);
    if (key.is(texts::yes_key)) {
      step_to_next_record();
    } else if (key.is(texts::go_key)) {
      c.print_text(texts::go_key, PrintEnd::new_line);
      go_to_record(keyboard_.input_number(Text(texts::record_number_prompt)));
    } else {
      return;
    }
  }
}

}  // namespace dbfpeek

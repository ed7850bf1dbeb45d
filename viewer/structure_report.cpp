// The structure report: the header summary, the paged field list, the total
// and the question whether to list the records.
#include "services/console/console.h"
#include "services/files/texts.h"
#include "services/keyboard/keyboard_input.h"
#include "services/text/number_text.h"
#include "viewer/field_types.h"
#include "viewer/page_layout.h"
#include "viewer/viewer.h"

namespace dbfpeek {

namespace {

// A value of the header summary, printed as its type prints.
void print_fact(Console& c, RecordNumber value) {
  c.print_single(value, PrintEnd::stay);
}
void print_fact(Console& c, int16_t value) {
  c.print_int(value, PrintEnd::stay);
}
void print_fact(Console& c, const Text& value) {
  c.print_text(value, PrintEnd::stay);
}

}  // namespace

// Polls before it waits, so a key already pressed is taken without blocking; an empty poll only
// leads to another wait, so the caller gets a real key.
KeyPress wait_for_key(KeyboardInput& keyboard) {
  for (;;) {
    const KeyPress key = keyboard.poll_key();
    if (!key.empty()) return key;
    keyboard.wait_for_input();
  }
}

// The padding comes from the measured length of the number's text, so 7 and 120 at width 5 both
// take five characters and the columns line up.
Text right_align(int n, int width) {
  using namespace TextOps;
  const Text digits = NumberText::int_text(static_cast<int16_t>(n));
  return concat(blanks(width - text_length(digits)), digits);
}

// Each line is a function of the console it prints on: on a small print area the pager runs it on
// a scratch console to measure it, then it runs again on the real one. Such a function must only
// print, and only to its own parameter.
bool Viewer::show_structure() {
  using namespace TextOps;
  const DbfHeader& h = state_.header;
  Console& c = console_;
  auto new_page = [this, &c] {
    // The pause has to come before the clearing, or the full page would vanish unread; page_starts
    // comes last because it takes the page to begin at the cursor.
    pager_.pause();
    c.clear_screen();
    pager_.page_starts();
  };
  // A line of the heading, printed by print(console), on the page.
  auto heading_line = [this, &c, &new_page](const auto& print) {
    if (pager_.full_before_heading(print)) new_page();
    print(c);
  };

  c.clear_screen();
  pager_.page_starts();
  heading_line([this, &h](Console& c) {
    c.print_text(state_.file_name, PrintEnd::stay);
    c.tab_to(right_half_column);
    c.print_text(texts::dbf_version, PrintEnd::stay);
    c.print_int(h.version, PrintEnd::new_line);
  });
  heading_line([](Console& c) { c.print_text("", PrintEnd::new_line); });

  // The summary, two facts to a line: a label and its value, and from column
  // 40 another label and its value.
  auto facts = [&heading_line](std::string_view label, const auto& value,
                               std::string_view right_label, const Text& right_value) {
    heading_line([&](Console& c) {
      c.print_text(label, PrintEnd::stay);
      print_fact(c, value);
      c.tab_to(right_half_column);
      c.print_text(right_label, PrintEnd::stay);
      c.print_text(right_value, PrintEnd::new_line);
    });
  };
  facts(texts::total_records, h.record_count, texts::memo_flag, h.memo);
  facts(texts::record_size, h.record_length, texts::production_mdx, h.production_mdx);
  facts(texts::fields_per_record, h.field_count, texts::encryption, h.encryption);
  facts(texts::last_update, h.last_update, texts::is_marked, h.marked);

  heading_line([](Console& c) { c.print_text("", PrintEnd::new_line); });
  heading_line([](Console& c) { c.print_text(texts::field_heading, PrintEnd::new_line); });
  // File name, blank, four fact lines, blank and column heading make 8. A counted page is full at
  // 22, so the first holds 14 fields and later ones, which repeat no heading, hold 22.
  pager_.count_lines(report_heading_lines);

  for (int i = 1; i <= h.field_count; ++i) {
    const FieldInfo& f = state_.fields[static_cast<size_t>(i - 1)];
    auto field_line = [i, &f](Console& c) {
      c.print_text(right_align(i, 5), PrintEnd::stay);
      c.print_text(concat(blanks(2), f.name), PrintEnd::stay);
      c.print_text(concat(" ", type_name(f.type)), PrintEnd::stay);
      c.print_text(right_align(f.width, 6), PrintEnd::stay);
      if (shows_decimals(f.type)) {
        c.print_text(right_align(f.decimals, 7), PrintEnd::stay);
      } else {
        // As wide as the decimals column, so the index column stays in place for types without
        // decimals.
        c.print_text(blanks(7), PrintEnd::stay);
      }
      c.print_text(concat(blanks(8),
                          Text(first_code(f.index_flag) > 0 ? texts::indexed : texts::not_indexed)),
                   PrintEnd::new_line);
    };
    pager_.line(field_line, new_page);
  }

  auto closing = [&h](Console& c) {
    c.print_text(concat(blanks(18), Text(texts::total_line)), PrintEnd::stay);
    // The total is the header's record length, not a sum of the widths listed above.
    c.print_text(right_align(h.record_length, 6), PrintEnd::new_line);
    c.print_text("", PrintEnd::new_line);
    c.print_text(texts::list_records_prompt, PrintEnd::stay);
  };
  // With 13 fields the count is 21, and the closing's three lines just fill the 24; with 14 it is
  // 22, so the page pauses first.
  if (pager_.full_before(closing, true)) new_page();
  closing(c);
  return wait_for_key(keyboard_).is(texts::yes_key);
}

}  // namespace dbfpeek

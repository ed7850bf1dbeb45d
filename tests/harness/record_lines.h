// The lines of a record screen built as a LineTemplate, for the tests of the
// stream route: the heading and field lines of the kinds a table has. The
// fixed texts are kept as views: they must outlive the template's use.
#pragma once

#include <cstddef>
#include <string_view>

#include "services/console/line_template.h"

namespace dbfpeek::testing {

// "Record Number", the next zone, the record number's item (changing text
// 0) and the flag (1), a tab to column 40, "Total " and the count's item.
inline void add_heading_line(LineTemplate& t, std::string_view total) {
  t.add_fixed("Record Number");
  t.end_item(PrintEnd::next_zone);
  t.add_changing(0);
  t.end_item(PrintEnd::stay);
  t.add_changing(1);
  t.end_item(PrintEnd::stay);
  t.add_tab(40);
  t.add_fixed("Total ");
  t.end_item(PrintEnd::stay);
  t.add_fixed(total);
  t.end_item(PrintEnd::new_line);
  t.end_line();
}

// A name, then a date stored as YYYYMMDD in the body from `from` on, shown
// as MM/DD/YY.
inline void add_date_line(LineTemplate& t, std::string_view name, std::size_t from) {
  t.add_fixed(name);
  t.end_item(PrintEnd::stay);
  t.add_body(from + 4, 2);
  t.add_fixed("/");
  t.add_body(from + 6, 2);
  t.add_fixed("/");
  t.add_body(from + 2, 2);
  t.end_item(PrintEnd::new_line);
  t.end_line();
}

// A name, then the logical at `at` between points.
inline void add_logical_line(LineTemplate& t, std::string_view name, std::size_t at) {
  t.add_fixed(name);
  t.end_item(PrintEnd::stay);
  t.add_fixed(".");
  t.add_body(at, 1);
  t.add_fixed(".");
  t.end_item(PrintEnd::new_line);
  t.end_line();
}

// A name, then `length` bytes of the body from `from` on.
inline void add_bytes_line(LineTemplate& t, std::string_view name, std::size_t from,
                           std::size_t length) {
  t.add_fixed(name);
  t.end_item(PrintEnd::stay);
  t.add_body(from, length);
  t.end_item(PrintEnd::new_line);
  t.end_line();
}

}  // namespace dbfpeek::testing

// Where the console's output goes, chosen once when the console is made: the
// screen (the cursor rules) or standard output as a stream (StreamWriter).
#pragma once

#include <cstddef>
#include <string_view>

#include "services/console/line_template.h"
#include "services/console/print_item.h"

namespace dbfpeek {

class ConsoleRoute {
 public:
  virtual ~ConsoleRoute() = default;
  // One item: the fit test, its bytes, its end.
  virtual void print(std::string_view text, PrintEnd end, TextBytes bytes) = 0;
  // Lines first to first + count - 1 of a template, its holes from `sources`.
  virtual void print_lines(LineTemplate& lines, std::size_t first, std::size_t count,
                           const LineSources& sources) = 0;
  virtual void tab_to(int column) = 0;
  virtual void write_text(std::string_view text) = 0;
  virtual void end_line() = 0;
  // The column the fit test, next_zone and tab_to look at.
  virtual int column() const = 0;
  virtual void flush() = 0;
};

}  // namespace dbfpeek

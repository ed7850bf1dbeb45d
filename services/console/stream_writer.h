// The stream route: printed items written to standard output as bytes, by
// the stream column and the width of the start, with no right edge and no
// control byte acted on. Every item, tab, line end and template line goes
// straight into the output block by one rule each.
#pragma once

#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_face.h"
#include "platform/output_stream.h"
#include "platform/table_text.h"
#include "services/console/console_route.h"
#include "services/console/line_template.h"
#include "services/console/print_item.h"

namespace dbfpeek {

class StreamWriter final : public ConsoleRoute {
 public:
  // `text`: how the table's text is written, which the console selects; a
  // stream that shows glyphs (a terminal) writes a decoded item by its faces.
  StreamWriter(platform::OutputStream& out, int width, platform::TextDecoder& text);

  void print(std::string_view text, PrintEnd end, TextBytes bytes) override;
  void print_lines(LineTemplate& lines, std::size_t first, std::size_t count,
                   const LineSources& sources) override;
  void tab_to(int column) override;
  void write_text(std::string_view text) override;
  void end_line() override { put({}, PrintEnd::new_line); }
  int column() const override { return column_; }
  void flush() override { out_.flush(); }

 private:
  static constexpr std::size_t staging_reserve = 4096;
  // The bytes written for a line end, on the stream and into a layout.
  static constexpr std::string_view line_end_bytes = "\r\n";

  bool ends_line_before(std::size_t length) const { return fit_ends_line(length, column_, width_); }
  // A plain item: the fit test's line end, the text, the blanks or the line
  // end of its end, as one piece of bytes. Returns where in that piece the
  // text stands.
  std::size_t put(std::string_view text, PrintEnd end) {
    const bool end_first = ends_line_before(text.size());
    const int after = (end_first ? 1 : column_) + static_cast<int>(text.size());
    int blanks = 0;
    bool end_after = end == PrintEnd::new_line;
    if (end == PrintEnd::next_zone) {
      blanks = zone_blanks(after, width_);
      end_after = blanks < 0;
      if (end_after) blanks = 0;
    }
    const std::size_t before = end_first ? line_end_bytes.size() : 0;
    char* at = open(before + text.size() + static_cast<std::size_t>(blanks) +
                    (end_after ? line_end_bytes.size() : 0));
    if (end_first) at = put_line_end(at);
    // (An empty text may have no bytes to point at.)
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    at += text.size();
    if (blanks > 0) std::memset(at, ' ', static_cast<std::size_t>(blanks));
    if (end_after) put_line_end(at + blanks);
    column_ = end_after ? 1 : after + blanks;
    close();
    return before;
  }
  // Room for the next n bytes: in the layout being made, in the output
  // block, or (a block without room, a terminal) in storage written out by
  // close().
  char* open(std::size_t n) {
    char* at = target_ == nullptr ? out_.claim(n) : nullptr;
    return at != nullptr ? at : open_elsewhere(n);
  }
  void close() {
    if (target_ == nullptr && !staged_) {
      out_.claimed();
    } else {
      close_elsewhere();
    }
  }
  char* open_elsewhere(std::size_t n);
  void close_elsewhere();
  static char* put_line_end(char* at) {
    std::memcpy(at, line_end_bytes.data(), line_end_bytes.size());
    return at + line_end_bytes.size();
  }
  void write_byte(uint8_t byte);
  // A decoded item on a stream that shows glyphs.
  void print_decoded(std::string_view text, PrintEnd end, TextBytes bytes);
  void lay_out_run(std::string_view run);
  // Whether `layout` serves lines from `first` on from the column of now
  // with these changing texts.
  bool layout_fits(const LineTemplate::Layout& layout, const LineTemplate& lines, std::size_t first,
                   std::span<const std::string_view> changing) const {
    if (layout.width != width_ || layout.first_line > first ||
        layout.line_columns[first - layout.first_line] != column_) {
      return false;
    }
    for (std::size_t n = 0; n < lines.changing_count(); ++n) {
      if (layout.sizes[n] != changing[n].size()) return false;
    }
    return true;
  }
  LineTemplate::Layout& layout_for(LineTemplate& lines, std::size_t first,
                                   std::span<const std::string_view> changing);
  void make_layout(LineTemplate& lines, std::size_t first,
                   std::span<const std::string_view> changing, LineTemplate::Layout& layout);

  platform::OutputStream& out_;
  const int width_;
  int column_ = 1;
  platform::TextDecoder& text_;
  std::string* target_ = nullptr;  // the layout being made, if any
  bool staged_ = false;
  std::string staging_;
  Text scratch_;      // an item's text put together from its pieces
  Text placeholder_;  // an item's text in a layout being made
  std::u32string characters_;
  std::vector<platform::CellFace> faces_;
  platform::Clusters clusters_;
};

}  // namespace dbfpeek

// A line of items whose layout is made once and then copied: on the stream
// route the bytes of a line of plain texts (their fit tests, print zones and
// tabs) depend only on the column the line starts from and the texts' sizes,
// never on their bytes. A composed line holds its parts; some of them change
// from one printing to the next (a record number), the others are the same
// texts every time. Console::print_composed lays the line out the first time
// it starts from a column with changing texts of those sizes, keeps the bytes
// with the places of the changing texts, and from then on copies them and
// puts each changing text in its place.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace dbfpeek {

enum class PrintEnd { stay, next_zone, new_line };

// One item of a composed line: print_text(text, end), or tab_to(tab_column)
// where tab_column is not 0. A `changing` part's text is given each time the
// line is printed; any other part's text is kept by the line (as a view: it
// must outlive the line's use).
struct LinePart {
  std::string_view text;
  PrintEnd end = PrintEnd::stay;
  int tab_column = 0;
  bool changing = false;
};

class ComposedLine {
 public:
  static constexpr std::size_t max_parts = 8;
  static constexpr std::size_t reserved_bytes = 512;

  // The parts of the line, in order; every layout made before is forgotten.
  template <std::size_t N>
  void set_parts(const LinePart (&parts)[N]) {
    static_assert(N <= max_parts);
    count_ = 0;
    changing_count_ = 0;
    for (const LinePart& part : parts) {
      parts_[count_++] = part;
      if (part.changing) ++changing_count_;
    }
    // Room made now for the bytes of a line of a few screen widths, so that
    // a layout made later (another start, a record number one digit longer)
    // takes no new storage.
    for (Layout& layout : layouts_) {
      layout.start_column = 0;
      layout.bytes.reserve(reserved_bytes);
    }
  }
  bool empty() const { return count_ == 0; }

 private:
  friend class Console;
  struct Layout {
    int start_column = 0;  // 0: none made
    int width = 0;         // the line's width it was made for
    // Of each changing part: its text's size, and where it stands in `bytes`.
    std::array<std::size_t, max_parts> sizes{};
    std::array<std::size_t, max_parts> places{};
    std::string bytes;
    int end_column = 1;
  };
  std::array<LinePart, max_parts> parts_{};
  std::size_t count_ = 0;
  std::size_t changing_count_ = 0;
  // A few starts are seen over and over (after each question, after a
  // pause): a layout for each, the oldest made again when another comes.
  std::array<Layout, 4> layouts_;
  std::size_t next_ = 0;  // the one made next
  std::size_t last_ = 0;  // the one used last
};

}  // namespace dbfpeek

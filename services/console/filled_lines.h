// Lines made once whose bytes are fixed but for pieces taken from a source
// text each time they are printed: a record screen's field lines, a name and
// then the value's bytes from the record, with a date's slashes or a
// logical's points between them. Console::print_filled prints a run of them
// in one copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dbfpeek {

class FilledLines {
 public:
  FilledLines() { clear(); }

  // A line is its fixed bytes and its pieces in the order they stand, then
  // end_line.
  void add_fixed(std::string_view bytes) {
    bytes_ += bytes;
    line_length_ += bytes.size();
  }
  // `length` bytes of the source from `from` (0-based).
  void add_piece(std::size_t from, std::size_t length) {
    if (length == 0) return;
    pieces_.push_back(Piece{static_cast<uint32_t>(from), static_cast<uint32_t>(length),
                            static_cast<uint32_t>(bytes_.size())});
    bytes_.append(length, ' ');
    line_length_ += length;
    if (from + length > source_needed_) source_needed_ = from + length;
  }
  // Ends the line with the stream route's line end: the stream route is the
  // one that prints these lines as they are made.
  void end_line() {
    bytes_ += "\r\n";
    if (line_length_ > widest_) widest_ = line_length_;
    line_length_ = 0;
    lines_.push_back(
        Line{static_cast<uint32_t>(bytes_.size()), static_cast<uint32_t>(pieces_.size())});
  }
  void clear() {
    bytes_.clear();
    pieces_.clear();
    lines_.assign(1, Line{0, 0});
    widest_ = 0;
    line_length_ = 0;
    source_needed_ = 0;
  }

  std::size_t size() const { return lines_.size() - 1; }
  // The longest line's columns, its line end left out.
  std::size_t widest() const { return widest_; }
  // The bytes a source must hold for every piece to stand in it.
  std::size_t source_needed() const { return source_needed_; }

 private:
  friend class Console;
  struct Piece {
    uint32_t from;  // in the source
    uint32_t length;
    uint32_t at;  // in bytes_
  };
  // Where a line ends: the lines' bytes and pieces before it, so that line i
  // is bytes_ [lines_[i].bytes, lines_[i + 1].bytes) and its pieces likewise.
  struct Line {
    uint32_t bytes;
    uint32_t pieces;
  };
  std::string bytes_;  // every line's fixed bytes, room for its pieces, its line end
  std::vector<Piece> pieces_;
  std::vector<Line> lines_;  // one more than the lines: the start of each, and the end
  std::size_t widest_ = 0;
  std::size_t line_length_ = 0;
  std::size_t source_needed_ = 0;
};

}  // namespace dbfpeek

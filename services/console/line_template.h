// Lines of printed items made once whose texts are fixed but for holes,
// each filled from a source named in the hole each time the lines are
// printed: the record body (a field's value bytes) or the n-th changing
// text (the record number, the deletion flag, a memo's text). The record
// screen's field lines and its heading are such lines. The stream route lays a template out once
// per start column, width and size of the changing texts, and from then on
// copies the bytes and puts the holes' bytes in their places; every other
// case prints the items one by one (print_items).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/console/print_item.h"

namespace dbfpeek {

// What the holes of a template are filled from when it is printed, and
// whether those texts have been found plain.
struct LineSources {
  std::string_view body;
  TextBytes body_bytes = TextBytes::plain;
  std::span<const std::string_view> changing;
  TextBytes changing_bytes = TextBytes::plain;
};

class LineTemplate {
 public:
  enum class Source : uint8_t { fixed, body, changing };
  // A piece of an item's text: a fixed text (kept as a view: it must outlive
  // the template's use), `length` bytes of the body from `from` (0-based; as
  // many as the body holds), or changing text number `from`.
  struct Piece {
    Source source;
    std::string_view fixed;
    uint32_t from;
    uint32_t length;
  };
  // print_text of the pieces before `pieces_end` as one text with `end`, or
  // tab_to(tab_column) where tab_column is not 0.
  struct Item {
    uint32_t pieces_end;
    PrintEnd end;
    int tab_column;
    bool fixed_plain;  // its fixed pieces hold no byte with a rule of its own
  };

  // A layout of the lines from `first_line` on, from `start_column` on a
  // line of `width` columns with changing texts of `sizes`: their bytes one
  // after another, where each line starts, and where each hole goes.
  struct Layout {
    struct Hole {
      Source source;
      uint32_t from;
      uint32_t length;
      uint32_t at;  // in bytes
    };
    int width = 0;  // 0: none made
    std::size_t first_line = 0;
    std::vector<std::size_t> sizes;  // one per changing text
    std::string bytes;
    // One entry per line from first_line, and one after the last: where its
    // bytes and its holes start, and the column it starts from.
    std::vector<uint32_t> line_bytes;
    std::vector<uint32_t> line_holes;
    std::vector<int> line_columns;
    std::vector<Hole> holes;
  };

  LineTemplate() { clear(); }

  // The pieces of the item being made, in order.
  void add_fixed(std::string_view text) {
    pieces_.push_back(Piece{Source::fixed, text, 0, 0});
    for (const char c : text) item_plain_ = item_plain_ && !byte_has_rule[static_cast<uint8_t>(c)];
    fixed_plain_ = fixed_plain_ && item_plain_;
  }
  void add_body(std::size_t from, std::size_t length) {
    if (length == 0) return;
    pieces_.push_back(
        Piece{Source::body, {}, static_cast<uint32_t>(from), static_cast<uint32_t>(length)});
    if (from + length > body_needed_) body_needed_ = from + length;
  }
  void add_changing(std::size_t n) {
    pieces_.push_back(Piece{Source::changing, {}, static_cast<uint32_t>(n), 0});
    if (n + 1 > changing_count_) changing_count_ = n + 1;
  }
  // The item made of the pieces since the last item.
  void end_item(PrintEnd end) {
    items_.push_back(Item{static_cast<uint32_t>(pieces_.size()), end, 0, item_plain_});
    item_plain_ = true;
  }
  void add_tab(int column) {
    items_.push_back(Item{static_cast<uint32_t>(pieces_.size()), PrintEnd::stay, column, true});
  }
  void end_line() { line_items_.push_back(static_cast<uint32_t>(items_.size())); }
  // No lines, and no layouts.
  void clear() {
    pieces_.clear();
    items_.clear();
    line_items_.assign(1, 0);
    body_needed_ = 0;
    changing_count_ = 0;
    item_plain_ = true;
    fixed_plain_ = true;
    for (Layout& layout : layouts_) layout.width = 0;
  }

  std::size_t size() const { return line_items_.size() - 1; }
  // The bytes a body must hold for every body piece to stand in it.
  std::size_t body_needed() const { return body_needed_; }
  std::size_t changing_count() const { return changing_count_; }
  // Whether every fixed piece is plain (no byte with a rule of its own).
  bool fixed_plain() const { return fixed_plain_; }
  std::span<const Item> items() const { return items_; }
  // The items of line i: from line_items()[i] to line_items()[i + 1].
  std::span<const uint32_t> line_items() const { return line_items_; }
  // The pieces of item k: from the end of item k - 1's (0 for the first).
  std::span<const Piece> pieces() const { return pieces_; }
  uint32_t pieces_start(std::size_t item) const {
    return item == 0 ? 0 : items_[item - 1].pieces_end;
  }

  // Lines first to first + count - 1, one item after another through
  // out.print(text, end, bytes) and out.tab_to(column): the way of every
  // printing that no layout serves. An item of one piece is its source's
  // text; one of more is put together in `scratch`.
  template <typename Out>
  void print_items(Out& out, std::size_t first, std::size_t count, const LineSources& sources,
                   Text& scratch) const {
    for (uint32_t k = line_items_[first]; k < line_items_[first + count]; ++k) {
      const Item& item = items_[k];
      if (item.tab_column != 0) {
        out.tab_to(item.tab_column);
        continue;
      }
      bool plain = item.fixed_plain;
      const uint32_t from = pieces_start(k);
      std::string_view text;
      if (item.pieces_end - from == 1) {
        text = piece_text(pieces_[from], sources, plain);
      } else {
        scratch.clear();
        for (uint32_t p = from; p < item.pieces_end; ++p) {
          scratch += piece_text(pieces_[p], sources, plain);
        }
        text = scratch;
      }
      out.print(text, item.end, plain ? TextBytes::plain : TextBytes::unchecked);
    }
  }

  // The layout made last, to be looked at first.
  Layout& last_layout() { return layouts_[last_]; }
  // A layout for which `fits` holds, made last or before; null for none.
  template <typename Fits>
  Layout* find_layout(Fits&& fits) {
    for (std::size_t k = 0; k < layouts_.size(); ++k) {
      if (layouts_[k].width != 0 && fits(layouts_[k])) {
        last_ = k;
        return &layouts_[k];
      }
    }
    return nullptr;
  }
  // Room in every layout for `bytes` bytes, `lines` lines and `holes` holes.
  void reserve_layouts(std::size_t bytes, std::size_t lines, std::size_t holes) {
    for (Layout& layout : layouts_) {
      layout.bytes.reserve(bytes);
      layout.line_bytes.reserve(lines);
      layout.line_holes.reserve(lines);
      layout.line_columns.reserve(lines);
      layout.holes.reserve(holes);
      layout.sizes.reserve(changing_count_);
    }
  }
  // The storage of the next layout to be made: the oldest goes.
  Layout& new_layout() {
    last_ = next_;
    next_ = (next_ + 1) % layouts_.size();
    return layouts_[last_];
  }

 private:
  static std::string_view piece_text(const Piece& piece, const LineSources& sources, bool& plain) {
    switch (piece.source) {
      case Source::fixed:
        return piece.fixed;
      case Source::body:
        plain = plain && sources.body_bytes == TextBytes::plain;
        return piece.from < sources.body.size() ? sources.body.substr(piece.from, piece.length)
                                                : std::string_view();
      case Source::changing:
        plain = plain && sources.changing_bytes == TextBytes::plain;
        return piece.from < sources.changing.size() ? sources.changing[piece.from]
                                                    : std::string_view();
    }
    return {};
  }

  std::vector<Piece> pieces_;
  std::vector<Item> items_;
  std::vector<uint32_t> line_items_;  // one more than the lines
  std::size_t body_needed_ = 0;
  std::size_t changing_count_ = 0;
  bool item_plain_ = true;
  bool fixed_plain_ = true;
  // A few starts are seen over and over (after each question, after a
  // pause): a layout for each, the oldest made again when another comes.
  std::array<Layout, 4> layouts_;
  std::size_t next_ = 0;
  std::size_t last_ = 0;
};

}  // namespace dbfpeek

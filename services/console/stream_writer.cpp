// The stream route's byte rules: the fit test, the print zones, tab_to and
// the line end by the stream column, each written once, into the block.
#include "services/console/stream_writer.h"

#include <algorithm>
#include <cstring>

#include "platform/key_codes.h"
#include "services/console/character_cells.h"
#include "services/console/screen.h"

namespace dbfpeek {

namespace control = platform::control;

StreamWriter::StreamWriter(platform::OutputStream& out, int width, platform::TextDecoder& text)
    : out_(out), width_(width), text_(text) {
  // Room for what a block's end leaves to be staged (a record screen's run
  // of lines), taken now so that no record screen takes storage.
  staging_.reserve(staging_reserve);
}

char* StreamWriter::open_elsewhere(std::size_t n) {
  if (target_ != nullptr) {
    const std::size_t at = target_->size();
    target_->resize(at + n);
    return target_->data() + at;
  }
  staging_.resize(n);
  staged_ = true;
  return staging_.data();
}

void StreamWriter::close_elsewhere() {
  if (target_ != nullptr) return;
  staged_ = false;
  out_.write(staging_);
}

void StreamWriter::tab_to(int column) {
  const int target = tab_target(column, width_);
  const bool behind = column_ > target;
  const auto blanks = static_cast<std::size_t>(behind ? target - 1 : target - column_);
  char* at = open(blanks + (behind ? line_end_bytes.size() : 0));
  if (behind) at = put_line_end(at);
  std::memset(at, ' ', blanks);
  column_ = target;
  close();
}

void StreamWriter::write_byte(uint8_t byte) {
  switch (byte) {
    case control::nul:  // NUL: nothing
      return;
    case control::line_feed:        // LF
    case control::carriage_return:  // CR
      end_line();
      return;
    case control::ctrl_k:  // VT
    case control::ctrl_l:  // FF
      out_.write_byte(static_cast<char>(byte));
      column_ = 1;
      return;
    case control::tab:  // HT
      // The output has no right edge: its tab stops never end.
      out_.write_byte(static_cast<char>(control::tab));
      column_ += tab_stop_width - (column_ - 1) % tab_stop_width;
      return;
    default:
      out_.write_byte(static_cast<char>(byte));
      ++column_;
      return;
  }
}

// Runs of bytes without a rule go out at once; each byte with one is then
// written by it.
void StreamWriter::write_text(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = plain_run(text, stream_treats_specially);
    if (n > 0) {
      out_.write(text.substr(0, n));
      column_ += static_cast<int>(n);
    }
    if (n == text.size()) return;
    write_byte(static_cast<uint8_t>(text[n]));
    text.remove_prefix(n + 1);
  }
}

void StreamWriter::print(std::string_view text, PrintEnd end, TextBytes bytes) {
  if (out_.shows_glyphs() && text_.decode_item(text, characters_)) {
    print_decoded(text, end, bytes);
  } else if (bytes == TextBytes::plain) {
    put(text, end);
  } else {
    if (ends_line_before(text.size())) end_line();
    write_text(text);
    put({}, end);
  }
}

// On a stream the bytes with an action of their own split a decoded text:
// those it writes by a rule, and the bell, which a terminal sounds.
void StreamWriter::print_decoded(std::string_view text, PrintEnd end, TextBytes bytes) {
  if (ends_line_before(text.size())) end_line();
  write_character_runs(
      text, bytes == TextBytes::plain, text_, characters_,
      [](uint8_t b) { return stream_treats_specially(b) || b == control::bel; },
      [this](std::string_view run) { lay_out_run(run); }, [this](uint8_t b) { write_byte(b); });
  put({}, end);
}

// The run's characters (characters_) in the cells of its bytes, written by
// their faces, with no right edge.
void StreamWriter::lay_out_run(std::string_view run) {
  clusters_.clear();
  lay_out_characters(characters_, run.size(), column_, 0, faces_, clusters_, Screen::max_clusters);
  out_.write_faces(run, faces_.data(), clusters_);
  column_ += static_cast<int>(run.size());
}

// The lines' bytes from the layout for this column, width and these sizes,
// their holes filled; the items one by one where a layout cannot serve (a
// fixed text or a source with a rule byte, a body short of the holes, a
// terminal that shows decoded text by its faces).
void StreamWriter::print_lines(LineTemplate& lines, std::size_t first, std::size_t count,
                               const LineSources& sources) {
  if (count == 0) return;
  if (out_.shows_glyphs() || !lines.fixed_plain() || sources.body_bytes != TextBytes::plain ||
      sources.changing_bytes != TextBytes::plain || sources.body.size() < lines.body_needed() ||
      sources.changing.size() < lines.changing_count()) {
    lines.print_items(*this, first, count, sources, scratch_);
    return;
  }
  LineTemplate::Layout* found = &lines.last_layout();
  if (!layout_fits(*found, lines, first, sources.changing)) {
    found = &layout_for(lines, first, sources.changing);
  }
  const LineTemplate::Layout& layout = *found;
  const std::size_t from = first - layout.first_line;
  const std::size_t to = from + count;
  const uint32_t start = layout.line_bytes[from];
  char* const at = open(layout.line_bytes[to] - start);
  std::memcpy(at, layout.bytes.data() + start, layout.line_bytes[to] - start);
  for (uint32_t h = layout.line_holes[from]; h < layout.line_holes[to]; ++h) {
    const LineTemplate::Layout::Hole& hole = layout.holes[h];
    if (hole.source == LineTemplate::Source::body) {
      std::memcpy(at + (hole.at - start), sources.body.data() + hole.from, hole.length);
    } else if (hole.length > 0) {
      std::memcpy(at + (hole.at - start), sources.changing[hole.from].data(), hole.length);
    }
  }
  column_ = layout.line_columns[to];
  close();
}

LineTemplate::Layout& StreamWriter::layout_for(LineTemplate& lines, std::size_t first,
                                               std::span<const std::string_view> changing) {
  const auto fits = [&](const LineTemplate::Layout& layout) {
    return layout_fits(layout, lines, first, changing);
  };
  if (LineTemplate::Layout* found = lines.find_layout(fits)) return *found;
  LineTemplate::Layout& layout = lines.new_layout();
  make_layout(lines, first, changing, layout);
  return layout;
}

// The lines from `first` on, printed by the rules above from the column of
// now into the layout's bytes, each hole's text a placeholder of its size,
// its place kept; the column is then put back.
void StreamWriter::make_layout(LineTemplate& lines, std::size_t first,
                               std::span<const std::string_view> changing,
                               LineTemplate::Layout& layout) {
  layout.width = width_;
  layout.first_line = first;
  layout.sizes.clear();
  for (std::size_t n = 0; n < lines.changing_count(); ++n)
    layout.sizes.push_back(changing[n].size());
  layout.bytes.clear();
  layout.line_bytes.clear();
  layout.line_holes.clear();
  layout.line_columns.clear();
  layout.holes.clear();
  const int start_column = column_;
  target_ = &layout.bytes;
  const auto mark_line = [&] {
    layout.line_bytes.push_back(static_cast<uint32_t>(layout.bytes.size()));
    layout.line_holes.push_back(static_cast<uint32_t>(layout.holes.size()));
    layout.line_columns.push_back(column_);
  };
  const auto line_items = lines.line_items();
  for (std::size_t line = first; line < lines.size(); ++line) {
    mark_line();
    for (uint32_t k = line_items[line]; k < line_items[line + 1]; ++k) {
      const LineTemplate::Item& item = lines.items()[k];
      if (item.tab_column != 0) {
        tab_to(item.tab_column);
        continue;
      }
      placeholder_.clear();
      const std::size_t first_hole = layout.holes.size();
      for (uint32_t p = lines.pieces_start(k); p < item.pieces_end; ++p) {
        const LineTemplate::Piece& piece = lines.pieces()[p];
        if (piece.source == LineTemplate::Source::fixed) {
          placeholder_ += piece.fixed;
          continue;
        }
        const std::size_t length =
            piece.source == LineTemplate::Source::body ? piece.length : layout.sizes[piece.from];
        layout.holes.push_back(
            LineTemplate::Layout::Hole{piece.source, piece.from, static_cast<uint32_t>(length),
                                       static_cast<uint32_t>(placeholder_.size())});
        placeholder_.append(length, ' ');
      }
      const std::size_t at = layout.bytes.size();
      const std::size_t text_at = at + put(placeholder_, item.end);
      for (std::size_t h = first_hole; h < layout.holes.size(); ++h) {
        layout.holes[h].at += static_cast<uint32_t>(text_at);
      }
    }
  }
  mark_line();
  target_ = nullptr;
  column_ = start_column;
  // The other layouts take room for as much now, so that making them later
  // (another start, a record number one digit longer) takes no new storage.
  lines.reserve_layouts(2 * layout.bytes.size() + 64, lines.size() + 1, 2 * layout.holes.size());
}

}  // namespace dbfpeek

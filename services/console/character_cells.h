// A decoded text in the cells its bytes take: a text of n bytes fills n
// cells whatever its characters, so that the cursor rules, the fit test and
// every count stay those of its bytes. Its characters go into the cells one
// after another by their widths; those that do not fit are left out, and the
// cells after the last character are blanks. A wide character never stands
// across the right edge: the cell left over at the end of the line is a
// blank and the character goes on at the start of the next line. A mark that
// joins the character before it takes no cell of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_face.h"
#include "platform/table_text.h"
#include "services/console/print_item.h"

namespace dbfpeek {

// The faces of `cells` cells (into `faces`, resized) holding `characters`,
// the first cell at column `column` of lines `width` columns wide (a column
// above width is the pending wrap: the first cell is column 1 of the next
// line); width 0: a line without a right edge. Characters with joining marks
// are added to `clusters`, no more than `max_clusters` in all (past that a
// character shows without its marks). The bytes below 32 and byte 127 show
// the PC's symbols, as in every code page.
void lay_out_characters(std::u32string_view characters, std::size_t cells, int column, int width,
                        std::vector<platform::CellFace>& faces, platform::Clusters& clusters,
                        std::size_t max_clusters);

// A decoded item written run by run, the same way on either route: the
// runs between the bytes `splits` picks (those with an action of their own
// on the route), each laid out by `run` from its characters in
// `characters`, and each splitting byte acted on by `act`. An item none of
// whose bytes splits it (`plain`, or found so here) is one run, whose
// characters `characters` already holds (TextDecoder::decode_item).
template <typename Splits, typename Run, typename Act>
void write_character_runs(std::string_view text, bool plain, platform::TextDecoder& decoder,
                          std::u32string& characters, Splits splits, Run run, Act act) {
  if (plain || plain_run(text, splits) == text.size()) {
    run(text);
    return;
  }
  while (!text.empty()) {
    const std::size_t n = plain_run(text, splits);
    if (n > 0) {
      characters.clear();
      decoder.decode(text.substr(0, n), characters);
      run(text.substr(0, n));
    }
    if (n == text.size()) return;
    act(static_cast<uint8_t>(text[n]));
    text.remove_prefix(n + 1);
  }
}

}  // namespace dbfpeek

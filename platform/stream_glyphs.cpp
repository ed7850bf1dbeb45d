// The glyphs of a stream to a terminal without screen handling.
#include "platform/stream_glyphs.h"

#include <utility>

#include "platform/output_stream.h"

namespace dbfpeek::platform {

StreamGlyphs::StreamGlyphs(OutputStream& stream, TerminalCharset charset)
    : glyphs_(std::move(charset)) {
  stream.show_glyphs(&glyphs_);
}

void StreamGlyphs::select_code_page(CodePage page) {
  glyphs_.select(page);
}

}  // namespace dbfpeek::platform

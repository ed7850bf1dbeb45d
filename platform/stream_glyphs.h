// A terminal that gets no screen handling (TERM dumb) is written to as a
// stream, yet shows text in its own character set: this display takes the
// code page the screen selects and has the stream show the bytes above 127,
// and the control bytes it would otherwise replace, as the page's glyphs in
// that set. It draws nothing.
#pragma once

#include "platform/display.h"
#include "platform/terminal_charset.h"

namespace dbfpeek::platform {

class OutputStream;

class StreamGlyphs : public Display {
 public:
  StreamGlyphs(OutputStream& stream, TerminalCharset charset);

  void select_code_page(CodePage page) override;
  void scrolled() override {}
  void cleared() override {}
  void bell() override {}
  void update(const DisplayView& /*view*/) override {}

 private:
  GlyphSet glyphs_;
};

}  // namespace dbfpeek::platform

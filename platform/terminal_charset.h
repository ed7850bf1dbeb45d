// Which characters the user's terminal takes, as the locale says: UTF-8, a
// single-byte character set of its own (such as ISO-8859-1), or only ASCII.
// And what the terminal is sent for each cell byte in the screen's code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/cell_face.h"
#include "platform/code_pages.h"

namespace dbfpeek::platform {

enum class GlyphForm { utf8, native, ascii };

struct TerminalCharset {
  // A form alone: UTF-8 or ASCII, which need no codeset.
  TerminalCharset(GlyphForm glyph_form = GlyphForm::ascii, std::string name = {})
      : form(glyph_form), codeset(std::move(name)) {}

  GlyphForm form;
  // The locale's codeset (nl_langinfo(CODESET)) for the native form.
  std::string codeset;
};

// The character set of the locale named by LC_ALL, LC_CTYPE and LANG (the
// first one set), asked without leaving that locale in force. A locale that is
// not installed counts as UTF-8 when its name says so ("en_US.UTF-8",
// "de_DE.utf8"); otherwise as ASCII. An installed one that is neither UTF-8
// nor a single-byte set counts as ASCII too.
TerminalCharset terminal_charset();

// Whether a locale name's codeset (after '.', before '@') is UTF-8.
bool names_utf8_codeset(std::string_view locale_name);

// What the C library says of an installed locale.
struct InstalledLocale {
  std::string codeset;    // nl_langinfo(CODESET)
  std::size_t max_bytes;  // MB_CUR_MAX: the longest character, in bytes
};

// The decision terminal_charset() takes, given the locale's name and, when
// that locale is installed, what the C library says of it.
TerminalCharset charset_of_locale(std::string_view locale_name, const InstalledLocale* installed);

// What is written to the terminal for each byte: UTF-8 glyphs; the byte of
// the terminal's own character set where it holds the character (a byte of
// 160 to 255, never a control) and the ASCII stand-in elsewhere; or the
// ASCII stand-ins alone.
//
// A decoded character (a cell's face) is sent the same way: in UTF-8, with a
// wide character drawn once over its two cells; as the terminal's own byte
// where its set holds the character; else as one ASCII stand-in a cell.
class GlyphSet {
 public:
  explicit GlyphSet(TerminalCharset charset);
  ~GlyphSet();

  void select(CodePage page);
  CodePage page() const { return page_; }
  const std::string& operator[](uint8_t byte) const { return forms_[byte]; }

  // Whether a wide character is sent once for its two cells (UTF-8);
  // otherwise each of its cells gets a stand-in.
  bool draws_wide() const { return charset_.form == GlyphForm::utf8; }
  // Appends what the terminal is sent for one cell's face (not byte_face).
  // A wide character's second cell adds nothing when draws_wide(), else its
  // stand-in.
  void append_face(std::string& out, CellFace face, const Clusters* clusters) const;

 private:
  class NativeEncoder;

  TerminalCharset charset_;
  CodePage page_ = CodePage::cp437;
  std::string forms_[256];
  std::unique_ptr<NativeEncoder> native_;
};

// One printable ASCII character standing in for a character on a terminal
// that cannot show it: the stand-in the code page tables give it, '?' for
// any character they do not hold.
char ascii_stand_in_for(char32_t character);

}  // namespace dbfpeek::platform

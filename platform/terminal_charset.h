// Which characters the user's terminal takes, as the locale says: UTF-8, a
// single-byte character set of its own (such as ISO-8859-1), or only ASCII.
// And what the terminal is sent for each cell byte in the screen's code page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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
class GlyphSet {
 public:
  explicit GlyphSet(TerminalCharset charset);

  void select(CodePage page);
  CodePage page() const { return page_; }
  const std::string& operator[](uint8_t byte) const { return forms_[byte]; }

 private:
  TerminalCharset charset_;
  CodePage page_ = CodePage::cp437;
  std::string forms_[256];
};

}  // namespace dbfpeek::platform

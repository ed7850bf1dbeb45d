// How the text of a table is written, and its decoding into the characters
// the terminal is to show. A table's bytes are shown one of three ways:
//
// - page: each byte is a character of a single-byte code page (the glyph
//   tables of code_pages.h); a text that is valid UTF-8 and holds a
//   multi-byte sequence may be shown as UTF-8 instead (`detect_utf8`), since
//   single-byte text practically never forms one;
// - utf8: the text is UTF-8;
// - converted: any character set the system's converters (iconv) know by
//   name, the multi-byte Asian pages among them.
//
// Decoding never fails: a sequence that is not valid in the set is one U+FFFD
// a byte, and a decoded character that a terminal would act on or reorder
// text by (the C1 controls, the bidirectional embeddings, overrides and
// isolates) becomes U+FFFD too. Bytes below 128 that are not part of a
// multi-byte character are returned as themselves: the console shows them as
// it shows them in every page.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/code_page_tables.h"

namespace dbfpeek::platform {

enum class TextForm { page, utf8, converted };

struct TextCharset {
  TextForm form = TextForm::page;
  CodePage page = CodePage::cp437;  // form page: the page of the bytes
  bool detect_utf8 = true;          // form page: a UTF-8 text shows as UTF-8
  std::string converter;            // form converted: the iconv name

  static TextCharset of_page(CodePage page, bool detect_utf8) {
    return TextCharset{TextForm::page, page, detect_utf8, {}};
  }
  static TextCharset utf8() { return TextCharset{TextForm::utf8, CodePage::cp437, false, {}}; }
  static TextCharset converted_by(std::string name) {
    return TextCharset{TextForm::converted, CodePage::cp437, false, std::move(name)};
  }
  bool operator==(const TextCharset&) const = default;
};

// Whether the system's converters know the character set by this name.
bool converter_known(const std::string& name);

// The character a decoded one is shown as: U+FFFD for a character a terminal
// would act on or reorder text by.
char32_t shown_character(char32_t c);

// Whether a byte of the text is above 127: eight bytes at a time.
inline bool has_high_byte(std::string_view text) {
  constexpr uint64_t high_bits = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if ((word & high_bits) != 0) return true;
  }
  uint8_t any = 0;
  for (; i < text.size(); ++i) any |= static_cast<uint8_t>(text[i]);
  return (any & 0x80) != 0;
}

class TextDecoder {
 public:
  TextDecoder();
  ~TextDecoder();
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;

  // From now on. A converter the system does not know leaves the page form
  // of code page 437 with detection.
  void select(const TextCharset& charset);
  const TextCharset& charset() const { return charset_; }

  // Whether this text shows as characters rather than byte by byte, and
  // when it does, its characters (as decode gives them) into `out`, in one
  // pass over the text: in the page form only a text that decode_if_utf8
  // takes (with detection on), in the other forms any text with a byte above
  // 127. The look for such a byte, which every text of plain ASCII fails, is
  // made in line.
  bool decode_item(std::string_view text, std::u32string& out) {
    return decodes_any_ && has_high_byte(text) && decode_high_item(text, out);
  }

  // Appends the characters of `run` (a text, or a run of one, that
  // decode_item took) to `out`, each as shown_character gives it.
  void decode(std::string_view run, std::u32string& out);

 private:
  void decode_converted(std::string_view run, std::u32string& out);
  bool decode_high_item(std::string_view text, std::u32string& out);

  TextCharset charset_;
  bool decodes_any_ = true;  // some text can decode: not a page without detection
  struct Converter;
  std::unique_ptr<Converter> converter_;
};

// Appends the characters of a UTF-8 text, each as shown_character gives it;
// a byte that starts no valid sequence is one U+FFFD.
void decode_utf8(std::string_view text, std::u32string& out);
// Whether a text is valid UTF-8 that holds a multi-byte sequence (a
// sequence cut short at its end, as by a value's width, does not count
// against it), and its characters into `out` while it is checked, the cut
// sequence one U+FFFD a byte. `out` holds part of the text when it is not.
bool decode_if_utf8(std::string_view text, std::u32string& out);

}  // namespace dbfpeek::platform

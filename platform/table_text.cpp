// The decoding of a table's text: UTF-8 by its own rules, every other
// multi-byte or named character set by the system's converters (glibc's
// iconv, whose converters come with the C library itself).
#include "platform/table_text.h"

#include <bit>
#include <cerrno>

#include <iconv.h>

namespace dbfpeek::platform {
namespace {

constexpr char32_t replacement = 0xFFFD;

iconv_t invalid_converter() {
  return reinterpret_cast<iconv_t>(-1);
}

// UTF-32 in the host's own byte order, read as char32_t.
constexpr const char* code_points =
    std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";

// The length of the UTF-8 sequence a lead byte starts, or 0 for a byte that
// starts none; and the range its second byte must lie in (which rules out
// overlong forms, surrogates and code points above U+10FFFF).
struct Lead {
  int length;
  uint8_t low;
  uint8_t high;
};

constexpr Lead lead_of(uint8_t b) {
  if (b < 0x80) return {1, 0, 0};
  if (b < 0xC2) return {0, 0, 0};
  if (b < 0xE0) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b < 0xF0) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b < 0xF4) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// How many bytes of a valid sequence start at text[i]: 0 when none does, or
// -k when the text ends after k bytes of a sequence that was valid so far.
int sequence_at(std::string_view text, std::size_t i) {
  const Lead lead = lead_of(static_cast<uint8_t>(text[i]));
  if (lead.length <= 1) return lead.length;
  for (int k = 1; k < lead.length; ++k) {
    if (i + k >= text.size()) return -k;
    const auto b = static_cast<uint8_t>(text[i + k]);
    const uint8_t low = k == 1 ? lead.low : 0x80;
    const uint8_t high = k == 1 ? lead.high : 0xBF;
    if (b < low || b > high) return 0;
  }
  return lead.length;
}

}  // namespace

char32_t shown_character(char32_t c) {
  // C1 controls (CSI, OSC, ... to an 8-bit terminal), the bidirectional
  // embeddings, overrides and isolates, which reorder what follows them.
  if ((c >= 0x80 && c <= 0x9F) || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069)) {
    return replacement;
  }
  return c;
}

namespace {

// The code point of the valid sequence of n bytes at text[i].
char32_t code_point_at(std::string_view text, std::size_t i, int n) {
  const auto b0 = static_cast<uint8_t>(text[i]);
  char32_t c = n == 1 ? b0 : n == 2 ? b0 & 0x1F : n == 3 ? b0 & 0x0F : b0 & 0x07;
  for (int k = 1; k < n; ++k) c = (c << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
  return c;
}

}  // namespace

void decode_utf8(std::string_view text, std::u32string& out) {
  for (std::size_t i = 0; i < text.size();) {
    const int n = sequence_at(text, i);
    if (n <= 0) {
      out += replacement;
      ++i;
      continue;
    }
    out += shown_character(code_point_at(text, i, n));
    i += static_cast<std::size_t>(n);
  }
}

bool decode_if_utf8(std::string_view text, std::u32string& out) {
  bool multi = false;
  for (std::size_t i = 0; i < text.size();) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    if (b0 < 0x80) {
      out += b0;
      ++i;
      continue;
    }
    const int n = sequence_at(text, i);
    if (n == 0) return false;
    if (n < 0) {
      out.append(text.size() - i, replacement);  // cut short at the end
      break;
    }
    out += shown_character(code_point_at(text, i, n));
    multi = true;
    i += static_cast<std::size_t>(n);
  }
  return multi;
}

bool converter_known(const std::string& name) {
  if (name.empty()) return false;
  iconv_t cd = iconv_open(code_points, name.c_str());
  if (cd == invalid_converter()) return false;
  iconv_close(cd);
  return true;
}

struct TextDecoder::Converter {
  explicit Converter(const std::string& name) : cd(iconv_open(code_points, name.c_str())) {}
  ~Converter() {
    if (cd != invalid_converter()) iconv_close(cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  iconv_t cd;
};

TextDecoder::TextDecoder() = default;
TextDecoder::~TextDecoder() = default;

void TextDecoder::select(const TextCharset& charset) {
  converter_.reset();
  charset_ = charset;
  if (charset.form == TextForm::converted) {
    converter_ = std::make_unique<Converter>(charset.converter);
    if (converter_->cd == invalid_converter()) {
      converter_.reset();
      charset_ = TextCharset{};
    }
  }
  decodes_any_ = charset_.form != TextForm::page || charset_.detect_utf8;
}

bool TextDecoder::decode_high_item(std::string_view text, std::u32string& out) {
  out.clear();
  switch (charset_.form) {
    case TextForm::converted:
      decode_converted(text, out);
      return true;
    case TextForm::utf8:
      decode_utf8(text, out);
      return true;
    case TextForm::page:
      break;
  }
  // Detection: decoded while it is checked, in one pass.
  return decode_if_utf8(text, out);
}

void TextDecoder::decode(std::string_view run, std::u32string& out) {
  switch (charset_.form) {
    case TextForm::converted:
      decode_converted(run, out);
      break;
    case TextForm::utf8:
    case TextForm::page:
      // In a page only a run of a text that decode_if_utf8 took comes here:
      // its sequences are valid, but for one its end may cut short.
      decode_utf8(run, out);
      break;
  }
}

// The run in one conversion where it is valid; at a sequence the set does
// not hold, or one cut short at the end, one U+FFFD for its first byte and
// the conversion goes on after it. Each run starts in the set's initial
// shift state.
void TextDecoder::decode_converted(std::string_view run, std::u32string& out) {
  iconv_t cd = converter_->cd;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char32_t buffer[256];
  char* in = const_cast<char*>(run.data());
  std::size_t in_left = run.size();
  while (in_left > 0) {
    char* to = reinterpret_cast<char*>(buffer);
    std::size_t to_left = sizeof buffer;
    const std::size_t done = iconv(cd, &in, &in_left, &to, &to_left);
    const int error = done == static_cast<std::size_t>(-1) ? errno : 0;
    const std::size_t got = (sizeof buffer - to_left) / sizeof(char32_t);
    for (std::size_t k = 0; k < got; ++k) {
      out += shown_character(buffer[k]);
    }
    if (error == E2BIG) continue;
    if (error == EILSEQ || error == EINVAL) {
      out += replacement;
      ++in;
      --in_left;
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    if (error != 0) break;
  }
}

}  // namespace dbfpeek::platform

// The locale's character set, and the glyph forms written for it.
#include "platform/terminal_charset.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include <iconv.h>
#include <langinfo.h>

namespace dbfpeek::platform {
namespace {

std::string lower_alnum(std::string_view s) {
  std::string out;
  for (const char c : s) {
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += c;
    }
  }
  return out;
}

// The locale the C library would take for LC_CTYPE: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty.
std::string locale_name() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "";
}

// The terminal's single byte for a character, or 0 when it has none.
class NativeEncoder {
 public:
  explicit NativeEncoder(const std::string& codeset)
      : cd_(iconv_open(codeset.c_str(), "UTF-32LE")) {}
  ~NativeEncoder() {
    if (cd_ != invalid()) iconv_close(cd_);
  }
  NativeEncoder(const NativeEncoder&) = delete;
  NativeEncoder& operator=(const NativeEncoder&) = delete;

  uint8_t byte_for(char32_t c) {
    if (cd_ == invalid() || c == 0) return 0;
    char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                  static_cast<char>((c >> 16) & 0xFF), static_cast<char>((c >> 24) & 0xFF)};
    char out[8];
    char* in_at = in;
    char* out_at = out;
    size_t in_left = sizeof in;
    size_t out_left = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    const size_t done = iconv(cd_, &in_at, &in_left, &out_at, &out_left);
    // Only an exact, reversible conversion to one byte that is not a control.
    if (done != 0 || out_at - out != 1) return 0;
    const auto b = static_cast<uint8_t>(out[0]);
    return b >= 0xA0 ? b : 0;
  }

 private:
  static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
  iconv_t cd_;
};

}  // namespace

bool names_utf8_codeset(std::string_view name) {
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  return lower_alnum(codeset) == "utf8";
}

TerminalCharset charset_of_locale(std::string_view name, const InstalledLocale* installed) {
  if (installed == nullptr) {
    return names_utf8_codeset(name) ? TerminalCharset{GlyphForm::utf8} : TerminalCharset{};
  }
  const std::string codeset = lower_alnum(installed->codeset);
  if (codeset == "utf8") return TerminalCharset{GlyphForm::utf8};
  // ASCII alone (the C locale) holds no glyph above 127: stand-ins only.
  if (codeset.empty() || codeset == "ansix341968" || codeset == "ascii" || codeset == "usascii" ||
      installed->max_bytes != 1) {
    return TerminalCharset{};
  }
  return TerminalCharset{GlyphForm::native, installed->codeset};
}

TerminalCharset terminal_charset() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current ? current : "C";
  std::optional<InstalledLocale> installed;
  if (std::setlocale(LC_CTYPE, "")) {
    const char* codeset = nl_langinfo(CODESET);
    installed = InstalledLocale{codeset ? codeset : "", MB_CUR_MAX};
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return charset_of_locale(locale_name(), installed ? &*installed : nullptr);
}

GlyphSet::GlyphSet(TerminalCharset charset) : charset_(std::move(charset)) {
  select(CodePage::cp437);
}

void GlyphSet::select(CodePage page) {
  page_ = page;
  if (charset_.form == GlyphForm::utf8) {
    for (int b = 0; b < 256; ++b) forms_[b] = utf8_glyph(page, static_cast<uint8_t>(b));
    return;
  }
  std::optional<NativeEncoder> native;
  if (charset_.form == GlyphForm::native) native.emplace(charset_.codeset);
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    forms_[b].assign(1, ascii_stand_in(page, byte));
    if (!native) continue;
    // Only a character shown as itself; a mark or a stand-in glyph is not.
    const char32_t c = character_of(page, byte);
    if (c < 0x80 || shown_code_point(page, byte) != c) continue;
    if (const uint8_t n = native->byte_for(c)) forms_[b].assign(1, static_cast<char>(n));
  }
}

}  // namespace dbfpeek::platform

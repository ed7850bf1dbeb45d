// The locale's character set, and the glyph forms written for it.
#include "platform/terminal_charset.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <iconv.h>
#include <langinfo.h>

namespace dbfpeek::platform {
namespace {

// Drops punctuation and lowers letters, so that "UTF-8" and "utf8" compare equal and
// "ANSI_X3.4-1968" becomes "ansix341968". The ranges are tested by hand, so the result does not
// depend on the locale in force.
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

}  // namespace

// The terminal's single byte for a character, or 0 when it has none.
class GlyphSet::NativeEncoder {
 public:
  // The input is named little-endian because byte_for lays each character out low byte first,
  // whatever the host's order. A failed open leaves the invalid descriptor, with which byte_for
  // answers 0 for every character.
  explicit NativeEncoder(const std::string& codeset)
      : cd_(iconv_open(codeset.c_str(), "UTF-32LE")) {}
  ~NativeEncoder() {
    if (cd_ != invalid()) iconv_close(cd_);
  }
  // The destructor closes cd_, so a copy would close it twice.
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
    // Back to the initial state, so that an earlier character, even one that failed, cannot affect
    // this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // The result is the count of irreversible conversions, or -1 on an error: a nonzero value
    // covers both an approximation and a failure.
    const size_t done = iconv(cd_, &in_at, &in_left, &out_at, &out_left);
    // Only an exact, reversible conversion to one byte that is not a control.
    if (done != 0 || out_at - out != 1) return 0;
    const auto b = static_cast<uint8_t>(out[0]);
    // Results below 0xA0 count as none, which also leaves 0 free to mean "no byte".
    return b >= 0xA0 ? b : 0;
  }

 private:
  static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
  iconv_t cd_;
};

// "de_DE.UTF-8@euro" is cut to "UTF-8" and compared as "utf8". A name without a dot is never taken
// as UTF-8.
bool names_utf8_codeset(std::string_view name) {
  const auto dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  return lower_alnum(codeset) == "utf8";
}

// The name counts only when the locale is not installed; otherwise the C library's codeset and
// character length decide.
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
  // The codeset keeps its own spelling here, since NativeEncoder hands it to iconv_open; the
  // lowered form serves comparison only.
  return TerminalCharset{GlyphForm::native, installed->codeset};
}

TerminalCharset terminal_charset() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  // Copied because a later setlocale call may overwrite the string it returned.
  const std::string saved = current ? current : "C";
  std::optional<InstalledLocale> installed;
  // Null when the environment's locale is not installed: `installed` then stays empty and the name
  // decides. The codeset and MB_CUR_MAX describe the locale in force, so both are taken before the
  // saved one is put back.
  if (std::setlocale(LC_CTYPE, "")) {
    const char* codeset = nl_langinfo(CODESET);
    installed = InstalledLocale{codeset ? codeset : "", MB_CUR_MAX};
  }
  std::setlocale(LC_CTYPE, saved.c_str());
  return charset_of_locale(locale_name(), installed ? &*installed : nullptr);
}

GlyphSet::GlyphSet(TerminalCharset charset) : charset_(std::move(charset)) {
  if (charset_.form == GlyphForm::native)
    native_ = std::make_unique<NativeEncoder>(charset_.codeset);
  // Comes after native_ is made, since select fills forms_ through it.
  select(CodePage::cp437);
}

// Defined here, where NativeEncoder is a complete type, as unique_ptr needs to delete it.
GlyphSet::~GlyphSet() = default;

char ascii_stand_in_for(char32_t character) {
  if (character >= 0x20 && character < 0x7F) return static_cast<char>(character);
  // Every character of the code page tables with its stand-in, in order of
  // the characters; made once.
  static const std::vector<std::pair<char32_t, char>> known = [] {
    std::vector<std::pair<char32_t, char>> all;
    for (int b = 0; b < 128; ++b) all.emplace_back(low_code_points[b], low_stand_ins[b]);
    for (const CodePageTable& table : code_page_tables) {
      for (int i = 0; i < 128; ++i) {
        if (table.characters[i] != 0) all.emplace_back(table.characters[i], table.stand_ins[i]);
      }
    }
    // A character may stand in several tables. The stable sort keeps them in the order added and
    // lower_bound finds the first, so the low table wins, then the earliest page.
    std::stable_sort(all.begin(), all.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return all;
  }();
  const auto at = std::lower_bound(known.begin(), known.end(), character,
                                   [](const auto& entry, char32_t c) { return entry.first < c; });
  return at != known.end() && at->first == character ? at->second : '?';
}

void GlyphSet::append_face(std::string& out, CellFace face, const Clusters* clusters) const {
  // Tested first: in UTF-8 the character already covered this cell, elsewhere the '?' keeps the
  // columns aligned.
  if (is_wide_tail(face)) {
    if (!draws_wide()) out += '?';
    return;
  }
  const char32_t base = base_character(face, clusters);
  if (charset_.form == GlyphForm::utf8) {
    if ((face & cluster_face) != 0 && clusters) {
      const std::size_t index = face & face_value_mask;
      // An index outside the clusters falls through to the base character alone.
      if (index < clusters->size()) {
        for (const char32_t c : (*clusters)[index]) append_utf8(out, c);
        return;
      }
    }
    append_utf8(out, base);
    return;
  }
  if (native_ && base >= 0x80) {
    if (const uint8_t b = native_->byte_for(base)) {
      out += static_cast<char>(b);
      return;
    }
  }
  out += ascii_stand_in_for(base);
}

void GlyphSet::select(CodePage page) {
  page_ = page;
  if (charset_.form == GlyphForm::utf8) {
    for (int b = 0; b < 256; ++b) forms_[b] = utf8_glyph(page, static_cast<uint8_t>(b));
    return;
  }
  NativeEncoder* const native = native_.get();
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    forms_[b].assign(1, ascii_stand_in(page, byte));
    if (!native) continue;
    // Only a character shown as itself; a mark or a stand-in glyph is not.
    const char32_t c = character_of(page, byte);
    if (c < 0x80 || shown_code_point(page, byte) != c) continue;
    // With ISO-8859-1, byte 0x82 of code page 437 (U+00E9) is sent as 0xE9.
    if (const uint8_t n = native->byte_for(c)) forms_[b].assign(1, static_cast<char>(n));
  }
}

}  // namespace dbfpeek::platform

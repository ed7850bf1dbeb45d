// The decision of a table's character set, and the spellings of its names.
#include "viewer/table_charset.h"

#include <array>
#include <charconv>
#include <utility>

#include "viewer/language_driver.h"

namespace dbfpeek {

using platform::CodePage;
using platform::TextCharset;

namespace {

// The multi-byte Asian pages the language driver bytes name, by glibc's
// converters: Shift-JIS (Windows 932), GBK (936), Korean (949, the unified
// Hangul code) and Big 5 (950).
struct AsianDriver {
  uint8_t byte;
  const char* converter;
};
constexpr std::array<AsianDriver, 8> asian_drivers = {{
    {0x13, "CP932"},
    {0x7B, "CP932"},
    {0x4D, "CP936"},
    {0x7A, "CP936"},
    {0x4E, "CP949"},
    {0x79, "CP949"},
    {0x4F, "CP950"},
    {0x78, "CP950"},
}};

// The code pages dbfpeek has tables of, by number.
struct NumberedPage {
  int number;
  CodePage page;
};
constexpr std::array<NumberedPage, 24> numbered_pages = {{
    {437, CodePage::cp437},          {737, CodePage::cp737},        {850, CodePage::cp850},
    {852, CodePage::cp852},          {857, CodePage::cp857},        {860, CodePage::cp860},
    {861, CodePage::cp861},          {863, CodePage::cp863},        {865, CodePage::cp865},
    {866, CodePage::cp866},          {874, CodePage::cp874},        {1250, CodePage::cp1250},
    {1251, CodePage::cp1251},        {1252, CodePage::cp1252},      {1253, CodePage::cp1253},
    {1254, CodePage::cp1254},        {1255, CodePage::cp1255},      {1256, CodePage::cp1256},
    {1257, CodePage::cp1257},        {1258, CodePage::cp1258},      {10000, CodePage::mac_roman},
    {10007, CodePage::mac_cyrillic}, {10029, CodePage::mac_latin2}, {10006, CodePage::mac_greek},
}};

// Windows code page numbers of other sets, as iconv names them; any other
// number n is iconv's CPn (CP932, CP936, CP949, CP950, ...).
struct NumberedSet {
  int number;
  const char* converter;
};
constexpr std::array<NumberedSet, 6> numbered_sets = {{
    {20866, "KOI8-R"},
    {21866, "KOI8-U"},
    {20932, "EUC-JP"},
    {51932, "EUC-JP"},
    {51949, "EUC-KR"},
    {54936, "GB18030"},
}};

constexpr int utf8_page = 65001;
// ISO-8859-n is Windows code page 28590 + n.
constexpr int iso_8859_pages = 28590;

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letters lower-cased, digits kept, everything else dropped: "Windows-1252"
// and "windows1252" are one name.
std::string folded(std::string_view s) {
  std::string out;
  for (const char c : s) {
    const char l = lower(c);
    if ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9')) out += l;
  }
  return out;
}

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<int> number_of(std::string_view s) {
  if (!all_digits(s) || s.size() > 9) return std::nullopt;
  int n = 0;
  std::from_chars(s.data(), s.data() + s.size(), n);
  return n;
}

std::optional<TextCharset> converted_if_known(std::string name) {
  if (!platform::converter_known(name)) return std::nullopt;
  return TextCharset::converted_by(std::move(name));
}

// A code page dbfpeek has a table of, by its number.
std::optional<TextCharset> page_numbered(int number) {
  for (const NumberedPage& p : numbered_pages) {
    if (p.number == number) return TextCharset::of_page(p.page, false);
  }
  return std::nullopt;
}

std::optional<TextCharset> charset_numbered(int number) {
  if (number == utf8_page) return TextCharset::utf8();
  if (auto page = page_numbered(number)) return page;
  for (const NumberedSet& s : numbered_sets) {
    if (s.number == number) return converted_if_known(s.converter);
  }
  if (number > iso_8859_pages && number <= iso_8859_pages + 16) {
    return converted_if_known("ISO-8859-" + std::to_string(number - iso_8859_pages));
  }
  return converted_if_known("CP" + std::to_string(number));
}

std::string_view trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<TextCharset> charset_named(std::string_view name, bool sidecar) {
  if (sidecar) {
    name = trimmed(name);
    // "ANSI 1252", "OEM 866": the number is the page.
    for (const std::string_view prefix : {"ANSI ", "OEM "}) {
      if (name.size() > prefix.size() && folded(name.substr(0, prefix.size())) == folded(prefix) &&
          all_digits(trimmed(name.substr(prefix.size())))) {
        name = trimmed(name.substr(prefix.size()));
      }
    }
    // "88591" to "885916": ISO-8859-1 to -16, as ESRI writes them.
    if (all_digits(name) && name.size() > 4 && name.substr(0, 4) == "8859") {
      return converted_if_known("ISO-8859-" + std::string(name.substr(4)));
    }
  }
  if (name.empty()) return std::nullopt;
  if (const std::optional<int> number = number_of(name)) return charset_numbered(*number);
  const std::string key = folded(name);
  if (key == "utf8") return TextCharset::utf8();
  // The pages there are tables of, by the names iconv and Windows give them.
  for (const std::string_view prefix : {"cp", "windows", "ibm", "ms"}) {
    if (key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0) {
      if (const std::optional<int> number =
              number_of(std::string_view(key).substr(prefix.size()))) {
        if (auto page = page_numbered(*number)) return page;
      }
    }
  }
  const std::pair<const char*, CodePage> mac_pages[] = {
      {"macintosh", CodePage::mac_roman},      {"macroman", CodePage::mac_roman},
      {"maccyrillic", CodePage::mac_cyrillic}, {"maccentraleurope", CodePage::mac_latin2},
      {"maclatin2", CodePage::mac_latin2},     {"macgreek", CodePage::mac_greek},
  };
  for (const auto& [mac, page] : mac_pages) {
    if (key == mac) return TextCharset::of_page(page, false);
  }
  return converted_if_known(std::string(name));
}

TextCharset charset_of_driver(uint8_t language_driver) {
  for (const AsianDriver& d : asian_drivers) {
    if (d.byte == language_driver) {
      if (platform::converter_known(d.converter)) return TextCharset::converted_by(d.converter);
    }
  }
  return TextCharset::of_page(code_page_of(language_driver), true);
}

TableCharset decide_table_charset(const std::optional<std::string>& override_name,
                                  const std::optional<std::string>& sidecar_text,
                                  uint8_t language_driver) {
  if (override_name) {
    if (auto named = charset_named(*override_name)) {
      return {std::move(*named), CharsetSource::override_variable};
    }
  }
  if (sidecar_text) {
    if (auto named = charset_named(*sidecar_text, true))
      return {std::move(*named), CharsetSource::sidecar};
  }
  const TextCharset driven = charset_of_driver(language_driver);
  const bool named = driven.form != platform::TextForm::page || driven.page != CodePage::cp437 ||
                     language_driver != 0;
  return {driven, named ? CharsetSource::language_driver : CharsetSource::none};
}

}  // namespace dbfpeek

// Which character set a table's text is shown in, decided in one place. The
// sources, first to last, the first that names a set the system knows
// deciding:
//
// 1. the user's override, the environment variable DBFPEEK_ENCODING (an iconv
//    name, or a code page number; dbfpeek-open --encoding sets it);
// 2. the table's `.cpg` sidecar, as shapefile writers make it;
// 3. the language driver byte of the header: its single-byte code page, or
//    one of the four multi-byte Asian pages;
// 4. none of them: code page 437.
//
// With a single-byte page from the driver byte, or none, a text that is
// valid UTF-8 and holds a multi-byte sequence shows as UTF-8 (detection);
// a page the user or the sidecar names is taken as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/table_text.h"
#include "services/files/sidecar.h"

namespace dbfpeek {

enum class CharsetSource { override_variable, sidecar, language_driver, none };

struct TableCharset {
  platform::TextCharset charset;
  CharsetSource source = CharsetSource::none;
};

// The set an encoding name names: a code page number ("1251", "65001"), an
// iconv name ("KOI8-R", "GBK"), UTF-8 by its usual spellings, the names of
// the code pages dbfpeek has tables of ("CP1252", "windows-1250", "IBM850")
// as those pages. Nothing for a name the system does not know. `sidecar`:
// the spellings a `.cpg` holds are taken too ("ANSI 1252", "OEM 866",
// "88591" for ISO-8859-1), and blanks and line ends around it are dropped.
std::optional<platform::TextCharset> charset_named(std::string_view name, bool sidecar = false);

// The set the language driver byte names (0 and unknown bytes: code page
// 437), detection on for a single-byte page.
platform::TextCharset charset_of_driver(uint8_t language_driver);

// The decision, from what each source holds (nothing: it says nothing).
TableCharset decide_table_charset(const std::optional<std::string>& override_name,
                                  const std::optional<std::string>& sidecar_text,
                                  uint8_t language_driver);

}  // namespace dbfpeek

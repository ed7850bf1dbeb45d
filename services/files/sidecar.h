// A table's sidecar: a small file of the same base name beside it (a
// shapefile's `.cpg`, which names the character set of its table), its
// extension in any case.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace dbfpeek {

// A sidecar holds a name of a few bytes; no more than this is read of one.
inline constexpr std::size_t max_sidecar_bytes = 1024;

// What names a table's character set from outside the table, for dbfpeek
// and dbfpeek-open alike: the user's variable, and the sidecar a
// shapefile's writer puts beside its table (its code page file).
inline constexpr const char* encoding_variable = "DBFPEEK_ENCODING";
inline constexpr std::string_view charset_sidecar = "cpg";

// The path of the sidecar with extension `extension` (lower case, no
// period) of the host file `table_path`: the path up to the file name's last
// period, a period and the extension in any case, the first spelling in
// byte order that names a regular file (links followed); nothing when there
// is none. No directory is listed.
std::optional<std::string> find_sidecar(platform::FileSystem& fs, const std::string& table_path,
                                        std::string_view extension);

// The text of that sidecar; nothing when there is none, or it cannot be
// read. It never raises: a sidecar only adds to what the table says.
std::optional<std::string> read_sidecar(platform::FileSystem& fs, const std::string& table_path,
                                        std::string_view extension);

}  // namespace dbfpeek

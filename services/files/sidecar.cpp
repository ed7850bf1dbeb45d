// Finding and reading a table's sidecar.
#include "services/files/sidecar.h"

#include <algorithm>
#include <vector>

#include "services/files/host_errors.h"

namespace dbfpeek {
namespace {

// Every spelling of the extension with its letters in either case, in byte
// order ("CPG" before "CPg" before ... "cpg"): a name looked for by each,
// so that no directory is listed (a table's directory may hold 100,000
// entries, and the table itself is found without a listing).
std::vector<std::string> spellings(std::string_view extension) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    if (extension[i] >= 'a' && extension[i] <= 'z') letters.push_back(i);
  }
  std::vector<std::string> all;
  for (unsigned mask = 0; mask < (1u << letters.size()); ++mask) {
    std::string spelled(extension);
    for (std::size_t k = 0; k < letters.size(); ++k) {
      if ((mask & (1u << k)) != 0)
        spelled[letters[k]] = static_cast<char>(spelled[letters[k]] - 'a' + 'A');
    }
    all.push_back(std::move(spelled));
  }
  std::sort(all.begin(), all.end());
  return all;
}

}  // namespace

std::optional<std::string> find_sidecar(platform::FileSystem& fs, const std::string& table_path,
                                        std::string_view extension) {
  const std::size_t slash = table_path.rfind('/');
  const std::size_t name_at = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = table_path.rfind('.');
  const std::string base =
      dot == std::string::npos || dot <= name_at ? table_path : table_path.substr(0, dot);
  for (const std::string& spelled : spellings(extension)) {
    std::string path = base + "." + spelled;
    platform::FileStatus status;
    if (retry_interrupted([&] { return fs.status(path, status); }) == 0 &&
        status.kind == platform::FileKind::regular) {
      return path;
    }
  }
  return std::nullopt;
}

std::optional<std::string> read_sidecar(platform::FileSystem& fs, const std::string& table_path,
                                        std::string_view extension) {
  const std::optional<std::string> path = find_sidecar(fs, table_path, extension);
  if (!path) return std::nullopt;
  const int fd = retry_interrupted([&] { return fs.open_read(*path); });
  if (fd < 0) return std::nullopt;
  std::string text(max_sidecar_bytes, '\0');
  std::size_t got = 0;
  platform::FileStatus status;
  bool regular = retry_interrupted([&] { return fs.status_of(fd, status); }) == 0 &&
                 status.kind == platform::FileKind::regular;
  while (regular && got < text.size()) {
    const int64_t k = retry_interrupted([&] {
      return fs.read_at(fd, text.data() + got, text.size() - got, static_cast<int64_t>(got));
    });
    if (k < 0) regular = false;
    if (k <= 0) break;
    got += static_cast<std::size_t>(k);
  }
  fs.close(fd);
  if (!regular) return std::nullopt;
  text.resize(got);
  return text;
}

}  // namespace dbfpeek

// Finding and reading a table's sidecar.
#include "services/files/sidecar.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace dbfpeek {
namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool names_sidecar(const std::string& entry, std::string_view base, std::string_view extension) {
  if (entry.size() != base.size() + 1 + extension.size()) return false;
  if (entry.compare(0, base.size(), base) != 0 || entry[base.size()] != '.') return false;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    if (lower(entry[base.size() + 1 + i]) != extension[i]) return false;
  }
  return true;
}

template <typename Call>
auto retried(Call call) {
  for (;;) {
    auto r = call();
    if (r != -EINTR) return r;
  }
}

}  // namespace

std::optional<std::string> read_sidecar(platform::FileSystem& fs, const std::string& table_path,
                                        std::string_view extension) {
  const std::size_t slash = table_path.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : table_path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? table_path : table_path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  const std::string_view base =
      std::string_view(name).substr(0, dot == std::string::npos || dot == 0 ? name.size() : dot);
  std::vector<std::string> entries;
  if (retried([&] { return fs.list_directory(directory, entries); }) != 0) return std::nullopt;
  std::sort(entries.begin(), entries.end());
  const auto found = std::find_if(entries.begin(), entries.end(), [&](const std::string& entry) {
    return names_sidecar(entry, base, extension);
  });
  if (found == entries.end()) return std::nullopt;
  const std::string path = directory + *found;
  platform::FileStatus status;
  if (retried([&] { return fs.status(path, status); }) != 0 ||
      status.kind != platform::FileKind::regular) {
    return std::nullopt;
  }
  const int fd = retried([&] { return fs.open_read(path); });
  if (fd < 0) return std::nullopt;
  std::string text(max_sidecar_bytes, '\0');
  std::size_t got = 0;
  bool regular = retried([&] { return fs.status_of(fd, status); }) == 0 &&
                 status.kind == platform::FileKind::regular;
  while (regular && got < text.size()) {
    const int64_t k = retried([&] {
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

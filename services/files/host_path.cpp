// Finding the host entries a qualified name's components name.
#include "services/files/host_path.h"

#include <algorithm>

namespace dbfpeek {

namespace {

std::string join(const std::string& dir, const std::string& entry) {
  return dir == "/" ? "/" + entry : dir + "/" + entry;
}

// A component with an empty extension ("NOTES.") also names an entry that has
// no extension at all ("notes"), as the period alone meant "no extension".
bool matches_without_extension(const std::string& entry, const Text& component) {
  if (component.size() < 2 || component.back() != '.') return false;
  const Text upper = upper_letters(entry);
  return upper.size() <= 8 && upper.find('.') == Text::npos &&
         upper == component.substr(0, component.size() - 1);
}

}  // namespace

bool entry_matches(const std::string& entry, const Text& component) {
  Text upper = upper_letters(entry);
  if (upper == component) return true;
  if (upper.size() > 8 && upper.find('.') == Text::npos) {
    upper.insert(8, 1, '.');
    return upper == component;
  }
  return false;
}

std::string choose_entry(const std::vector<std::string>& entries, const Text& component) {
  const std::string* best = nullptr;
  const std::string* without_extension = nullptr;
  for (const std::string& entry : entries) {
    if (entry == component) return entry;
    if (entry_matches(entry, component) && (best == nullptr || entry < *best)) best = &entry;
    if (matches_without_extension(entry, component) &&
        (without_extension == nullptr || entry < *without_extension)) {
      without_extension = &entry;
    }
  }
  if (best == nullptr) best = without_extension;
  return best == nullptr ? std::string() : *best;
}

std::string resolve_host_path(const QualifiedName& name, platform::FileSystem& fs,
                              OpenPurpose purpose) {
  if (name.drive != current_drive)
    raise_error(ErrorCode::device_unavailable);  // the host knows no such drive
  const auto& parts = name.components;
  // The name ends in a separator: every component is a directory on the way.
  bool names_directory = parts.empty() || parts.back().name.empty();
  std::string path = "/";
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const NameComponent& part = parts[i];
    if (part.name.empty()) continue;  // as the host does with "//"
    if (part.from_host) {
      path = join(path, part.name);
      continue;
    }
    bool is_last = !names_directory && i + 1 == parts.size();
    int listed = retry_interrupted([&] { return fs.list_directory(path, entries); });
    std::string entry;
    if (listed == 0) {
      entry = choose_entry(entries, part.name);
      if (entry.empty())
        raise_error(is_last ? ErrorCode::file_not_found : ErrorCode::path_not_found);
    } else if (listed == -ENOENT || listed == -ENOTDIR) {
      raise_error(ErrorCode::path_not_found);
    } else if (listed == -EACCES || listed == -EPERM) {
      // A directory that may be searched but not listed: the component as
      // typed is the only name that can be tried; the open tells the rest.
      entry = part.name;
    } else {
      raise_error(open_failure_code(-listed, purpose));
    }
    path = join(path, entry);
  }
  if (names_directory && path != "/") path += '/';
  return path;
}

}  // namespace dbfpeek

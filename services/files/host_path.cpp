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

bool is_host_file(const std::string& path, platform::FileSystem& fs) {
  platform::FileStatus status;
  return !path.empty() && fs.status(path, status) == 0 &&
         status.kind == platform::FileKind::regular;
}

const std::string* EntryMemo::find(const std::string& directory, const Text& component) const {
  for (const Found& f : found_) {
    if (f.directory == directory && f.component == component) return &f.entry;
  }
  return nullptr;
}

void EntryMemo::keep(const std::string& directory, const Text& component,
                     const std::string& entry) {
  found_.push_back(Found{directory, component, entry});
}

std::string resolve_host_path(const QualifiedName& name, platform::FileSystem& fs,
                              OpenPurpose purpose, EntryMemo* memo) {
  if (name.drive != current_drive)
    raise_error(ErrorCode::device_unavailable);  // the host knows no such drive
  const auto& parts = name.components;
  // The name ends in a separator: every component is a directory on the way.
  bool names_directory = parts.empty() || parts.back().name.empty();
  // When every typed component stands in its directory exactly as typed,
  // the exact match wins each lookup below: the path is that one, and no
  // listing is needed to know it.
  std::string exact = "/";
  bool typed = false;
  for (const NameComponent& part : parts) {
    if (part.name.empty()) continue;
    exact = join(exact, part.name);
    typed = typed || !part.from_host;
  }
  if (names_directory && exact != "/") exact += '/';
  if (!typed || fs.exists_as_given(exact)) return exact;

  std::string path = "/";
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const NameComponent& part = parts[i];
    if (part.name.empty()) continue;  // as the host does with "//"
    if (part.from_host) {
      path = join(path, part.name);
      continue;
    }
    if (memo != nullptr) {
      if (const std::string* found = memo->find(path, part.name)) {
        path = join(path, *found);
        continue;
      }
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
    if (memo != nullptr) memo->keep(path, part.name, entry);
    path = join(path, entry);
  }
  if (names_directory && path != "/") path += '/';
  return path;
}

}  // namespace dbfpeek

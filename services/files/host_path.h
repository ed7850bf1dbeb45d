// The mapping of a qualified name onto the host: drive C is the host's root,
// and each typed component is looked up in its directory without regard to
// the case of a to z, so that upper-cased names find the files on a
// case-sensitive host.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "services/files/host_errors.h"
#include "services/files/name_rules.h"

namespace dbfpeek {

// True when the host entry `entry` is what the typed component `component`
// names: equal with a to z upper-cased, or equal to the form the period rule
// gives an entry with more than eight characters and no period (documents is
// DOCUMENT.S).
bool entry_matches(const std::string& entry, const Text& component);

// The entry a component names among a directory's entries: an exact byte
// match first, otherwise the first match in byte order; empty for none.
std::string choose_entry(const std::vector<std::string>& entries, const Text& component);

// The entries found for typed components, kept for the rest of the run, so
// that a name resolved again (the open after the existence check) lists no
// directory a second time.
class EntryMemo {
 public:
  // The entry chosen before for `component` in `directory`, or null.
  const std::string* find(const std::string& directory, const Text& component) const;
  void keep(const std::string& directory, const Text& component, const std::string& entry);

 private:
  struct Found {
    std::string directory;
    Text component;
    std::string entry;
  };
  std::vector<Found> found_;
};

// True when `path`, as the host reads it (relative to the working directory),
// is a regular file; a failure of the host counts as no.
bool is_host_file(const std::string& path, platform::FileSystem& fs);

// The host path of a qualified name that is not a device. Raises
// device_unavailable for a drive other than C, path_not_found for a directory
// on the way that is missing or not a directory, file_not_found for a missing
// last component, and the host's refusals by open_failure_code. Nothing is
// opened but directories for listing. When the name exists on the host
// exactly as qualified, the exact matches are known and no directory is
// listed; otherwise each directory on the way is listed, unless `memo` holds
// its entry from an earlier lookup.
std::string resolve_host_path(const QualifiedName& name, platform::FileSystem& fs,
                              OpenPurpose purpose, EntryMemo* memo = nullptr);

}  // namespace dbfpeek

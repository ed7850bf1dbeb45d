// The name rules: how a table name given to an open is checked and completed
// into a qualified name (drive, colon, path from the root), before anything
// is asked of the host. Every broken rule raises its code at once.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/files/text_type.h"

namespace dbfpeek {

// The current drive; it stands for the host's root directory.
inline constexpr char current_drive = 'C';
// The longest name the rules take: drive, colon, the separator of the root
// (or of the working directory, which counts as the root does) and the
// characters typed after them.
inline constexpr int max_qualified_length = 129;

struct NameComponent {
  Text name;
  char separator = '\\';  // the separator before it (not used for the first)
  // A component of the host's working directory: its bytes as the host gave
  // them, never checked against the rules and never matched against entries.
  bool from_host = false;
  bool wildcard = false;  // holds an asterisk or a question mark
};

struct QualifiedName {
  bool device = false;  // a device name; nothing else is filled in
  char drive = current_drive;
  char root_separator = '\\';
  // From the root on; the name itself is the last. An empty last component
  // means the name ended in a separator.
  std::vector<NameComponent> components;

  // The qualified name as text, e.g. C:\DATA\CUSTOMER.DBF; the working
  // directory's components appear with a to z upper-cased.
  Text text() const;
};

// The working directory of the current drive as the host gives it (an
// absolute host path), or nothing when it cannot be obtained. Asked only for a
// name that does not start at the root.
using CurrentDirectory = std::function<std::optional<std::string>()>;

// The bytes with a to z upper-cased (upper_letter) and every other
// byte as it is: names typed and names found on the host meet in this case.
Text upper_letters(std::string_view s);

// True for a name the rules take as a device (KYBD:, COM1: and the like).
bool is_device_name(const Text& name);

// Applies the rules, in their order: bad_file_name_or_number for an empty
// name, device_unavailable for a drive whose current directory cannot be
// obtained (every drive but C), bad_file_name for every other broken rule. A device name comes back
// with `device` set, unchecked.
QualifiedName qualify_name(const Text& name, const CurrentDirectory& current_directory);

}  // namespace dbfpeek

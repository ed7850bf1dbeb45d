// The name rules, applied step by step in their order.
#include "services/files/name_rules.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/key_codes.h"
#include "services/files/viewer_error.h"

namespace dbfpeek {

namespace {

constexpr std::array<std::string_view, 9> device_prefixes{"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                          "LPT1", "LPT2", "LPT3", "PIPE"};
constexpr std::string_view forbidden_characters = "\"+,:;<=>[]|";
constexpr std::size_t base_limit = 8;  // characters before the period

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

[[noreturn]] void bad_name() {
  raise_error(ErrorCode::bad_file_name);
}

// The components of the host's working directory.
void add_host_directory(const std::string& path, std::vector<NameComponent>& out) {
  std::size_t start = 1;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) {
      NameComponent c;
      c.name = path.substr(start, end - start);
      c.from_host = true;
      out.push_back(std::move(c));
    }
    start = end + 1;
  }
}

// The component rule for one component typed by the user: "." stays where
// it is, ".." goes up, and a component has at most one period.
void add_typed_component(const Text& name, char separator, std::vector<NameComponent>& out) {
  if (name == ".") return;
  if (name == "..") {
    if (out.empty()) bad_name();  // above the root
    out.pop_back();
    return;
  }
  if (name.starts_with("..")) bad_name();
  if (std::count(name.begin(), name.end(), '.') > 1) bad_name();
  NameComponent& c = out.emplace_back();
  c.name = name;
  c.separator = separator;
  c.wildcard = name.find_first_of("*?") != Text::npos;
}

// The base rule: a period goes in before the ninth character of the part before the
// period; a period already further on is then a second one.
void limit_base(NameComponent& c) {
  std::size_t period = c.name.find('.');
  std::size_t base = period == Text::npos ? c.name.size() : period;
  if (base <= base_limit) return;
  if (period != Text::npos) bad_name();
  c.name.insert(base_limit, 1, '.');
}

}  // namespace

Text upper_letters(std::string_view s) {
  Text out(s);
  std::transform(out.begin(), out.end(), out.begin(), upper_letter);
  return out;
}

bool is_device_name(const Text& name) {
  if (name.size() < 5 || name[4] != ':') return false;
  Text head = upper_letters(std::string_view(name).substr(0, 4));
  return std::find(device_prefixes.begin(), device_prefixes.end(), head) != device_prefixes.end();
}

Text QualifiedName::text() const {
  Text out;
  out += drive;
  out += ':';
  out += root_separator;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (i > 0) out += components[i].separator;
    out += components[i].from_host ? upper_letters(components[i].name) : components[i].name;
  }
  return out;
}

QualifiedName qualify_name(const Text& name, const CurrentDirectory& current_directory) {
  // The rules in their order (docs/files.md). A name at all.
  if (name.empty()) raise_error(ErrorCode::bad_file_name_or_number);
  QualifiedName q;
  // A device takes no other rule.
  if (is_device_name(name)) {
    q.device = true;
    return q;
  }
  // The drive.
  std::string_view rest(name);
  if (rest.size() >= 2 && rest[1] == ':') {
    q.drive = upper_letter(rest[0]);
    rest.remove_prefix(2);
  }
  // From the root, or from the current directory of the drive.
  // The length counts drive, colon and the root's separator, then what was
  // typed: the working directory stands for the current directory of the
  // drive, and however deep it lies on the host, it counts as the root does,
  // so that a name opens from any directory.
  std::vector<NameComponent> host_dirs;
  std::size_t length = 3;
  bool from_root = !rest.empty() && is_separator(rest.front());
  if (from_root) {
    q.root_separator = rest.front();
    rest.remove_prefix(1);
  } else {
    if (q.drive != current_drive)
      raise_error(ErrorCode::device_unavailable);  // the host knows no other drive
    std::optional<std::string> cwd = current_directory();
    if (!cwd || cwd->empty() || cwd->front() != '/') raise_error(ErrorCode::device_unavailable);
    add_host_directory(*cwd, host_dirs);
  }
  // The typed characters and the length, over the whole name before any
  // component is judged.
  Text typed;
  for (char c : rest) {
    if (++length > static_cast<std::size_t>(max_qualified_length)) bad_name();
    auto code = static_cast<unsigned char>(c);
    if (!platform::control::is_printable_ascii(code)) bad_name();
    if (forbidden_characters.find(c) != std::string_view::npos) bad_name();
    typed += upper_letter(c);
  }
  // The components, "." and ".." (the last component's "." or ".." too).
  q.components = std::move(host_dirs);
  std::size_t start = 0;
  char separator = '\\';
  for (;;) {
    std::size_t end = start;
    while (end < typed.size() && !is_separator(typed[end])) ++end;
    add_typed_component(typed.substr(start, end - start), separator, q.components);
    if (end == typed.size()) break;
    separator = typed[end];
    start = end + 1;
  }
  // Eight characters before the period, in the components that remain.
  for (NameComponent& c : q.components) {
    if (!c.from_host) limit_base(c);
  }
  // No wildcard in the name itself.
  if (!q.components.empty() && q.components.back().wildcard) bad_name();
  return q;
}

}  // namespace dbfpeek

// The hint after a refused name: what to type instead, when the name the
// user gave names a file on the host that the name rules cannot reach (a
// long name, one with blanks) or that a leading "./" kept from its ".DBF".
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/key_codes.h"
#include "platform/table_text.h"
#include "services/files/file_channel.h"
#include "services/files/host_path.h"
#include "services/files/texts.h"
#include "services/files/viewer_error.h"
#include "viewer/viewer.h"

namespace dbfpeek {

namespace {

constexpr std::string_view dot_slash = "./";
// The bytes a shell takes as a word of their own, with no quotes.
constexpr std::string_view plain_word_bytes =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789._-/";

// Whether the name holds what a terminal acts on: a C0 control or DEL; a
// C1 control (U+0080 to U+009F) in UTF-8 or, in a name that is not UTF-8,
// as the one byte an 8-bit terminal takes it in; a bidirectional override
// or isolate, which reorders what follows it.
bool holds_control_bytes(std::string_view name) {
  bool high = false;
  for (const char c : name) {
    const auto byte = static_cast<uint8_t>(c);
    if (platform::control::is_control(byte) || byte == platform::control::del) return true;
    high |= byte >= 0x80;
  }
  if (!high) return false;
  std::u32string characters;
  if (!platform::decode_if_utf8(name, characters)) {
    for (const char c : name) {
      if (static_cast<uint8_t>(c) >= 0x80 && static_cast<uint8_t>(c) <= 0x9F) return true;
    }
    return false;
  }
  // (decode_if_utf8 gives those as U+FFFD; a name that holds U+FFFD itself
  // gets no hint either.)
  for (const char32_t ch : characters) {
    if (ch == 0xFFFD) return true;
  }
  return false;
}

// The name in single quotes, each quote in it closed, escaped and reopened.
std::string quoted(std::string_view name) {
  std::string out = "'";
  for (const char c : name) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

std::string shell_word(std::string_view name) {
  return name.find_first_not_of(plain_word_bytes) == std::string_view::npos ? std::string(name)
                                                                            : quoted(name);
}

bool opens(FileChannel& probe, const Text& name) {
  try {
    probe.check_exists(table_file_name(name));
    return true;
  } catch (const ViewerError&) {
    return false;
  }
}

// The host file a name names: the name itself, or, when its last component
// holds no period (the user left the ".DBF" to the viewer), the name with
// ".dbf" or ".DBF".
std::string host_file(const std::string& name, platform::FileSystem& fs) {
  if (is_host_file(name, fs)) return name;
  const std::size_t last = name.rfind('/');
  if (name.find('.', last == std::string::npos ? 0 : last + 1) != std::string::npos) return "";
  for (const char* extension : {".dbf", ".DBF"}) {
    if (is_host_file(name + extension, fs)) return name + extension;
  }
  return "";
}

}  // namespace

std::string Viewer::refusal_hint() const {
  if (trapped_ != ErrorCode::bad_file_name && trapped_ != ErrorCode::file_not_found &&
      trapped_ != ErrorCode::bad_file_name_or_number) {
    return "";
  }
  // Nothing that could drive the terminal goes into the line.
  if (given_name_.empty() || holds_control_bytes(given_name_)) return "";
  platform::FileSystem& fs = channel_.file_system();
  std::string_view stripped = given_name_;
  while (stripped.starts_with(dot_slash)) stripped.remove_prefix(dot_slash.size());
  if (stripped.size() < given_name_.size() && !stripped.empty()) {
    FileChannel probe(fs);
    if (opens(probe, Text(stripped))) {
      return std::string(texts::hint_without_dot_slash) + std::string(texts::viewer_command) +
             shell_word(stripped) + "\n";
    }
  }
  const std::string file = host_file(given_name_, fs);
  if (file.empty()) return "";
  return std::string(texts::hint_open_any_file) + std::string(texts::opener_command) +
         quoted(file) + "\n";
}

}  // namespace dbfpeek

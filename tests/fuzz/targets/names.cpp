// The name rules and the mapping of a qualified name onto the host, against a
// file system in memory that serves a small tree, with one host call made to
// fail. Checked: only the codes of the name rules and of the opens come out;
// a qualified name is at most 129 characters (and the periods the
// eight-character rule puts in, and the working directory), upper-cased, and qualifies to
// itself again; a typed name means the same in either case; check_exists
// leaves nothing open and open_binary holds exactly one descriptor.
//
// Input: working directory choice, [call to fail, its errno], the name.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "services/files/file_channel.h"
#include "services/files/name_rules.h"
#include "services/files/viewer_error.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/harness/scripted_file_system.h"

namespace dbfpeek::fuzz {
namespace {

void build_tree(testing::MemoryTree& fs) {
  fs.add_file("/T.DBF", "root table");
  fs.add_directory("/DATA");
  fs.add_file("/DATA/SALES.DBF", "upper");
  fs.add_file("/DATA/sales.dbf", "lower");
  fs.add_file("/DATA/notes", "no extension");
  fs.add_file("/DATA/documents", "long name without a period");
  fs.add_file("/DATA/a.b.c", "two periods");
  fs.add_file("/DATA/caf\xc3\xa9.dbf", "bytes above 127");
  fs.add_directory("/DATA/Sub");
  fs.add_file("/DATA/Sub/X.DBF", "deeper");
  fs.add_directory("/DATA/Sub/longdirectory");
  fs.add_file("/DATA/Sub/longdirectory/Y.DBF", "in a long directory");
  fs.add_directory("/home");
  fs.add_directory("/home/user");
  fs.add_file("/home/user/t.dbf", "home table");
}

const char* const working_directories[] = {"/",          "/DATA",    "/DATA/Sub",
                                           "/home/user", "/missing", "/DATA/Sub/longdirectory"};

bool name_rule_code(int code) {
  return code == 52 || code == 64 || code == 68;
}

bool open_code(int code) {
  switch (code) {
    case 7:
    case 52:
    case 53:
    case 55:
    case 57:
    case 64:
    case 68:
    case 70:
    case 71:
    case 72:
    case 75:
    case 76:
      return true;
    default:
      return false;
  }
}

// The qualified text, or the code the rules raised (as a negative number).
std::optional<std::string> qualified(const Text& name, const std::string& cwd, int& code) {
  const CurrentDirectory current = [&]() -> std::optional<std::string> { return cwd; };
  try {
    const QualifiedName q = qualify_name(name, current);
    if (q.device) return std::string("device");
    return q.text();
  } catch (const ViewerError& e) {
    code = e.code();
    return std::nullopt;
  }
}

}  // namespace
}  // namespace dbfpeek::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dbfpeek;
  using namespace dbfpeek::fuzz;
  InputReader in(data, size);
  const uint8_t choice = in.byte();
  const std::string cwd = working_directories[(choice & 0x7F) % std::size(working_directories)];
  const bool inject = choice & 0x80;
  const int fail_at = in.byte();
  const int fail_errno = host_errors[in.byte() % std::size(host_errors)];
  const Text name = in.rest();

  // The rules alone.
  int code = 0;
  const std::optional<std::string> text = qualified(name, cwd, code);
  if (!text) {
    FUZZ_CHECK(name_rule_code(code));
  } else if (*text != "device") {
    // The length limit counts the characters as typed; the period that the
    // eight-character rule puts into a component, and the working directory's
    // path, which counts as the root, come on top of it.
    const size_t components =
        std::count_if(text->begin(), text->end(), [](char c) { return c == '\\' || c == '/'; });
    FUZZ_CHECK(text->size() <= static_cast<size_t>(max_qualified_length) + components + cwd.size());
    for (const char c : *text) FUZZ_CHECK(!(c >= 'a' && c <= 'z'));
    // The working directory's components are taken as the host has them;
    // only when they keep the rules themselves does the text qualify again.
    if (cwd.find("longdirectory") == std::string::npos &&
        text->size() <= static_cast<size_t>(max_qualified_length)) {
      int again_code = 0;
      FUZZ_CHECK(qualified(*text, cwd, again_code) == text);
    }
  }
  int upper_code = 0;
  const std::optional<std::string> upper = qualified(upper_letters(name), cwd, upper_code);
  FUZZ_CHECK(upper == text && upper_code == code);

  // The opens, through the host mapping.
  for (const bool byte_access : {false, true}) {
    testing::ScriptedFileSystem fs(testing::ScriptedFileSystem::Backing::memory);
    build_tree(fs.tree);
    fs.cwd = cwd;
    if (inject) {
      fs.fail_at_call = fail_at;
      fs.fail_errno = fail_errno;
    }
    FileChannel channel(fs);
    try {
      if (byte_access) {
        channel.open_binary(name);
        FUZZ_CHECK(channel.is_open() && fs.open_descriptors == 1);
      } else {
        channel.check_exists(name);
        FUZZ_CHECK(!channel.is_open() && fs.open_descriptors == 0);
      }
      FUZZ_CHECK(text.has_value() && *text != "device");
    } catch (const ViewerError& e) {
      FUZZ_CHECK(open_code(e.code()));
      FUZZ_CHECK(!channel.is_open() && fs.open_descriptors == 0);
      if (!inject)
        FUZZ_CHECK(text.has_value() ? e.code() != 52 && e.code() != 64 : e.code() == code);
    }
  }
  return 0;
}

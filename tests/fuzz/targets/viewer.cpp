// The whole viewer on an arbitrary table image, with the keys taken from the
// same input, on the screen route (a screen in memory) or the stream route
// (standard output into a memory file), the keys decoded from terminal bytes
// or taken as the bytes of a redirected standard input, and one host call
// made to fail. Every run must end (or wait for a key after the keys ran
// out) without a crash, a leak or a failure escaping the trap; the file is
// never written; on the stream route onto a dumb terminal a terminal's parser
// takes every byte written as text or as a control of plain output.
//
// Input: flags, [call to fail, its errno], u16 key count (its top bit: the
// terminal sends UTF-8), the key bytes, the table image.
#include <unistd.h>

#include <cstdlib>

#include "platform/key_decoder.h"
#include "platform/output_stream.h"
#include "services/console/console.h"
#include "services/console/screen.h"
#include "services/files/file_channel.h"
#include "services/files/program_end.h"
#include "services/files/viewer_error.h"
#include "services/keyboard/keyboard_input.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/harness/plain_output.h"
#include "tests/harness/scripted_file_system.h"
#include "tests/harness/viewer_run.h"
#include "viewer/viewer.h"

namespace dbfpeek::fuzz {
namespace {

enum Flag : uint8_t {
  stream_route = 1,
  redirected_keys = 2,
  dumb_terminal = 4,
  inject_failure = 8,
  name_from_keys = 16,  // no command tail: the name is typed at the prompt
  // bits 5 to 7 choose the screen size
};

struct Size {
  int width;
  int height;
};
constexpr Size sizes[] = {{80, 25}, {80, 25}, {40, 12}, {132, 43},
                          {20, 5},  {80, 3},  {80, 2},  {255, 60}};

// The keys a terminal's bytes decode to, as the terminal key source would
// give them.
std::vector<platform::Key> decoded_keys(const std::string& bytes, bool utf8) {
  platform::KeyDecoder decoder(utf8);
  decoder.feed(bytes);
  decoder.resolve();
  std::vector<platform::Key> keys;
  while (auto key = decoder.next()) keys.push_back(*key);
  return keys;
}

int output_file() {
  static const int fd = memory_file("dbfpeek-fuzz-stdout");
  return fd;
}

}  // namespace
}  // namespace dbfpeek::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dbfpeek;
  using namespace dbfpeek::fuzz;
  InputReader in(data, size);
  const uint8_t flags = in.byte();
  testing::ScriptedFileSystem fs(testing::ScriptedFileSystem::Backing::memory);
  if (flags & inject_failure) {
    fs.fail_at_call = in.byte();
    fs.fail_errno = host_errors[in.byte() % std::size(host_errors)];
  }
  const uint16_t key_count = in.u16();
  const bool utf8_terminal = key_count & 0x8000;
  const std::string key_bytes = in.bytes(key_count % 1024);
  fs.tree.add_directory("/DATA");
  fs.cwd = "/DATA";
  fs.tree.add_file("/DATA/t.dbf", in.rest());
  const std::string image = fs.tree.file("/DATA/t.dbf");

  const Size screen_size = sizes[flags >> 5];
  Screen screen(screen_size.width, screen_size.height);
  const bool stream = flags & stream_route;
  const bool dumb = stream && (flags & dumb_terminal);
  const int out_fd = output_file();
  if (stream) take_written(out_fd);
  platform::OutputStream output(out_fd, dumb);

  const bool redirected = flags & redirected_keys;
  std::vector<platform::Key> keys =
      redirected ? testing::chars(key_bytes) : decoded_keys(key_bytes, utf8_terminal);
  testing::ScriptedKeys source(std::move(keys), redirected);
  std::vector<std::string> args;
  if (!(flags & name_from_keys)) args.push_back("t");

  Console console(screen, stream ? &output : nullptr);
  KeyboardInput keyboard(args, console, source);
  {
    FileChannel channel(fs);
    Viewer viewer(console, keyboard, channel);
    try {
      viewer.run_viewer();
    } catch (const ProgramEnd&) {
    } catch (const testing::ScriptEnded&) {
    } catch (const ViewerError&) {
      // Only a failure raised while the trap reports another leaves it; the
      // trap itself only prints, so none may.
      FUZZ_CHECK(!"a failure left the error trap");
    }
    FUZZ_CHECK(console.cursor_line() >= 1 && console.cursor_line() <= screen.height() - 1);
    FUZZ_CHECK(console.cursor_column() >= 1 && console.cursor_column() <= screen.width() + 1);
    try {
      channel.close();
    } catch (const ViewerError&) {
    }
  }
  FUZZ_CHECK(fs.open_descriptors == 0);
  FUZZ_CHECK(fs.tree.file("/DATA/t.dbf") == image);  // the table is only read

  if (dumb) {
    output.flush();
    FUZZ_CHECK(testing::plain_to_terminal(take_written(out_fd)));
  }
  return 0;
}

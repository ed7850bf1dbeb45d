// The keys of a redirected standard input, from a regular file (read ahead
// in blocks) and from a pipe (a byte at a time): every byte is one character
// key, in order, and then the input ends; from the file, once the keys taken
// are done with, its offset stands just after the last key taken, wherever
// it started, so that a reader after the program gets the rest. Every other
// key is taken the way the key poll takes it first, which must give the same
// key.
//
// Input: where the file's offset starts (two bytes), how many keys are
// taken from it (two bytes), then the input's bytes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/restore_record.h"
#include "platform/stdin_keys.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using dbfpeek::platform::Key;
using dbfpeek::platform::StdinKeys;

int input_file() {
  static const int fd = dbfpeek::fuzz::memory_file("dbfpeek-fuzz-stdin");
  return fd;
}

// Key i, taken every other time as the key poll takes it first: a byte
// there to take at once (held from a file, counted in a pipe), with
// take_key where that gives none.
std::optional<Key> take_one(StdinKeys& keys, size_t i) {
  if (i % 2 == 1) {
    uint8_t byte = 0;
    if (keys.stdin_bytes()->take_ready(byte)) return Key{Key::Kind::character, byte};
  }
  return keys.take_key();
}

void expect_keys(StdinKeys& keys, const std::string& bytes, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    FUZZ_CHECK(keys.key_ready());
    const std::optional<Key> key = take_one(keys, i);
    FUZZ_CHECK(key && key->kind == Key::Kind::character &&
               key->code == static_cast<uint8_t>(bytes[i]));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dbfpeek::fuzz;
  InputReader in(data, size);
  const size_t start_wanted = in.u16();
  const size_t take_wanted = in.u16();
  const std::string bytes = in.rest();

  // A regular file, from an offset inside it.
  const int fd = input_file();
  if (ftruncate(fd, 0) != 0) std::abort();
  if (!bytes.empty() &&
      pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
    std::abort();
  }
  const size_t start = bytes.empty() ? 0 : start_wanted % (bytes.size() + 1);
  const size_t left = bytes.size() - start;
  const size_t taken = std::min(take_wanted, left + 1);
  if (lseek(fd, static_cast<off_t>(start), SEEK_SET) != static_cast<off_t>(start)) std::abort();
  {
    StdinKeys keys(fd);
    FUZZ_CHECK(keys.redirected());
    expect_keys(keys, bytes, start, std::min(taken, left));
    if (taken > left) {
      FUZZ_CHECK(!keys.take_key());
      FUZZ_CHECK(keys.at_end());
    }
    // What a signal handler would give back now.
    dbfpeek::platform::give_back_input_now();
    FUZZ_CHECK(lseek(fd, 0, SEEK_CUR) == static_cast<off_t>(start + std::min(taken, left)));
  }
  FUZZ_CHECK(lseek(fd, 0, SEEK_CUR) == static_cast<off_t>(start + std::min(taken, left)));

  // A pipe holding the bytes (as much as it takes at once), its writer closed.
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) std::abort();
  const size_t in_pipe = std::min<size_t>(bytes.size(), 16384);
  if (in_pipe > 0 && write(pipe_fds[1], bytes.data(), in_pipe) != static_cast<ssize_t>(in_pipe)) {
    std::abort();
  }
  close(pipe_fds[1]);
  {
    StdinKeys keys(pipe_fds[0]);
    expect_keys(keys, bytes, 0, in_pipe);
    FUZZ_CHECK(!keys.take_key());
    FUZZ_CHECK(keys.at_end());
  }
  close(pipe_fds[0]);
  return 0;
}

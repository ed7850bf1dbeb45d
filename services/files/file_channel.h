// The program's one file channel: opens a table by the name rules, reads it
// with one positioned read per call, never writes. Positions count from 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "services/files/host_path.h"
#include "services/files/text_type.h"

namespace dbfpeek {

class FileChannel {
 public:
  // The channel reaches the host through `fs` (the real host by default).
  explicit FileChannel(platform::FileSystem& fs);
  FileChannel();
  ~FileChannel();
  FileChannel(const FileChannel&) = delete;
  FileChannel& operator=(const FileChannel&) = delete;

  // The host the channel reaches.
  platform::FileSystem& file_system() const { return fs_; }

  void check_exists(const Text& name);
  void open_binary(const Text& name);
  void seek(int32_t position) {
    if (fd_ < 0 || position < 1) refuse_seek();
    position_ = static_cast<int64_t>(position) - 1;
  }
  std::string read_block(int16_t n);
  // At most n bytes from the current position, as the text `into` (whose
  // storage is used again: a browser reading one record after another needs
  // no new storage for each).
  void read_text(int16_t n, Text& into) {
    // The common case, decided here: an open channel, a text of that size
    // already (a browser reading record after record into the same text),
    // and one read that delivers every byte asked for.
    if (fd_ >= 0 && n > 0 && into.size() == static_cast<std::size_t>(n)) {
      const int64_t k = read_at(into.data(), into.size(), position_);
      if (k == n) {
        position_ += n;
        return;
      }
      finish_read_text(n, into, k);
      return;
    }
    read_text_checked(n, into);
  }
  void close();

  bool is_open() const;
  // The host path the open table was found at (empty before an open): where
  // its sidecars are looked for.
  const std::string& host_path() const { return host_path_; }
  // The text of the open table's sidecar with this extension (read_sidecar).
  std::optional<std::string> sidecar_text(std::string_view extension) const;

 private:
  // One read through the file system, the real host's or a test's.
  int64_t read_at(char* buffer, std::size_t n, int64_t offset) {
    return fs_.read_at(fd_, buffer, n, offset);
  }
  // Why a seek is refused: a closed channel, else a position below 1.
  [[noreturn]] void refuse_seek() const;
  // read_text with every check, where the common case does not hold.
  void read_text_checked(int16_t n, Text& into);
  // read_text on from a first read that answered k for n bytes.
  void finish_read_text(int16_t n, Text& into, int64_t k);

  platform::FileSystem& fs_;
  // The entries looked up by the existence check, for the open that follows.
  EntryMemo memo_;
  int fd_ = -1;
  int64_t position_ = 0;  // 0-based offset of the next read
  std::string host_path_;
};

}  // namespace dbfpeek

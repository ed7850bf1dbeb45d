// The program's one file channel: opens a table by the name rules, reads it
// with one positioned read per call, never writes. Positions count from 1.
#pragma once

#include <cstdint>
#include <string>

#include "services/files/host_path.h"
#include "services/files/text_type.h"

namespace dbfpeek {

namespace platform {
class FileSystem;
}

class FileChannel {
 public:
  // The channel reaches the host through `fs` (the real host by default).
  explicit FileChannel(platform::FileSystem& fs);
  FileChannel();
  ~FileChannel();
  FileChannel(const FileChannel&) = delete;
  FileChannel& operator=(const FileChannel&) = delete;

  void check_exists(const Text& name);
  void open_binary(const Text& name);
  void seek(int32_t position);
  std::string read_block(int16_t n);
  // At most n bytes from the current position, as the text `into` (whose
  // storage is used again: a browser reading one record after another needs
  // no new storage for each).
  void read_text(int16_t n, Text& into);
  void close();

  bool is_open() const;

 private:
  platform::FileSystem& fs_;
  // The entries looked up by the existence check, for the open that follows.
  EntryMemo memo_;
  int fd_ = -1;
  int64_t position_ = 0;  // 0-based offset of the next read
};

}  // namespace dbfpeek

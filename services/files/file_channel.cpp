// The file channel over the host's file calls: finding and checking the
// table's file, the positioned reads, and the release of the descriptor.
#include "services/files/file_channel.h"

#include <algorithm>
#include <new>
#include <utility>

#include "platform/file_system.h"
#include "services/files/host_errors.h"
#include "services/files/host_path.h"
#include "services/files/name_rules.h"
#include "services/files/sidecar.h"
#include "services/files/viewer_error.h"

namespace dbfpeek {

namespace {

using platform::FileKind;
using platform::FileStatus;

// ENOENT for a path: file_not_found when its directory is there, else
// path_not_found.
[[noreturn]] void raise_missing(platform::FileSystem& fs, std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::size_t slash = path.rfind('/');
  std::string parent = slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
  FileStatus st;
  int r = retry_interrupted([&] { return fs.status(parent, st); });
  raise_error(r == 0 && st.kind == FileKind::directory ? ErrorCode::file_not_found
                                                       : ErrorCode::path_not_found);
}

[[noreturn]] void raise_refusal(platform::FileSystem& fs, const std::string& path, int result,
                                OpenPurpose purpose) {
  if (result == -ENOENT) raise_missing(fs, path);
  raise_error(open_failure_code(-result, purpose));
}

// Only regular files are tables: a directory is refused with
// path_file_access_error, anything else (FIFO, socket, device) with
// device_unavailable, before it is opened or read.
void require_regular(const FileStatus& st) {
  if (st.kind == FileKind::directory) raise_error(ErrorCode::path_file_access_error);
  if (st.kind != FileKind::regular) raise_error(ErrorCode::device_unavailable);
}

// Releases a descriptor. After EINTR the descriptor is gone on this host, so
// the close is not made again (that could close a descriptor opened since).
void release(platform::FileSystem& fs, int fd) {
  int r = fs.close(fd);
  if (r < 0 && r != -EINTR) raise_error(read_failure_code(-r));
}

// Finds, checks and opens the table's host file for reading only; never
// creates it. Returns the descriptor.
int open_host_file(platform::FileSystem& fs, const QualifiedName& name, OpenPurpose purpose,
                   EntryMemo& memo, std::string* opened = nullptr) {
  std::string path = resolve_host_path(name, fs, purpose, &memo);
  FileStatus st;
  int r = retry_interrupted([&] { return fs.status(path, st); });
  if (r < 0) raise_refusal(fs, path, r, purpose);
  require_regular(st);
  int fd = retry_interrupted([&] { return fs.open_read(path); });
  if (fd < 0) raise_refusal(fs, path, fd, purpose);
  // The entry may have been replaced between the status query and the open.
  r = retry_interrupted([&] { return fs.status_of(fd, st); });
  if (r < 0 || st.kind != FileKind::regular) {
    fs.close(fd);
    if (r < 0) raise_error(open_failure_code(-r, purpose));
    require_regular(st);
  }
  if (opened) *opened = std::move(path);
  return fd;
}

}  // namespace

FileChannel::FileChannel(platform::FileSystem& fs) : fs_(fs) {}

FileChannel::FileChannel() : FileChannel(platform::host_file_system()) {}

FileChannel::~FileChannel() {
  if (fd_ >= 0) fs_.close(fd_);
}

bool FileChannel::is_open() const {
  return fd_ >= 0;
}

namespace {

QualifiedName qualify(platform::FileSystem& fs, const Text& name) {
  return qualify_name(name, [&fs]() -> std::optional<std::string> {
    std::string cwd;
    if (retry_interrupted([&] { return fs.current_directory(cwd); }) != 0) return std::nullopt;
    return cwd;
  });
}

}  // namespace

void FileChannel::check_exists(const Text& name) {
  QualifiedName q = qualify(fs_, name);
  if (is_open()) raise_error(ErrorCode::file_already_open);
  if (q.device) raise_error(ErrorCode::device_unavailable);
  int fd = open_host_file(fs_, q, OpenPurpose::check, memo_);
  release(fs_, fd);
}

void FileChannel::open_binary(const Text& name) {
  QualifiedName q = qualify(fs_, name);
  if (is_open()) raise_error(ErrorCode::file_already_open);
  if (q.device) raise_error(ErrorCode::device_unavailable);
  fd_ = open_host_file(fs_, q, OpenPurpose::byte_access, memo_, &host_path_);
  position_ = 0;
}

std::optional<std::string> FileChannel::sidecar_text(std::string_view extension) const {
  if (host_path_.empty()) return std::nullopt;
  return read_sidecar(fs_, host_path_, extension);
}

void FileChannel::refuse_seek() const {
  if (!is_open()) raise_error(ErrorCode::bad_file_name_or_number);
  raise_error(ErrorCode::bad_record_number);
}

namespace {

// Positioned reads into `buffer` until n bytes are there or the host says
// the file ends (a read of 0): a host may deliver fewer bytes than asked
// before the end (network and FUSE file systems do). The count delivered.
int64_t read_full(platform::FileSystem& fs, int fd, char* buffer, std::size_t n, int64_t at) {
  std::size_t done = 0;
  while (done < n) {
    const std::size_t want = n - done;
    const int64_t k = retry_interrupted(
        [&] { return fs.read_at(fd, buffer + done, want, at + static_cast<int64_t>(done)); });
    if (k < 0) raise_error(read_failure_code(static_cast<int>(-k)));
    if (k == 0) break;
    done += std::min(static_cast<std::size_t>(k), want);
  }
  return static_cast<int64_t>(done);
}

}  // namespace

std::string FileChannel::read_block(int16_t n) {
  if (!is_open()) raise_error(ErrorCode::bad_file_name_or_number);
  if (n < 0) raise_error(ErrorCode::illegal_function_call);
  std::string block(static_cast<std::size_t>(n), '\0');
  if (n == 0) return block;
  // The bytes past the end stay the zeros the block was made of.
  position_ += read_full(fs_, fd_, block.data(), block.size(), position_);
  return block;
}

void FileChannel::read_text_checked(int16_t n, Text& into) {
  if (!is_open()) raise_error(ErrorCode::bad_file_name_or_number);
  if (n < 0) raise_error(ErrorCode::illegal_function_call);
  if (n == 0) {
    into.clear();
    return;
  }
  // The read overwrites what the text held: only its size is set, once.
  try {
    if (into.size() != static_cast<std::size_t>(n)) into.resize(static_cast<std::size_t>(n));
  } catch (const std::bad_alloc&) {
    raise_error(ErrorCode::out_of_string_space);
  }
  finish_read_text(n, into, read_at(into.data(), into.size(), position_));
}

// The common case is one read that delivers every byte asked for; any other
// answer goes on as read_full does from where that read left it: the end (0)
// ends it, fewer bytes are read on from there, an interruption reads again, a
// failure raises.
void FileChannel::finish_read_text(int16_t n, Text& into, int64_t k) {
  if (k < n && k != 0) {
    const int64_t first = k > 0 ? k : 0;
    try {
      if (k < 0 && k != -EINTR) raise_error(read_failure_code(static_cast<int>(-k)));
      k = first + read_full(fs_, fd_, into.data() + first,
                            into.size() - static_cast<std::size_t>(first), position_ + first);
    } catch (...) {
      into.clear();  // a failed read delivers nothing
      throw;
    }
  }
  if (k > n) k = n;
  if (k != n) into.resize(static_cast<std::size_t>(k));
  position_ += k;
}

void FileChannel::close() {
  if (!is_open()) return;
  int fd = fd_;
  fd_ = -1;
  position_ = 0;
  release(fs_, fd);
}

}  // namespace dbfpeek

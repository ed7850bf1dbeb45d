// Files for tests: a directory of its own under /tmp, removed with everything
// in it at the end, and the whole content of a file.
#pragma once

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace dbfpeek::testing {

// The bytes of the file; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fresh directory made from `pattern` (its last six characters XXXXXX). The
// default is a short name without a period, which the name rules take as it
// is, so the program can be given paths inside it.
class TempDir {
 public:
  explicit TempDir(const char* pattern = "/tmp/dbXXXXXX") {
    std::string buffer(pattern);
    if (::mkdtemp(buffer.data()) == nullptr) std::abort();
    root_ = buffer;
  }
  ~TempDir() {
    ::nftw(
        root_.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::filesystem::path path() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  // Writes the file and returns its path.
  std::string write(const std::string& relative, const std::string& bytes) const {
    std::FILE* f = std::fopen(path(relative).c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path(relative);
  }
  void directory(const std::string& relative) const {
    if (::mkdir(path(relative).c_str(), 0755) != 0) std::abort();
  }
  bool exists(const std::string& relative) const {
    struct stat st;
    return ::lstat(path(relative).c_str(), &st) == 0;
  }

 private:
  std::string root_;
};

}  // namespace dbfpeek::testing

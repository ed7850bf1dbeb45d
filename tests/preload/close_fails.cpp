// Preloaded into dbfpeek by an end-to-end test: the second close of a file
// whose name ends in ".DBF" (the table's channel; the first is the existence
// check's) reports EIO, as a network file system can. The descriptor is
// released all the same, as Linux does.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern "C" int close(int fd) {
  using Close = int (*)(int);
  static Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
  static int table_closes = 0;
  char link[64];
  char path[4096];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = readlink(link, path, sizeof path - 1);
  const int result = real(fd);
  if (n > 4) {
    path[n] = '\0';
    if (std::strcmp(path + n - 4, ".DBF") == 0 && ++table_closes == 2) {
      errno = EIO;
      return -1;
    }
  }
  return result;
}

// Preloaded into dbfpeek-open by end-to-end tests: entering a directory
// fails (chdir and fchdir give EACCES), as it may on a file system that
// refuses the search of a directory its owner just made.
#include <cerrno>

extern "C" int chdir(const char*) {
  errno = EACCES;
  return -1;
}

extern "C" int fchdir(int) {
  errno = EACCES;
  return -1;
}

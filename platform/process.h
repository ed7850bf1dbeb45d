// What the process was started with, asked of the host once at start: whether
// its standard streams are open at all, whether they are terminals and which
// way they are open, the controlling terminal and TERM. (The locale's
// character set is asked in platform/terminal_charset.h.)
#pragma once

#include <optional>
#include <string>

namespace dbfpeek::platform {

// Opens /dev/null on each of descriptors 0 to 2 that is closed, so that no
// file opened later takes its place: a closed standard input then reads as
// empty, a closed standard output or error is a sink. The first thing main
// does.
void open_closed_standard_descriptors();

bool is_terminal(int fd);
// Whether the descriptor was opened for reading (writing); false when it is
// not open at all.
bool readable(int fd);
bool writable(int fd);

// The controlling terminal opened for reading and writing (never becoming
// the controlling terminal, closed on exec), or -1 when there is none.
int open_controlling_terminal();

// The TERM variable; empty when it is not set.
std::string terminal_type();

}  // namespace dbfpeek::platform

namespace dbfpeek::platform {

// The value of an environment variable; nothing when it is unset.
std::optional<std::string> environment_value(const char* name);

}  // namespace dbfpeek::platform

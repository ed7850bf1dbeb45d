// The pause, slept in the kernel.
#include "platform/pause.h"

#include <cerrno>
#include <ctime>

namespace dbfpeek::platform {

void pause_ms(int milliseconds) {
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace dbfpeek::platform

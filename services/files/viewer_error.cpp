#include "services/files/viewer_error.h"

namespace dbfpeek {

void raise_error(int code) {
  if (code < 1 || code > 255) code = 5;
  throw ViewerError(static_cast<ErrorCode>(code));
}

}  // namespace dbfpeek

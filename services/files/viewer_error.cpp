// Raising a failure.
#include "services/files/viewer_error.h"

namespace dbfpeek {

void raise_error(ErrorCode code) {
  if (code < 1 || code > ErrorCode::unprintable_error) code = ErrorCode::illegal_function_call;
  throw ViewerError(code);
}

}  // namespace dbfpeek

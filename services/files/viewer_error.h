// The failure model: every failure of the program is a ViewerError carrying one
// error code; raise_error is the one way to raise it.
#pragma once

#include <exception>

#include "services/files/error_code.h"

namespace dbfpeek {

class ViewerError : public std::exception {
 public:
  explicit ViewerError(ErrorCode code) : code_(code) {}
  ErrorCode code() const { return code_; }
  const char* what() const noexcept override { return "dbfpeek ViewerError"; }

 private:
  ErrorCode code_;
};

// Raises a ViewerError with the code; a code outside 1 to 255 becomes
// illegal_function_call.
[[noreturn]] void raise_error(ErrorCode code);

}  // namespace dbfpeek

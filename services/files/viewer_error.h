// The failure model: every failure of the program is a ViewerError carrying one
// error code; raise_error is the one way to raise it.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace dbfpeek {

using ErrorCode = int16_t;

class ViewerError : public std::exception {
 public:
  explicit ViewerError(ErrorCode code) : code_(code) {}
  ErrorCode code() const { return code_; }
  const char* what() const noexcept override { return "dbfpeek ViewerError"; }

 private:
  ErrorCode code_;
};

// Raises a ViewerError with the code; a code outside 1 to 255 becomes 5.
[[noreturn]] void raise_error(int code);

// The message of a code, or "Unprintable error" for a code without one.
std::string error_message(int code);

}  // namespace dbfpeek

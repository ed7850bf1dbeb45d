// The errno values of refused opens, reads and closes, as error codes.
#include "services/files/host_errors.h"

#include <optional>

namespace dbfpeek {

namespace {

// The failures every call reports alike: another holder's lock or sharing
// refusal, and the faults of the device itself.
std::optional<ErrorCode> shared_failure_code(int error) {
  if (error == EAGAIN || error == EWOULDBLOCK) return ErrorCode::permission_denied;
  switch (error) {
    case EIO:
      return ErrorCode::device_io_error;
    case ENOMEDIUM:
      return ErrorCode::disk_not_ready;
    case EMEDIUMTYPE:
      return ErrorCode::disk_media_error;
    default:
      return std::nullopt;
  }
}

}  // namespace

ErrorCode open_failure_code(int error, OpenPurpose purpose) {
  if (const auto code = shared_failure_code(error)) return *code;
  switch (error) {
    case ENOENT:
      return ErrorCode::file_not_found;
    case ENOTDIR:
      return ErrorCode::path_not_found;
    case EACCES:
    case EPERM:
      return ErrorCode::path_file_access_error;
    case ETXTBSY:
      return ErrorCode::permission_denied;
    case ENXIO:
    case ENODEV:
      return ErrorCode::device_unavailable;
    case ENOMEM:
      return ErrorCode::out_of_memory;  // no memory for the open's working storage
    default:
      // Running out of descriptors (EMFILE, ENFILE) is one of these.
      return purpose == OpenPurpose::check ? ErrorCode::file_not_found
                                           : ErrorCode::path_file_access_error;
  }
}

ErrorCode read_failure_code(int error) {
  return shared_failure_code(error).value_or(ErrorCode::path_file_access_error);
}

}  // namespace dbfpeek

// The errno values of refused opens, reads and closes, as error codes.
#include "services/files/host_errors.h"

namespace dbfpeek {

namespace {

bool is_lock_refusal(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

ErrorCode open_failure_code(int error, OpenPurpose purpose) {
  if (is_lock_refusal(error)) return ErrorCode::permission_denied;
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
    case EIO:
      return ErrorCode::device_io_error;
    case ENOMEDIUM:
      return ErrorCode::disk_not_ready;
    case EMEDIUMTYPE:
      return ErrorCode::disk_media_error;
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
  if (is_lock_refusal(error)) return ErrorCode::permission_denied;
  switch (error) {
    case EIO:
      return ErrorCode::device_io_error;
    case ENOMEDIUM:
      return ErrorCode::disk_not_ready;
    case EMEDIUMTYPE:
      return ErrorCode::disk_media_error;
    default:
      return ErrorCode::path_file_access_error;
  }
}

}  // namespace dbfpeek

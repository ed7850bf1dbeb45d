// The errno values of refused opens, reads and closes, as error codes.
#include "services/files/host_errors.h"

namespace dbfpeek {

namespace {

bool is_lock_refusal(int error) {
  return error == EAGAIN || error == EWOULDBLOCK;
}

}  // namespace

ErrorCode open_failure_code(int error, OpenPurpose purpose) {
  if (is_lock_refusal(error)) return 70;
  switch (error) {
    case ENOENT:
      return 53;
    case ENOTDIR:
      return 76;
    case EACCES:
    case EPERM:
      return 75;
    case ETXTBSY:
      return 70;
    case EIO:
      return 57;
    case ENOMEDIUM:
      return 71;
    case EMEDIUMTYPE:
      return 72;
    case ENXIO:
    case ENODEV:
      return 68;
    case ENOMEM:
      return 7;  // no memory for the open's working storage
    default:
      // Running out of descriptors (EMFILE, ENFILE) is one of these.
      return purpose == OpenPurpose::check ? 53 : 75;
  }
}

ErrorCode read_failure_code(int error) {
  if (is_lock_refusal(error)) return 70;
  switch (error) {
    case EIO:
      return 57;
    case ENOMEDIUM:
      return 71;
    case EMEDIUMTYPE:
      return 72;
    default:
      return 75;
  }
}

}  // namespace dbfpeek

// The line of the layer's own report.
#include "services/files/own_report.h"

namespace dbfpeek {

std::string own_report_line(ErrorCode code) {
  return error_message(code) + " in dbfpeek (error trap)";
}

}  // namespace dbfpeek

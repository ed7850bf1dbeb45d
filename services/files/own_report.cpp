// The line of the layer's own report.
#include "services/files/own_report.h"

#include "services/files/viewer_error.h"

namespace dbfpeek {

std::string own_report_line(ErrorCode code, ReportPlace place) {
  const char* where =
      place == ReportPlace::start_up ? " in dbfpeek (start-up)" : " in dbfpeek (error trap)";
  return error_message(code) + where;
}

}  // namespace dbfpeek

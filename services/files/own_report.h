// The texts of the layer's own report, the end of a run for a failure that
// no error trap catches. run_to_end (viewer/session_end.h) writes them: a
// line end, own_report_line, a line end; then, when keyboard and screen are
// both the console, a line end, return_to_system_prompt, the key pause, a
// line end; exit status exit_own_report (program_end.h).
#pragma once

#include <string>

#include "services/files/error_code.h"

namespace dbfpeek {

inline constexpr const char* return_to_system_prompt = "Hit any key to return to system";

// The message of the code ("Unprintable error" when it has none), then the
// location text " in dbfpeek (error trap)".
std::string own_report_line(ErrorCode code);

}  // namespace dbfpeek

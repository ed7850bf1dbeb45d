// Runs of the program under test with a host fault of the one fault preload
// (tests/preload/host_faults.cpp, DBFPEEK_HOST_FAULTS): the fault is named in
// DBFPEEK_FAULT.
#pragma once

#include <string>

#include "tests/harness/pty_session.h"

namespace dbfpeek::testing {

// The options of `o` with the preload and its fault `fault`. The sanitizer
// is told that a preload comes before it.
inline PtyOptions with_fault(PtyOptions o, const std::string& fault) {
  o.env.push_back(std::string("LD_PRELOAD=") + DBFPEEK_HOST_FAULTS);
  o.env.push_back("DBFPEEK_FAULT=" + fault);
  o.env.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
  return o;
}

}  // namespace dbfpeek::testing

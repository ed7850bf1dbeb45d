// Which failure an action raised.
#pragma once

#include <utility>

#include "services/files/viewer_error.h"

namespace dbfpeek::testing {

// The code of the ViewerError the action raises, or 0 when it raises none.
template <class Action>
int raised_code(Action&& action) {
  try {
    std::forward<Action>(action)();
  } catch (const ViewerError& e) {
    return e.code();
  }
  return 0;
}

}  // namespace dbfpeek::testing

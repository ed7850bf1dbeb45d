// The end of a run, thrown to main.
#include "services/files/program_end.h"

namespace dbfpeek {

void end_program(int status) {
  throw ProgramEnd{status, false};
}

}  // namespace dbfpeek

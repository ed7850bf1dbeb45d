// How a run ends. end_program does not exit the process: it throws ProgramEnd,
// which unwinds to main, so that every destructor on the way (the terminal's
// restore above all) runs before the process exits with the status.
#pragma once

namespace dbfpeek {

// Exit statuses of the program, for scripts that run it.
enum ExitStatus : int {
  exit_normal = 0,      // the user stopped, the records ended, input ended during a key poll
  exit_aborted = 1,     // the error trap printed its " -- Program aborted" line
  exit_own_report = 2,  // a failure no trap caught: the own report
  exit_break = 130,     // the break ("*Break*") while a line was typed
};

struct ProgramEnd {
  int status = exit_normal;
  // The "Hit any key to return to system" pause of the break and of the
  // own report comes before the end when this is set.
  bool pause_for_key = false;
};

// Ends the run: throws ProgramEnd{status}.
[[noreturn]] void end_program(int status = exit_normal);

}  // namespace dbfpeek

// dbfpeek: shows the structure and the records of one dBASE III or IV table.
//
// main sets up the console and the keyboard, runs the viewer, and carries out
// the end of the run that the viewer or the services asked for: the break's
// and the uncaught failure's "Hit any key" pause, then the exit status. Every
// end unwinds to here, so the console session always restores the terminal.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "platform/process.h"
#include "services/console/console_session.h"
#include "services/files/file_channel.h"
#include "services/files/program_end.h"
#include "services/files/texts.h"
#include "services/files/viewer_error.h"
#include "services/keyboard/keyboard_input.h"
#include "viewer/session_end.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
  using namespace dbfpeek;
  // Before anything opens a file: a closed standard descriptor must not be
  // taken by the terminal, the table or the signals' wake pipe.
  platform::open_closed_standard_descriptors();
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = exit_normal;
  try {
    ConsoleSession session;
    KeyboardInput keyboard(std::move(args), session.console(), session.keys());
    FileChannel channel;
    Viewer viewer(session.console(), keyboard, channel);
    status = run_to_end(viewer, session.console(), keyboard, channel);
    session.restore();
  } catch (const std::bad_alloc&) {
    std::fwrite(texts::out_of_memory_line.data(), 1, texts::out_of_memory_line.size(), stderr);
    status = exit_own_report;
  }
  return status;
}

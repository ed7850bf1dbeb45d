// dbfpeek: shows the structure and the records of one dBASE III or IV table.
//
// main sets up the console and the keyboard, runs the viewer, and carries out
// the end of the run that the viewer or the services asked for: the break's
// and the uncaught failure's "Hit any key" pause, then the exit status. Every
// end unwinds to here, so the console session always restores the terminal.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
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

namespace {

// The status after --help or --version: 0, or that of the own report when
// standard output refused the text.
int print_and_end(std::string_view text) {
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  return std::fflush(stdout) == 0 && written ? dbfpeek::exit_normal : dbfpeek::exit_own_report;
}

void write_to_standard_error(std::string_view line) {
  if (!line.empty()) std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace dbfpeek;
  // Before anything opens a file: a closed standard descriptor must not be
  // taken by the terminal, the table or the signals' wake pipe.
  platform::open_closed_standard_descriptors();
  // The options every Linux program answers, taken only as the whole command
  // line: anything else is the table's name, as ever.
  if (argc == 2) {
    const std::string_view only = argv[1];
    if (only == "--help" || only == "-h") return print_and_end(texts::usage_text);
    if (only == "--version" || only == "-V") {
      return print_and_end(std::string(texts::version_prefix) + DBFPEEK_VERSION "\n");
    }
  }
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = exit_normal;
  try {
    std::string hint;
    {
      ConsoleSession session;
      KeyboardInput keyboard(std::move(args), session.console(), session.keys());
      FileChannel channel;
      Viewer viewer(session.console(), keyboard, channel);
      status = run_to_end(viewer, session.console(), keyboard, channel);
      hint = viewer.refusal_hint();
      session.restore();
    }
    // After the terminal is given back, under the last screen.
    write_to_standard_error(hint);
  } catch (const std::bad_alloc&) {
    write_to_standard_error(texts::out_of_memory_line);
    status = exit_own_report;
  }
  return status;
}

// A small program that runs console operations on the real terminal, for the
// tests that compare the terminal with the grid and that check the terminal
// is given back on every way of ending.
//
//   console_driver random SEED STEPS END   one step per 'g' key; after each
//                                          step the output is flushed and a
//                                          cursor position query marks its end;
//                                          one more 'g' ends the run
//   console_driver text TEXT END           prints TEXT with new_line
//   console_driver page N TEXT END         prints TEXT with new_line in the code
//                                          page numbered N (CodePage's order)
//   console_driver repage N TEXT END       prints TEXT with new_line, shows it,
//                                          then selects the code page N
//   console_driver line END                shows the cursor as while a line
//                                          is typed, prints "ready"
// END says how the run ends: normal (return from main), unwind (ProgramEnd
// thrown and caught in main), wait (sleep until a signal ends it).
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/key_source.h"
#include "platform/terminal.h"
#include "services/console/console_session.h"
#include "services/files/program_end.h"
#include "tests/console_driver/console_ops.h"

namespace {

using dbfpeek::ConsoleSession;

void wait_for_go(dbfpeek::platform::Terminal& terminal) {
  for (;;) {
    terminal.read_available();
    std::string& pending = terminal.pending();
    auto at = pending.find('g');
    if (at != std::string::npos) {
      pending.erase(0, at + 1);
      return;
    }
    terminal.wait_input(-1);
  }
}

void finish(ConsoleSession& session, const std::string& end) {
  session.console().flush();
  if (end == "unwind") throw dbfpeek::ProgramEnd{3, false};
  if (end == "wait") {
    for (;;) {
      if (session.terminal()) {
        // Keys and the break are taken and dropped; the wait takes the
        // signal step.
        session.keys().wait();
        while (session.keys().take_key()) {
        }
      } else {
        pause();
      }
    }
  }
}

int run(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  ConsoleSession session;
  dbfpeek::Console& console = session.console();
  // The steps start where the terminal's cursor stands: asked for at once.
  console.take_start();
  if (mode == "random" && argc > 4) {
    const auto ops = dbfpeek::testing::make_console_ops(
        static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)), std::atoi(argv[3]),
        session.screen().width(), session.screen().height());
    for (const auto& op : ops) {
      wait_for_go(*session.terminal());
      dbfpeek::testing::apply_console_op(console, op);
      console.flush();
      ssize_t ignored = ::write(1, "\x1b[6n", 4);
      (void)ignored;
    }
    // The last step is compared before the end changes the screen.
    wait_for_go(*session.terminal());
    finish(session, argv[4]);
    return 0;
  }
  if (mode == "text" && argc > 3) {
    console.print_text(argv[2], dbfpeek::PrintEnd::new_line);
    finish(session, argv[3]);
    return 0;
  }
  if ((mode == "page" || mode == "repage") && argc > 4) {
    const auto page = static_cast<dbfpeek::platform::CodePage>(std::atoi(argv[2]));
    if (mode == "page") console.select_code_page(page);
    console.print_text(argv[3], dbfpeek::PrintEnd::new_line);
    if (mode == "repage") {
      console.flush();
      console.select_code_page(page);
    }
    finish(session, argv[4]);
    return 0;
  }
  if (mode == "line" && argc > 2) {
    console.write_text("ready");
    session.screen().show_cursor(console.cursor_line(), console.cursor_column(),
                                 dbfpeek::CursorShape::block);
    finish(session, argv[2]);
    return 0;
  }
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const dbfpeek::ProgramEnd& end) {
    return end.status;
  }
}

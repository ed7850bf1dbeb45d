#include "viewer/session_end.h"

#include <time.h>

#include "services/console/console.h"
#include "services/files/file_channel.h"
#include "services/files/own_report.h"
#include "services/files/program_end.h"
#include "services/files/viewer_error.h"
#include "services/keyboard/keyboard_input.h"
#include "viewer/viewer.h"

namespace dbfpeek {

void pause_before_end(Console& console, KeyboardInput& keyboard) {
  if (console.stream_route() || !keyboard.is_console()) return;
  console.end_line();
  console.write_text(return_to_system_prompt);
  console.flush();
  // A short pause, so that a key still held from the typing does not answer.
  const timespec pause{0, 300 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  keyboard.discard_waiting_keys();
  wait_for_key(keyboard);
  console.end_line();
}

int run_to_end(Viewer& viewer, Console& console, KeyboardInput& keyboard, FileChannel& channel) {
  try {
    viewer.run_viewer();
  } catch (const ProgramEnd& end) {
    channel.close();
    if (end.pause_for_key) pause_before_end(console, keyboard);
    console.flush();
    return end.status;
  } catch (const ViewerError& error) {
    // Raised while the error trap was reporting another failure.
    console.end_line();
    console.write_text(own_report_line(error.code(), ReportPlace::error_trap));
    console.end_line();
    channel.close();
    pause_before_end(console, keyboard);
    console.flush();
    return exit_own_report;
  }
  return exit_normal;
}

}  // namespace dbfpeek

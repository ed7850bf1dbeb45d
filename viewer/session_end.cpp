// What follows the viewer's end: the own report, the close of the
// table, and the pause before the end.
#include "viewer/session_end.h"

#include "platform/pause.h"
#include "services/console/console.h"
#include "services/files/file_channel.h"
#include "services/files/program_end.h"
#include "services/files/texts.h"
#include "services/files/viewer_error.h"
#include "services/keyboard/keyboard_input.h"
#include "viewer/viewer.h"

namespace dbfpeek {

void pause_before_end(Console& console, KeyboardInput& keyboard) {
  if (console.stream_route() || !keyboard.is_console()) return;
  console.end_line();
  console.write_text(texts::return_to_system_prompt);
  console.flush();
  // A short pause, so that a key still held from the typing does not answer.
  platform::pause_ms(300);
  keyboard.discard_waiting_keys();
  wait_for_key(keyboard);
  console.end_line();
}

namespace {

void own_report(Console& console, ErrorCode code) {
  console.end_line();
  console.write_text(own_report_line(code));
  console.end_line();
}

}  // namespace

int run_to_end(Viewer& viewer, Console& console, KeyboardInput& keyboard, FileChannel& channel) {
  int status = exit_normal;
  bool pause = false;
  try {
    viewer.run_viewer();
  } catch (const ProgramEnd& end) {
    status = end.status;
    pause = end.pause_for_key;
  } catch (const ViewerError& error) {
    // Raised while the error trap was reporting another failure.
    own_report(console, error.code());
    status = exit_own_report;
    pause = true;
  }
  // Closing the table can fail too (a read error reported late, on a network
  // file system): after a normal end the trap reports it, after any other
  // end the own report does. The channel is closed either way.
  try {
    channel.close();
  } catch (const ViewerError& error) {
    if (status == exit_normal) {
      viewer.report_error(error.code());
      status = exit_aborted;
    } else {
      own_report(console, error.code());
      status = exit_own_report;
      pause = true;
    }
  }
  if (pause) pause_before_end(console, keyboard);
  console.flush();
  return status;
}

}  // namespace dbfpeek

// Runs the viewer in the test's own process: an in-memory 80 by 25 screen (or
// one of another size),
// scripted keys, the real file channel. The run stops when the viewer ends
// or when it waits for a key after the script has run out.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/key_source.h"
#include "platform/output_stream.h"
#include "services/console/console.h"
#include "services/console/screen.h"
#include "services/files/file_channel.h"
#include "services/files/program_end.h"
#include "services/files/viewer_error.h"
#include "services/keyboard/keyboard_input.h"
#include "tests/harness/row_text.h"
#include "tests/harness/scripted_keys.h"
#include "tests/harness/test_keys.h"
#include "viewer/viewer.h"

namespace dbfpeek::testing {

constexpr int still_waiting = -1;

struct ViewerOutcome {
  int status = still_waiting;      // exit status, or still_waiting
  std::vector<std::string> lines;  // the screen's lines, trailing blanks removed
  int cursor_line = 0;
  int cursor_column = 0;
  std::optional<int> uncaught_error;  // a ViewerError that left the trap
};

// The screen's lines, trailing blanks removed.
inline std::vector<std::string> trimmed_lines(const Screen& screen) {
  std::vector<std::string> lines;
  for (int line = 1; line <= screen.height(); ++line)
    lines.push_back(trimmed(screen.line_text(line)));
  return lines;
}

// `grid`: the screen's size, 80 by 25 unless given. `stream`: the stream
// route's output, none for the screen route.
inline ViewerOutcome run_viewer_with(std::vector<std::string> args, std::vector<Key> keys,
                                     GridSize grid = {80, 25},
                                     platform::OutputStream* stream = nullptr) {
  Screen screen(grid.width, grid.height);
  Console console(screen, stream);
  ScriptedKeys source(std::move(keys));
  KeyboardInput keyboard(std::move(args), console, source);
  FileChannel channel;
  Viewer viewer(console, keyboard, channel);
  ViewerOutcome out;
  try {
    viewer.run_viewer();
  } catch (const ProgramEnd& end) {
    out.status = end.status;
  } catch (const ScriptEnded&) {
    out.status = still_waiting;
  } catch (const ViewerError& e) {
    out.uncaught_error = e.code();
  }
  out.lines = trimmed_lines(screen);
  out.cursor_line = console.cursor_line();
  out.cursor_column = console.cursor_column();
  console.flush();
  return out;
}

}  // namespace dbfpeek::testing

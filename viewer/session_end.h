// The end of a run: what follows the viewer's own end, the break, or a
// failure that no trap caught.
#pragma once

namespace dbfpeek {

class Viewer;
class Console;
class KeyboardInput;
class FileChannel;

// Runs the viewer and carries out the end it comes to; returns the exit status.
int run_to_end(Viewer& viewer, Console& console, KeyboardInput& keyboard, FileChannel& channel);

// The pause before the end of the break and of the own report, made
// only when keyboard and screen are both the terminal.
void pause_before_end(Console& console, KeyboardInput& keyboard);

}  // namespace dbfpeek

// The console session: made once by main before anything is printed. It
// looks at standard input and output once, sets up the terminal (raw mode,
// size, start position, signal handlers, the display that mirrors the grid),
// builds the Screen and the Console on the route that fits, and gives the
// terminal back as it found it when it is destroyed or restore() is called.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "services/console/console.h"
#include "services/console/screen.h"

namespace dbfpeek {

namespace platform {
class Terminal;
class TtyTerminal;
class TerminalDisplay;
class OutputStream;
}  // namespace platform

struct ConsoleSessionOptions {
  int stdin_fd = 0;
  int stdout_fd = 1;
  // TERM; nothing: read from the environment.
  std::optional<std::string> term;
  // Whether the locale's character set is UTF-8; nothing: ask the locale.
  std::optional<bool> utf8;
  // How long the start position is waited for.
  int position_timeout_ms = 200;
  bool install_signal_handlers = true;
};

class ConsoleSession {
 public:
  ConsoleSession();
  explicit ConsoleSession(const ConsoleSessionOptions& options);
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  Console& console() { return *console_; }
  Screen& screen() { return *screen_; }
  // The terminal keys are read from: null when standard input is not one.
  platform::Terminal* terminal();
  bool stdin_is_terminal() const { return stdin_tty_; }
  bool stdout_is_terminal() const { return stdout_tty_; }
  // Whether the terminal takes UTF-8 (and so sends typed characters in it).
  bool terminal_utf8() const { return terminal_utf8_; }

  // Writes out what is gathered, then gives the terminal back: scroll region
  // off, line H blank, the cursor shown with the terminal's default shape at
  // the console's position, the settings of the start. Safe to call again.
  void restore();

 private:
  bool stdin_tty_ = false;
  bool stdout_tty_ = false;
  bool terminal_utf8_ = false;
  bool restored_ = false;
  bool signals_installed_ = false;
  std::unique_ptr<platform::TtyTerminal> tty_;
  std::unique_ptr<platform::TerminalDisplay> display_;
  std::unique_ptr<platform::OutputStream> stream_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Console> console_;
};

}  // namespace dbfpeek

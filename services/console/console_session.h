// The console session: made once by main before anything is printed. It
// looks at standard input and output once and decides the routes, has the
// platform's terminal session set the terminal up (raw mode, size, start
// position, signal handlers, the display that mirrors the grid), builds the
// Screen, the Console and the key source on the routes that fit, and has the
// terminal given back as it was found when it is destroyed or restore() is
// called.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/terminal_charset.h"
#include "services/console/console.h"
#include "services/console/screen.h"

namespace dbfpeek {

namespace platform {
class KeySource;
class Terminal;
class TerminalKeys;
class TerminalSession;
class OutputStream;
class StreamGlyphs;
}  // namespace platform

struct ConsoleSessionOptions {
  int stdin_fd = 0;
  int stdout_fd = 1;
  // TERM; nothing: read from the environment.
  std::optional<std::string> term;
  // Whether the locale's character set is UTF-8; nothing: ask the locale.
  std::optional<bool> utf8;
  // How long the start position is waited for: a link of about a second's
  // round trip still answers in time.
  int position_timeout_ms = 1500;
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
  // Where the keys come from: the terminal, or the bytes of standard input.
  platform::KeySource& keys() { return *keys_; }
  // The terminal keys are read from: null when standard input is not one, or
  // is one that cannot be read.
  platform::Terminal* terminal();

  // Writes out what is gathered, then gives the terminal back: scroll region
  // off, line H blank, the cursor shown with the terminal's default shape at
  // the console's position, the settings of the start. Safe to call again.
  void restore();

 private:
  // What the start found: which standard streams are terminals, and what the
  // terminal is.
  struct Routes {
    bool stdin_tty = false;
    bool stdout_tty = false;
    bool dumb = false;           // TERM dumb: nothing is drawn on the terminal
    bool linux_console = false;  // the Linux console's cursor-shape sequence
    bool screen_route() const { return stdout_tty && !dumb; }
  };

  static Routes decide_routes(const ConsoleSessionOptions& options);
  void start_terminal();
  bool ask_start_position(int& line, int& column);
  void wire_objects();
  // The terminal's character set, as the options or the locale say.
  platform::TerminalCharset charset() const;

  ConsoleSessionOptions options_;
  Routes routes_;
  int width_;
  int height_;
  // The terminal takes UTF-8 (and sends typed characters in it).
  bool terminal_utf8_ = false;
  bool restored_ = false;
  std::unique_ptr<platform::TerminalSession> terminal_;
  std::unique_ptr<platform::OutputStream> stream_;
  std::unique_ptr<platform::StreamGlyphs> stream_glyphs_;
  std::unique_ptr<Screen> screen_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<platform::KeySource> keys_;
  platform::TerminalKeys* terminal_keys_ = nullptr;  // keys_, when they come from the terminal
};

}  // namespace dbfpeek

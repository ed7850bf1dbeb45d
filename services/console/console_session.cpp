// Deciding the routes at start, setting the terminal up, and restoring it.
#include "services/console/console_session.h"

#include <algorithm>
#include <utility>

#include "platform/output_stream.h"
#include "platform/process.h"
#include "platform/signals.h"
#include "platform/terminal_charset.h"
#include "platform/terminal_display.h"
#include "platform/terminal_tty.h"

namespace dbfpeek {
namespace {

constexpr int standard_width = 80;
constexpr int standard_height = 25;

}  // namespace

ConsoleSession::ConsoleSession() : ConsoleSession(ConsoleSessionOptions{}) {}

ConsoleSession::ConsoleSession(const ConsoleSessionOptions& options) {
  using platform::readable;
  using platform::writable;
  stdin_tty_ = platform::is_terminal(options.stdin_fd);
  stdout_tty_ = platform::is_terminal(options.stdout_fd);
  const std::string term = options.term ? *options.term : platform::terminal_type();
  const bool dumb = term == "dumb";
  const bool linux_console = term.rfind("linux", 0) == 0;

  int width = standard_width;
  int height = standard_height;
  int start_line = 1;
  int start_column = 1;

  if (stdin_tty_ || stdout_tty_) {
    int in_fd = stdin_tty_ && readable(options.stdin_fd) ? options.stdin_fd : -1;
    int out_fd = stdout_tty_ && writable(options.stdout_fd) ? options.stdout_fd : -1;
    int opened = -1;
    if (in_fd < 0 || out_fd < 0) {
      opened = platform::open_controlling_terminal();
      if (in_fd < 0) in_fd = opened;
      if (out_fd < 0)
        out_fd = opened >= 0 ? opened
                             : (writable(options.stdin_fd) && stdin_tty_ ? options.stdin_fd : -1);
    }
    tty_ = std::make_unique<platform::TtyTerminal>(in_fd, out_fd, opened);
    if (stdin_tty_) tty_->enter_raw();

    int lines = 0;
    int columns = 0;
    if (tty_->size(lines, columns) && lines >= 2) {
      width = columns;
      height = lines;
    }

    if (!dumb) {
      platform::TerminalCharset charset;
      if (options.utf8) {
        charset.form = *options.utf8 ? platform::GlyphForm::utf8 : platform::GlyphForm::ascii;
      } else {
        charset = platform::terminal_charset();
      }
      terminal_utf8_ = charset.form == platform::GlyphForm::utf8;
      display_ = std::make_unique<platform::TerminalDisplay>(*tty_, width, height,
                                                             std::move(charset), linux_console);
    }

    platform::TerminalRecord record;
    record.out_fd = display_ ? out_fd : -1;
    record.in_fd = stdin_tty_ ? in_fd : -1;
    record.have_settings = tty_->raw();
    record.start_settings = tty_->start_settings();
    record.raw = tty_->raw();
    record.raw_settings = tty_->raw_settings();
    record.linux_console = linux_console;
    platform::record_terminal(record);
  }

  if (options.install_signal_handlers) {
    platform::install_signal_handlers(stdin_tty_);
    signals_installed_ = true;
  }

  // Asked only once the handlers can give the terminal back: the answer may
  // take the whole timeout, and a signal meanwhile must not leave raw mode.
  if (display_) {
    int line = 0;
    int column = 0;
    if (tty_->query_cursor(line, column, options.position_timeout_ms) && line >= 1 && column >= 1) {
      start_line = std::min(line, height);
      start_column = std::min(column, width);
    }
  }

  screen_ = std::make_unique<Screen>(width, height, display_.get());
  const bool screen_route = stdout_tty_ && !dumb;
  if (!screen_route) {
    stream_ = std::make_unique<platform::OutputStream>(options.stdout_fd, stdout_tty_);
  }
  console_ = std::make_unique<Console>(*screen_, stream_.get(), start_line, start_column);
  if (tty_ && display_) {
    platform::TerminalDisplay* display = display_.get();
    tty_->set_redraw_handler([display] { display->redraw_if_asked(); });
  }
}

ConsoleSession::~ConsoleSession() {
  restore();
}

platform::Terminal* ConsoleSession::terminal() {
  return stdin_tty_ ? tty_.get() : nullptr;
}

void ConsoleSession::restore() {
  if (restored_) return;
  restored_ = true;
  console_->flush();
  platform::restore_terminal_now();
  if (display_) display_->end();
  if (tty_) {
    tty_->set_redraw_handler(nullptr);
    tty_->leave_raw();
  }
  platform::record_terminal(platform::TerminalRecord{});
  if (signals_installed_) platform::remove_signal_handlers();
}

}  // namespace dbfpeek

// Deciding the routes at start, having the terminal set up, wiring the
// console and the keys, and restoring the terminal.
#include "services/console/console_session.h"

#include <algorithm>
#include <utility>

#include "platform/key_source.h"
#include "platform/output_stream.h"
#include "platform/process.h"
#include "platform/stdin_keys.h"
#include "platform/stream_glyphs.h"
#include "platform/terminal_charset.h"
#include "platform/terminal_keys.h"
#include "platform/terminal_session.h"

namespace dbfpeek {
namespace {

constexpr int standard_width = 80;
constexpr int standard_height = 25;

}  // namespace

ConsoleSession::ConsoleSession() : ConsoleSession(ConsoleSessionOptions{}) {}

ConsoleSession::ConsoleSession(const ConsoleSessionOptions& options)
    : options_(options),
      routes_(decide_routes(options)),
      width_(standard_width),
      height_(standard_height),
      terminal_(std::make_unique<platform::TerminalSession>()) {
  start_terminal();
  wire_objects();
}

ConsoleSession::Routes ConsoleSession::decide_routes(const ConsoleSessionOptions& options) {
  Routes routes;
  routes.stdin_tty = platform::is_terminal(options.stdin_fd);
  routes.stdout_tty = platform::is_terminal(options.stdout_fd);
  const std::string term = options.term ? *options.term : platform::terminal_type();
  routes.dumb = term == "dumb";
  routes.linux_console = term.rfind("linux", 0) == 0;
  return routes;
}

// The screen is the terminal when either standard stream is one. W and H
// follow the terminal's size at start (grid_size_for); the display draws the
// grid on the terminal unless TERM is dumb.
void ConsoleSession::start_terminal() {
  platform::TerminalSession::Start how;
  how.stdin_fd = options_.stdin_fd;
  how.stdin_tty = routes_.stdin_tty;
  how.stdout_fd = options_.stdout_fd;
  how.stdout_tty = routes_.stdout_tty;
  how.width = width_;
  how.height = height_;
  how.fit_grid = [](int lines, int columns, int& width, int& height) {
    const GridSize size = grid_size_for(lines, columns);
    width = size.width;
    height = size.height;
  };
  how.draw = !routes_.dumb;
  if (how.draw && (routes_.stdin_tty || routes_.stdout_tty)) {
    how.charset = charset();
    terminal_utf8_ = how.charset.form == platform::GlyphForm::utf8;
  }
  how.linux_console = routes_.linux_console;
  how.install_handlers = options_.install_signal_handlers;
  how.sigint_is_break = routes_.stdin_tty;
  const platform::TerminalSession::Started started = terminal_->start(how);
  width_ = started.width;
  height_ = started.height;
}

platform::TerminalCharset ConsoleSession::charset() const {
  platform::TerminalCharset set;
  if (options_.utf8) {
    set.form = *options_.utf8 ? platform::GlyphForm::utf8 : platform::GlyphForm::ascii;
  } else {
    set = platform::terminal_charset();
  }
  return set;
}

// Asked only after the start (the handlers can give the terminal back then),
// and only when output comes before the first clear: the answer may take the
// whole timeout, and a signal meanwhile must not leave raw mode. From then on
// a position report, however late, is no key; without an answer the display
// draws at the terminal's cursor.
bool ConsoleSession::ask_start_position(int& line, int& column) {
  if (terminal_keys_ != nullptr) terminal_keys_->expect_position_reports();
  if (terminal_->ask_start_position(line, column, options_.position_timeout_ms) && line >= 1 &&
      column >= 1) {
    line = std::min(line, height_);
    column = std::min(column, width_);
    return true;
  }
  if (terminal_->display() != nullptr) terminal_->display()->draw_at_cursor();
  return false;
}

void ConsoleSession::wire_objects() {
  platform::Display* display = terminal_->display();
  if (!routes_.screen_route()) {
    stream_ = std::make_unique<platform::OutputStream>(options_.stdout_fd, routes_.stdout_tty);
    // A terminal without screen handling shows the text in its own set.
    if (routes_.stdout_tty) {
      stream_glyphs_ = std::make_unique<platform::StreamGlyphs>(*stream_, charset());
      display = stream_glyphs_.get();
    }
  }
  screen_ = std::make_unique<Screen>(width_, height_, display);
  console_ = std::make_unique<Console>(*screen_, stream_.get());
  if (routes_.screen_route()) {
    console_->ask_start_when_needed(
        [this](int& line, int& column) { return ask_start_position(line, column); });
  }
  platform::TerminalSession& session = *terminal_;
  auto interrupted = [&session] { return session.take_interrupt(); };
  if (terminal() != nullptr) {
    platform::TerminalKeys::Options key_options;
    key_options.interrupted = interrupted;
    key_options.utf8 = terminal_utf8_;
    auto keys = std::make_unique<platform::TerminalKeys>(session, key_options);
    terminal_keys_ = keys.get();
    keys_ = std::move(keys);
  } else {
    keys_ = std::make_unique<platform::StdinKeys>(
        options_.stdin_fd, interrupted, [&session](int fd) { return session.wait_readable(fd); },
        [&session] { session.apply_signals_if_any(); });
  }
}

ConsoleSession::~ConsoleSession() {
  restore();
}

platform::Terminal* ConsoleSession::terminal() {
  return terminal_->has_keyboard() ? terminal_.get() : nullptr;
}

void ConsoleSession::restore() {
  if (restored_) return;
  restored_ = true;
  // A terminal without screen handling has no restore of its own to give
  // the shell's prompt a line: end the last one, as the screen route does.
  if (routes_.dumb && routes_.stdout_tty && console_->stream_column() != 1) console_->end_line();
  console_->flush();
  terminal_->end();
}

}  // namespace dbfpeek

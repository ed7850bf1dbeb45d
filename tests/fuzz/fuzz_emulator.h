// A terminal emulator (libvterm) for the fuzz targets that replay what the
// terminal display sent: its cells, the cursor and whether it is shown.
#pragma once

#include <vterm.h>

#include <map>
#include <string>

#include "platform/code_pages.h"

namespace dbfpeek::fuzz {

class Emulator {
 public:
  Emulator(int rows, int columns) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
      if (prop == VTERM_PROP_CURSORVISIBLE) static_cast<Emulator*>(user)->visible_ = value->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }
  Emulator(const Emulator&) = delete;
  Emulator& operator=(const Emulator&) = delete;

  void feed(const std::string& bytes) {
    if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
  }
  // The terminal's window changed size, as a terminal's does when dragged.
  void resize(int rows, int columns) { vterm_set_size(vt_, rows, columns); }
  char32_t cell(int line, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{line - 1, column - 1}, &c);
    return c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  }
  // How many cells libvterm gives a character after a letter: 0 when it
  // joins it, 1 or 2. Its tables are older than the program's (Unicode 14):
  // where the two differ a terminal of such tables shows the line otherwise,
  // which no display can help.
  static int width_of(char32_t c) {
    static std::map<char32_t, int> known;
    const auto at = known.find(c);
    if (at != known.end()) return at->second;
    VTerm* probe = vterm_new(2, 10);
    vterm_set_utf8(probe, 1);
    vterm_screen_reset(vterm_obtain_screen(probe), 1);
    std::string bytes = "a";
    platform::append_utf8(bytes, c);
    vterm_input_write(probe, bytes.data(), bytes.size());
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(probe), &pos);
    vterm_free(probe);
    return known[c] = pos.col - 1;
  }
  bool visible() const { return visible_; }
  void cursor(int& line, int& column) const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    line = pos.row + 1;
    column = pos.col + 1;
  }

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  VTermScreenCallbacks callbacks_{};
  bool visible_ = true;
};

}  // namespace dbfpeek::fuzz

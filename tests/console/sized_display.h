// A display that only tells a terminal size, for the tests of a grid that
// takes the terminal's size at a cleared screen.
#pragma once

#include "platform/display.h"

namespace dbfpeek::testing {

class SizedDisplay : public platform::Display {
 public:
  SizedDisplay(int lines, int columns) : lines_(lines), columns_(columns) {}
  void scrolled() override {}
  void cleared() override {}
  void bell() override {}
  void update(const platform::DisplayView&) override {}
  bool terminal_size(int& lines, int& columns) override {
    lines = lines_;
    columns = columns_;
    return true;
  }
  void resize(int lines, int columns) {
    lines_ = lines;
    columns_ = columns;
  }

 private:
  int lines_;
  int columns_;
};

}  // namespace dbfpeek::testing

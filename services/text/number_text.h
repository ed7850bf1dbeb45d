// Number texts exactly as the screens show them: a sign character (blank or
// minus), then at most seven significant digits in fixed or exponent notation.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/text/text_ops.h"

namespace dbfpeek::NumberText {

// A number text built in place, so that printing a number needs no storage
// of its own. Room for the longest text (sign, seven digits, point, exponent:
// at most 13 bytes) and the blank a printed number takes after it.
class NumberChars {
 public:
  void push(char c) {
    if (size_ < bytes_.size()) bytes_[size_++] = c;
  }
  void append(std::string_view s) {
    const std::size_t n = std::min(s.size(), bytes_.size() - size_);
    std::copy_n(s.data(), n, bytes_.data() + size_);
    size_ += n;
  }
  void clear() { size_ = 0; }
  std::string_view view() const { return std::string_view(bytes_.data(), size_); }

 private:
  std::array<char, 16> bytes_{};
  std::size_t size_ = 0;
};

// single_text(value) and the blank a printed number takes after it, for
// values that mostly go up by one from the last (a record number): from a
// whole number of 1 to 9,999,998, whose text is its digits, the next one's
// text is the last one's with its digits counted on by one (the carry taken
// on, a digit more after all nines); any other value's text is made by
// single_text. The texts are single_text's exactly: the test compares them for
// every whole number counted through.
class CountedSingleItem {
 public:
  std::string_view item(float value) {
    // The usual step, the next whole number with no carry: its last digit
    // counted on, where it is asked for.
    if (counting_ && value == value_ + 1.0f && value <= last_counted_from &&
        bytes_[size_ - 2] != '9') {
      ++bytes_[size_ - 2];
      value_ = value;
      return std::string_view(bytes_.data(), size_);
    }
    return other_item(value);
  }

 private:
  // Up to here the next whole number's text is still its plain digits: seven
  // significant digits are all single precision shows.
  static constexpr float last_counted_from = 9999998.0f;
  std::string_view other_item(float value);

  std::array<char, 16> bytes_{};
  std::size_t size_ = 0;
  float value_ = 0.0f;
  bool counting_ = false;  // bytes_ is the blank, the digits of value_, the blank
};

Text int_text(int16_t value);
Text single_text(float value);

// The same texts, written into `out` (which they replace).
void int_text(int16_t value, NumberChars& out);
void single_text(float value, NumberChars& out);

}  // namespace dbfpeek::NumberText

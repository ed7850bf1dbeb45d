// The first step of every number text: a single-precision magnitude written
// with 16 significant decimal digits, correctly rounded, an exact half up.
#pragma once

#include <string>

namespace dbfpeek::NumberText {

// The magnitude is digits (exactly 16 of them, the first not zero, trailing
// zeros kept) read as an integer, times ten to the power exponent.
struct DecimalDigits {
  std::string digits;
  int exponent = 0;
};

inline constexpr int rounded_digit_count = 16;

// Adds one to the last of the digits (there is at least one), carrying
// through the 9s before it. When every digit was a 9 they become a 1 and
// zeros, as many digits as before, and the exponent grows by one.
void round_up_last_digit(std::string& digits, int& exponent);

// The sign of magnitude is ignored; it must be finite and not zero (zero
// gives sixteen zero digits).
DecimalDigits sixteen_digits(float magnitude);

}  // namespace dbfpeek::NumberText

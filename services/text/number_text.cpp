// Number texts: the sign character, then the digits in the one display style
// of the screens (seven significant digits at most, halves rounded up, fixed
// notation unless the number is too large or its digits reach too far right).
#include "services/text/number_text.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "services/text/decimal_digits.h"

namespace dbfpeek::NumberText {

namespace {

constexpr int shown_digit_count = 7;

void drop_trailing_zeros(std::string& digits, int& exponent) {
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
    ++exponent;
  }
}

// Keeps seven digits, adding one to the seventh when the eighth is 5 or more.
void reduce_to_shown_digits(std::string& digits, int& exponent) {
  if (digits.size() <= static_cast<std::size_t>(shown_digit_count)) return;
  const bool round_up = digits[shown_digit_count] >= '5';
  exponent += static_cast<int>(digits.size()) - shown_digit_count;
  digits.resize(shown_digit_count);
  if (round_up) round_up_last_digit(digits, exponent);
}

// The magnitude D * 10^x with D of n digits: digits holds D.
std::string fixed_notation(const std::string& digits, int exponent) {
  const int n = static_cast<int>(digits.size());
  const int before_point = n + exponent;
  if (before_point >= n) return digits + std::string(static_cast<std::size_t>(exponent), '0');
  if (before_point > 0) {
    return digits.substr(0, static_cast<std::size_t>(before_point)) + "." +
           digits.substr(static_cast<std::size_t>(before_point));
  }
  std::string text(1, '.');
  text.append(static_cast<std::size_t>(-before_point), '0');
  text += digits;
  return text;
}

std::string exponent_notation(const std::string& digits, int exponent) {
  const int n = static_cast<int>(digits.size());
  const int e = exponent + n - 1;
  std::string text = digits.substr(0, 1);
  if (n > 1) {
    text += '.';
    text.append(digits, 1);
  }
  text += e >= 0 ? "E+" : "E-";
  const int size = std::abs(e);
  if (size < 10) text += '0';
  text += std::to_string(size);
  return text;
}

}  // namespace

Text int_text(int16_t value) {
  const int wide = value;
  Text text(1, wide < 0 ? '-' : ' ');
  text += std::to_string(std::abs(wide));
  return text;
}

Text single_text(float value) {
  const Text sign = std::signbit(value) && value != 0.0f ? "-" : " ";
  if (value == 0.0f) return " 0";
  // Overflow raises its code before a value gets here, so these never reach a
  // screen; they still get a defined text.
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return sign + "Inf";

  DecimalDigits rounded = sixteen_digits(value);
  std::string digits = rounded.digits;
  int exponent = rounded.exponent;
  drop_trailing_zeros(digits, exponent);
  reduce_to_shown_digits(digits, exponent);
  drop_trailing_zeros(digits, exponent);

  const int n = static_cast<int>(digits.size());
  const bool fixed = std::abs(exponent) <= shown_digit_count && n + exponent <= shown_digit_count;
  return sign + (fixed ? fixed_notation(digits, exponent) : exponent_notation(digits, exponent));
}

}  // namespace dbfpeek::NumberText

// Number texts: the sign character, then the digits in the one display style
// of the screens (seven significant digits at most, halves rounded up, fixed
// notation unless the number is too large or its digits reach too far right).
// Every step works on a few bytes in place: a record screen prints numbers
// for every record, and none of them needs storage of its own.
#include "services/text/number_text.h"

#include <cmath>
#include <cstdlib>

#include "services/text/decimal_digits.h"

namespace dbfpeek::NumberText {

namespace {

constexpr int shown_digit_count = 7;

// A magnitude as up to 16 decimal digits D read as an integer, times ten to
// the power exponent.
struct Digits {
  std::array<char, rounded_digit_count> d{};
  int n = 0;
  int exponent = 0;
};

// The decimal digits of value, the first not zero (a lone 0 for 0), written
// backwards so that they end just before `end`; returns the first.
char* decimal_before(uint64_t value, char* end) {
  do {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  return end;
}

void append_decimal(uint64_t value, Digits& to) {
  char digits[20];
  char* const end = digits + sizeof digits;
  for (const char* c = decimal_before(value, end); c != end; ++c) {
    to.d[static_cast<std::size_t>(to.n++)] = *c;
  }
}

void append_decimal(uint32_t value, NumberChars& out) {
  char digits[10];
  char* const end = digits + sizeof digits;
  const char* const first = decimal_before(value, end);
  out.append(std::string_view(first, static_cast<std::size_t>(end - first)));
}

// The 16 correctly rounded digits of the magnitude. Below 10^16 a whole
// number is its own exact expansion, of at most 16 digits: those digits are
// the rounded ones (sixteen_digits would give them followed by zeros, and
// the zeros are dropped next), so no wide arithmetic is needed.
Digits rounded_digits(float value) {
  Digits out;
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude < 1e16 && magnitude == std::floor(magnitude)) {
    append_decimal(static_cast<uint64_t>(magnitude), out);
    return out;
  }
  const DecimalDigits rounded = sixteen_digits(value);
  for (char c : rounded.digits) out.d[static_cast<std::size_t>(out.n++)] = c;
  out.exponent = rounded.exponent;
  return out;
}

void drop_trailing_zeros(Digits& digits) {
  while (digits.n > 1 && digits.d[static_cast<std::size_t>(digits.n - 1)] == '0') {
    --digits.n;
    ++digits.exponent;
  }
}

// Keeps seven digits, adding one to the seventh when the eighth is 5 or more.
void reduce_to_shown_digits(Digits& digits) {
  if (digits.n <= shown_digit_count) return;
  const bool round_up = digits.d[shown_digit_count] >= '5';
  digits.exponent += digits.n - shown_digit_count;
  digits.n = shown_digit_count;
  if (round_up)
    round_up_last_digit(std::span<char>(digits.d.data(), shown_digit_count), digits.exponent);
}

std::string_view digit_view(const Digits& digits, int from, int to) {
  return std::string_view(digits.d.data() + from, static_cast<std::size_t>(to - from));
}

// The magnitude D * 10^x with D of n digits.
void fixed_notation(const Digits& digits, NumberChars& out) {
  const int n = digits.n;
  const int before_point = n + digits.exponent;
  if (before_point >= n) {
    out.append(digit_view(digits, 0, n));
    for (int i = 0; i < digits.exponent; ++i) out.push('0');
  } else if (before_point > 0) {
    out.append(digit_view(digits, 0, before_point));
    out.push('.');
    out.append(digit_view(digits, before_point, n));
  } else {
    out.push('.');
    for (int i = 0; i < -before_point; ++i) out.push('0');
    out.append(digit_view(digits, 0, n));
  }
}

void exponent_notation(const Digits& digits, NumberChars& out) {
  const int n = digits.n;
  const int e = digits.exponent + n - 1;
  out.push(digits.d[0]);
  if (n > 1) {
    out.push('.');
    out.append(digit_view(digits, 1, n));
  }
  out.append(e >= 0 ? "E+" : "E-");
  const int size = std::abs(e);
  if (size < 10) out.push('0');
  append_decimal(static_cast<uint32_t>(size), out);
}

}  // namespace

void int_text(int16_t value, NumberChars& out) {
  const int wide = value;
  out.clear();
  out.push(wide < 0 ? '-' : ' ');
  append_decimal(static_cast<uint32_t>(std::abs(wide)), out);
}

void single_text(float value, NumberChars& out) {
  out.clear();
  const char sign = std::signbit(value) && value != 0.0f ? '-' : ' ';
  if (value == 0.0f) {
    out.append(" 0");
    return;
  }
  // Overflow raises its code before a value gets here, so these never reach a
  // screen; they still get a defined text.
  if (std::isnan(value)) {
    out.append(" NaN");
    return;
  }
  out.push(sign);
  if (std::isinf(value)) {
    out.append("Inf");
    return;
  }

  // A whole number of at most seven digits shows as its digits: they are
  // all significant, none is rounded away, and the notation is fixed.
  const double magnitude = std::fabs(static_cast<double>(value));
  if (magnitude < 1e7 && magnitude == std::floor(magnitude)) {
    append_decimal(static_cast<uint32_t>(magnitude), out);
    return;
  }

  Digits digits = rounded_digits(value);
  drop_trailing_zeros(digits);
  reduce_to_shown_digits(digits);
  drop_trailing_zeros(digits);

  const bool fixed = std::abs(digits.exponent) <= shown_digit_count &&
                     digits.n + digits.exponent <= shown_digit_count;
  if (fixed) {
    fixed_notation(digits, out);
  } else {
    exponent_notation(digits, out);
  }
}

Text int_text(int16_t value) {
  NumberChars out;
  int_text(value, out);
  return Text(out.view());
}

Text single_text(float value) {
  NumberChars out;
  single_text(value, out);
  return Text(out.view());
}

// Every item but the next whole number with no carry (item).
std::string_view CountedSingleItem::other_item(float value) {
  // The same whole number again (the heading after a pause): the same text.
  if (counting_ && value == value_) return std::string_view(bytes_.data(), size_);
  if (counting_ && value == value_ + 1.0f) {
    // The digits stand between the sign's blank and the trailing blank.
    std::size_t i = size_ - 2;
    while (bytes_[i] == '9') bytes_[i--] = '0';
    if (i == 0) {
      // All nines: one digit more, a 1 in front of the zeros.
      bytes_[1] = '1';
      bytes_[size_ - 1] = '0';
      bytes_[size_++] = ' ';
    } else {
      ++bytes_[i];
    }
    // Counted on from a whole number of 1 or more: whole and above 1, so
    // the count goes on while the number stays in the counted range.
    value_ = value;
    counting_ = value <= last_counted_from;
    return std::string_view(bytes_.data(), size_);
  } else {
    NumberChars text;
    single_text(value, text);
    text.push(' ');
    const std::string_view made = text.view();
    std::copy(made.begin(), made.end(), bytes_.begin());
    size_ = made.size();
  }
  value_ = value;
  counting_ = value >= 1.0f && value <= last_counted_from && value == std::floor(value);
  return std::string_view(bytes_.data(), size_);
}

}  // namespace dbfpeek::NumberText

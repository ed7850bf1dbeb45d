// The decimal form of a number answer: sign, digits with at most one point,
// exponent with E or D, type mark. Blanks anywhere are ignored, so the
// syntax is read from the answer with its blanks taken out.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "services/keyboard/answer_number_forms.h"

namespace dbfpeek {

namespace {

constexpr double single_overflow_threshold = 0x1.ffffffp+127;

// Only this many significant digits make up the value; later ones still
// count for its size.
constexpr std::size_t used_digit_count = 18;

// Larger exponents all mean overflow or underflow; capping keeps the sums
// far from the integer limits.
constexpr int64_t exponent_cap = 1000000;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

bool is_exponent_letter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// What the syntax found: the value is (negative ? -1 : 1) * significant *
// 10^(scale + exponent).
struct DecimalNumber {
  bool negative = false;
  std::string significant;  // at most 18 digits, the first not zero
  int64_t scale = 0;
  bool has_point = false;
  bool has_exponent = false;
  int64_t exponent = 0;
  char type_mark = 0;
};

// Reads the whole blank-free answer; false when it breaks the syntax.
bool read_decimal(const std::string& s, DecimalNumber& number) {
  std::size_t at = 0;
  auto next = [&] { return at < s.size() ? s[at] : '\0'; };
  if (next() == '+' || next() == '-') number.negative = s[at++] == '-';
  for (;; ++at) {
    const char c = next();
    if (c == '.' && !number.has_point) {
      number.has_point = true;
    } else if (is_digit(c)) {
      if (number.significant.empty() && c == '0') {
        if (number.has_point) --number.scale;
      } else if (number.significant.size() < used_digit_count) {
        number.significant += c;
        if (number.has_point) --number.scale;
      } else if (!number.has_point) {
        ++number.scale;  // dropped without rounding, but still a place
      }
    } else {
      break;
    }
  }
  if (is_exponent_letter(next())) {
    number.has_exponent = true;
    ++at;
    bool negative_exponent = false;
    if (next() == '+' || next() == '-') negative_exponent = s[at++] == '-';
    for (; is_digit(next()); ++at) {
      number.exponent = std::min(number.exponent * 10 + (next() - '0'), exponent_cap);
    }
    if (negative_exponent) number.exponent = -number.exponent;
  }
  if (is_type_mark(next())) number.type_mark = s[at++];
  return at == s.size();
}

// The integer marks take an integer written as one, within their range.
bool fits_integer_mark(const DecimalNumber& number) {
  if (number.type_mark != '%' && number.type_mark != '&') return true;
  if (number.has_point || number.has_exponent) return false;
  // No point, so scale counts dropped digits and the value is an integer.
  if (number.significant.size() + static_cast<std::size_t>(number.scale) > 10) return false;
  int64_t value = 0;
  for (char c : number.significant) value = value * 10 + (c - '0');
  for (int64_t i = 0; i < number.scale; ++i) value *= 10;
  if (number.negative) value = -value;
  if (number.type_mark == '%') return value >= INT16_MIN && value <= INT16_MAX;
  return value >= INT32_MIN && value <= INT32_MAX;
}

}  // namespace

AnswerOutcome<float> parse_decimal_answer(const Text& answer) {
  std::string compact;
  for (char c : answer) {
    if (c != ' ') compact += c;
  }
  DecimalNumber number;
  if (!read_decimal(compact, number)) return rejected_number(ErrorCode::none);
  if (!fits_integer_mark(number)) return rejected_number(ErrorCode::type_mismatch);
  // All digits zero, or none at all: plus zero whatever the sign.
  if (number.significant.empty()) return AnswerOutcome<float>{0.0f, ErrorCode::none};

  // strtod rounds correctly to double; the cast then rounds that to single,
  // both to nearest with ties to even.
  const std::string canonical =
      number.significant + "e" + std::to_string(number.scale + number.exponent);
  double value = std::strtod(canonical.c_str(), nullptr);
  // From halfway between the largest single and 2^128 on, rounding gives
  // infinity; testing before the cast keeps the cast within its range.
  if (value >= single_overflow_threshold) return rejected_number(ErrorCode::overflow);
  if (number.negative) value = -value;
  return AnswerOutcome<float>{static_cast<float>(value), ErrorCode::none};
}

}  // namespace dbfpeek

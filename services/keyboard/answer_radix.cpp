// The radix form of a number answer: &H hexadecimal, &O or a bare & octal,
// an optional sign right after the prefix, the digits with no blank among
// them and a type mark directly after the last digit.
#include <cstdint>

#include "services/keyboard/answer_number_forms.h"

namespace dbfpeek {

namespace {

// The digit's value in the base, or -1 when it is not a digit of it.
int digit_value(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < base ? value : -1;
}

AnswerOutcome<float> accepted(int64_t value) {
  return AnswerOutcome<float>{static_cast<float>(static_cast<double>(value)), ErrorCode::none};
}

int32_t as_int32(int64_t value) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace

AnswerOutcome<float> parse_radix_answer(const Text& answer, std::size_t ampersand) {
  std::size_t at = ampersand + 1;
  auto next = [&] { return at < answer.size() ? answer[at] : '\0'; };
  int base = 8;
  if (next() == 'H' || next() == 'h') {
    base = 16;
    ++at;
  } else if (next() == 'O' || next() == 'o') {
    ++at;
  }
  bool has_sign = false;
  bool negative = false;
  if (next() == '+' || next() == '-') {
    has_sign = true;
    negative = answer[at++] == '-';
  }
  uint64_t read = 0;
  bool too_wide = false;
  for (int digit = digit_value(next(), base); digit >= 0; digit = digit_value(next(), base)) {
    read = read * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
    if (read > UINT32_MAX) {
      too_wide = true;
      read &= UINT32_MAX;  // the outcome is a rejection; this only keeps read small
    }
    ++at;
  }
  char type_mark = 0;
  if (is_type_mark(next())) type_mark = answer[at++];
  if (answer.find_first_not_of(' ', at) != Text::npos) return rejected_number(ErrorCode::none);
  if (too_wide) return rejected_number(ErrorCode::overflow);

  const int64_t signed_read = negative ? -static_cast<int64_t>(read) : static_cast<int64_t>(read);
  if (type_mark == '%') {
    if (negative) {
      if (signed_read < INT16_MIN || signed_read > -1)
        return rejected_number(ErrorCode::type_mismatch);
      return accepted(signed_read);
    }
    if (read > UINT16_MAX) return rejected_number(ErrorCode::type_mismatch);
    return accepted(static_cast<int16_t>(static_cast<uint16_t>(read)));
  }
  if (type_mark == '&') {
    if (negative) {
      if (signed_read < INT32_MIN) return rejected_number(ErrorCode::type_mismatch);
      return accepted(signed_read);
    }
    if (read > INT32_MAX) return rejected_number(ErrorCode::type_mismatch);
    return accepted(static_cast<int64_t>(read));
  }
  if (!has_sign && read <= UINT16_MAX) {
    return accepted(static_cast<int16_t>(static_cast<uint16_t>(read)));
  }
  return accepted(as_int32(signed_read));
}

}  // namespace dbfpeek

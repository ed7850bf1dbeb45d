// The two written forms of a number answer, decided by the answer's first
// byte that is not a blank: "&" starts the radix form, anything else the
// decimal form. Each gives the whole outcome for the whole answer.
#pragma once

#include <cstddef>

#include "services/keyboard/answer.h"

namespace dbfpeek {

// The marks that may end a number: ! single, # double, % 16-bit and & 32-bit
// integer.
inline bool is_type_mark(char c) {
  return c == '!' || c == '#' || c == '%' || c == '&';
}

inline AnswerOutcome<float> rejected_number(ErrorCode code) {
  return AnswerOutcome<float>{std::nullopt, code};
}

AnswerOutcome<float> parse_decimal_answer(const Text& answer);

// ampersand is the index of the "&" that starts the number.
AnswerOutcome<float> parse_radix_answer(const Text& answer, std::size_t ampersand);

}  // namespace dbfpeek

// The two written forms of a number answer, decided by the answer's first
// byte that is not a blank: "&" starts the radix form, anything else the
// decimal form. Each gives the whole outcome for the whole answer.
#pragma once

#include <cstddef>

#include "services/keyboard/answer.h"

namespace dbfpeek {

AnswerOutcome<float> parse_decimal_answer(const Text& answer);

// ampersand is the index of the "&" that starts the number.
AnswerOutcome<float> parse_radix_answer(const Text& answer, std::size_t ampersand);

}  // namespace dbfpeek

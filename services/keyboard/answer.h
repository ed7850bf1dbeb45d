// Turning a typed answer into the value its caller asked for: a text for a
// line, a single-precision number for a number. Pure functions of the answer.
#pragma once

#include <optional>

#include "services/files/error_code.h"
#include "services/text/text_ops.h"

namespace dbfpeek {

// Accepted with a value, or rejected with no code, with overflow or with
// type_mismatch.
template <typename T>
struct AnswerOutcome {
  std::optional<T> value;                      // set when accepted
  ErrorCode rejection_code = ErrorCode::none;  // meaningful only when rejected

  bool accepted() const { return value.has_value(); }
};

AnswerOutcome<Text> parse_text_answer(const Text& answer);
AnswerOutcome<float> parse_number_answer(const Text& answer);

}  // namespace dbfpeek

// The two answer conversions: a typed line becomes one text item, or one
// number in its decimal or radix form.
#include "services/keyboard/answer.h"

#include <cstddef>
#include <utility>

#include "services/keyboard/answer_number_forms.h"

namespace dbfpeek {

namespace {

constexpr char blank = ' ';
constexpr char quote = '"';

std::size_t first_non_blank(const Text& answer) {
  std::size_t at = 0;
  while (at < answer.size() && answer[at] == blank) ++at;
  return at;
}

bool only_blanks_from(const Text& answer, std::size_t at) {
  return answer.find_first_not_of(blank, at) == Text::npos;
}

AnswerOutcome<Text> accepted_text(Text text) {
  return AnswerOutcome<Text>{std::move(text), ErrorCode::none};
}

AnswerOutcome<Text> rejected_text() {
  return AnswerOutcome<Text>{std::nullopt, ErrorCode::none};
}

}  // namespace

AnswerOutcome<Text> parse_text_answer(const Text& answer) {
  const std::size_t start = first_non_blank(answer);
  if (start < answer.size() && answer[start] == quote) {
    const std::size_t close = answer.find(quote, start + 1);
    if (close == Text::npos) return accepted_text(answer.substr(start + 1));
    if (!only_blanks_from(answer, close + 1)) return rejected_text();
    return accepted_text(answer.substr(start + 1, close - start - 1));
  }
  // An unquoted answer holds exactly one item, so any comma rejects it.
  if (answer.find(',', start) != Text::npos) return rejected_text();
  const std::size_t last = answer.find_last_not_of(blank);
  if (last == Text::npos || last < start) return accepted_text(Text());
  return accepted_text(answer.substr(start, last - start + 1));
}

AnswerOutcome<float> parse_number_answer(const Text& answer) {
  const std::size_t start = first_non_blank(answer);
  if (start < answer.size() && answer[start] == '&') return parse_radix_answer(answer, start);
  return parse_decimal_answer(answer);
}

}  // namespace dbfpeek

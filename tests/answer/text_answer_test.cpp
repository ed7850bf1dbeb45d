// Text answers: one item per line, quoted or not.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "services/keyboard/answer.h"

namespace dbfpeek {
namespace {

// Each row goes through parse_text_answer and the outcome's optional value must equal the row's,
// so nullopt stands for a refusal while an empty Text is an accepted answer. A second test sends
// 255 bytes, then bytes above 127, through the same call and expects them back unchanged.
TEST(TextAnswer, AcceptedAndRejected) {
  struct Case {
    const char* answer;
    std::optional<Text> text;  // nullopt: rejected
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"   ", ""},
      {"customer", "customer"},
      {"  customer  ", "customer"},
      {"Sales Data", "Sales Data"},
      {"a,b", std::nullopt},
      {"ab,", std::nullopt},
      {",", std::nullopt},
      {"  ,", std::nullopt},
      {"\"a,b\"", "a,b"},
      {"  \" a b \"  ", " a b "},
      {"\"never closed, ", "never closed, "},
      {"\"", ""},
      {"\"\"", ""},
      {"\"\"   ", ""},
      {"\"ab\"c", std::nullopt},
      {"\"ab\" c", std::nullopt},
      {"\"ab\",c", std::nullopt},
      {"\"ab\"\"", std::nullopt},
      {"ab\"cd", "ab\"cd"},
      {"ab\"c,d\"", std::nullopt},  // the quote is ordinary, so the comma counts
      {"a\tb\t", "a\tb\t"},         // only blanks are trimmed
      {"\tab", "\tab"},
      {"c:\\data\\sales.dbf", "c:\\data\\sales.dbf"},
      {"MiXeD", "MiXeD"},
  };
  for (const Case& c : cases) {
    const AnswerOutcome<Text> outcome = parse_text_answer(c.answer);
    EXPECT_EQ(outcome.value, c.text) << '[' << c.answer << ']';
    // Checked on refused rows too: a text refusal carries code 0, so the missing value tells it
    // from an accepted answer, not the code.
    EXPECT_EQ(outcome.rejection_code, 0) << '[' << c.answer << ']';
  }
}

TEST(TextAnswer, KeepsEveryByteOfALongAnswer) {
  const Text answer(255, 'x');
  EXPECT_EQ(parse_text_answer(answer).value, answer);
  // Bytes with the top bit set are negative where char is signed; they must pass as ordinary text.
  const Text high = "\x80\xE4\xFF";
  EXPECT_EQ(parse_text_answer(high).value, high);
}

}  // namespace
}  // namespace dbfpeek

// Answer conversion on arbitrary answers: the text rules and the number rules
// (decimal and radix forms, type marks) checked against the rules written out
// here once more. The decimal value is computed independently: the first 18
// significant digits, the rest as zeros, read by the C library's correctly
// rounding strtod and rounded once more to single precision.
//
// Input: the answer (at most 255 bytes are used, the longest a line holds).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "services/keyboard/answer.h"
#include "tests/fuzz/fuzz_support.h"

namespace dbfpeek::fuzz {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The expected outcome: a value, a rejection code, or nothing when the rules
// leave it open (several failures at once, a radix number beyond 32 bits).
struct Expected {
  bool known = false;
  bool accepted = false;
  float value = 0;
  int code = 0;
  bool any_rejection = false;  // some rejection, code not settled
};

Expected accept(float v) {
  return {true, true, v, 0, false};
}
Expected reject(int code) {
  return {true, false, 0, code, false};
}
Expected rejected_somehow() {
  return {true, false, 0, 0, true};
}

std::string without_blanks(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c != ' ') out += c;
  }
  return out;
}

Expected decimal(const std::string& answer) {
  const std::string s = without_blanks(answer);
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  std::string digits;
  int point_at = -1;  // digits before the point
  bool point = false;
  for (; i < s.size(); ++i) {
    if (is_digit(s[i])) {
      digits += s[i];
    } else if (s[i] == '.' && !point) {
      point = true;
      point_at = static_cast<int>(digits.size());
    } else {
      break;
    }
  }
  if (!point) point_at = static_cast<int>(digits.size());
  bool exponent = false;
  long exp_value = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    exponent = true;
    ++i;
    bool exp_negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) exp_negative = s[i++] == '-';
    for (; i < s.size() && is_digit(s[i]); ++i) {
      if (exp_value < 100000000) exp_value = exp_value * 10 + (s[i] - '0');
    }
    if (exp_negative) exp_value = -exp_value;
  }
  char mark = 0;
  if (i < s.size() && (s[i] == '!' || s[i] == '#' || s[i] == '%' || s[i] == '&')) mark = s[i++];
  if (i != s.size()) return rejected_somehow();

  // The value: the first 18 significant digits, later ones as zeros.
  size_t first = digits.find_first_not_of('0');
  double value = 0;
  if (first != std::string::npos) {
    std::string significant = digits.substr(first);
    const long before_point = point_at - static_cast<long>(first);
    for (size_t k = 18; k < significant.size(); ++k) significant[k] = '0';
    const long e = exp_value + before_point;
    std::string text = "0." + significant + "e" + std::to_string(e);
    value = std::strtod(text.c_str(), nullptr);
    if (negative) value = -value;
  }
  const float single = static_cast<float>(value);
  const bool overflow = std::isinf(single);
  if (mark == '%' || mark == '&') {
    const double low = mark == '%' ? -32768.0 : -2147483648.0;
    const double high = mark == '%' ? 32767.0 : 2147483647.0;
    const bool fits = !point && !exponent && value >= low && value <= high;
    if (!fits && overflow) return rejected_somehow();  // 6 or 13: both apply
    if (!fits) return reject(13);
  }
  if (overflow) return reject(6);
  return accept(single);
}

int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 99;
}

Expected radix(const std::string& answer, size_t at) {
  const std::string& s = answer;
  size_t i = at + 1;  // after '&'
  int base = 8;
  if (i < s.size() && (s[i] == 'H' || s[i] == 'h')) {
    base = 16;
    ++i;
  } else if (i < s.size() && (s[i] == 'O' || s[i] == 'o')) {
    ++i;
  }
  bool negative = false;
  bool sign = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    sign = true;
    negative = s[i++] == '-';
  }
  uint64_t v = 0;
  bool too_wide = false;
  for (; i < s.size() && digit_value(s[i]) < base; ++i) {
    v = v * base + digit_value(s[i]);
    if (v > 0xFFFFFFFFull) too_wide = true, v = 0xFFFFFFFFull + 1;
  }
  char mark = 0;
  if (i < s.size() && (s[i] == '!' || s[i] == '#' || s[i] == '%' || s[i] == '&')) mark = s[i++];
  for (; i < s.size(); ++i) {
    if (s[i] != ' ') return rejected_somehow();
  }
  if (too_wide) return {};
  if (sign && !negative) {
    // A plus sign makes the value a 32-bit one; with "%" the rules leave open
    // whether it then counts as a 16-bit value.
    if (mark == '%') return {};
    if (mark == '&' && v > 0x7FFFFFFF) return reject(13);
    return accept(static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(v))));
  }
  if (sign) {
    if (v == 0 || v > 0x7FFFFFFF) return {};
    const int64_t n = -static_cast<int64_t>(v);
    if (mark == '%' && n < -32768) return reject(13);
    return accept(static_cast<float>(n));
  }
  if (mark == '%') {
    if (v > 65535) return reject(13);
    return accept(static_cast<float>(static_cast<int16_t>(v)));
  }
  if (mark == '&') {
    if (v > 0x7FFFFFFF) return reject(13);
    return accept(static_cast<float>(v));
  }
  if (v <= 65535) return accept(static_cast<float>(static_cast<int16_t>(v)));
  return accept(static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(v))));
}

Expected number(const std::string& answer) {
  const size_t first = answer.find_first_not_of(' ');
  if (first != std::string::npos && answer[first] == '&') return radix(answer, first);
  return decimal(answer);
}

// The expected text answer, or nothing for a rejection.
std::optional<std::string> text(const std::string& answer) {
  size_t i = answer.find_first_not_of(' ');
  if (i == std::string::npos) return std::string();
  if (answer[i] == '"') {
    const size_t close = answer.find('"', i + 1);
    if (close == std::string::npos) return answer.substr(i + 1);
    if (answer.find_first_not_of(' ', close + 1) != std::string::npos) return std::nullopt;
    return answer.substr(i + 1, close - i - 1);
  }
  if (answer.find(',', i) != std::string::npos) return std::nullopt;
  std::string t = answer.substr(i);
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

}  // namespace
}  // namespace dbfpeek::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dbfpeek;
  using namespace dbfpeek::fuzz;
  std::string answer(reinterpret_cast<const char*>(data), std::min<size_t>(size, 255));
  // An answer never holds byte 0: the line editor cannot type it.
  for (char& c : answer) {
    if (c == '\0') c = ' ';
  }

  const AnswerOutcome<float> got = parse_number_answer(answer);
  if (got.accepted()) {
    FUZZ_CHECK(std::isfinite(*got.value));
  } else {
    FUZZ_CHECK(got.rejection_code == 0 || got.rejection_code == 6 || got.rejection_code == 13);
  }
  const Expected want = number(answer);
  if (want.known) {
    FUZZ_CHECK(got.accepted() == want.accepted);
    if (want.accepted) {
      FUZZ_CHECK(*got.value == want.value);
      FUZZ_CHECK(std::signbit(*got.value) == std::signbit(want.value) || want.value != 0);
    } else if (!want.any_rejection) {
      FUZZ_CHECK(got.rejection_code == want.code);
    }
  }

  const AnswerOutcome<Text> got_text = parse_text_answer(answer);
  const std::optional<std::string> want_text = text(answer);
  FUZZ_CHECK(got_text.accepted() == want_text.has_value());
  if (want_text) FUZZ_CHECK(*got_text.value == *want_text);
  if (!got_text.accepted()) FUZZ_CHECK(got_text.rejection_code == 0);
  return 0;
}

// The text operations: byte-exact, 1-based, raising illegal_function_call for
// arguments outside their domain before producing anything.
#include "services/text/text_ops.h"

#include <cstddef>

#include "services/files/viewer_error.h"

namespace dbfpeek::TextOps {

namespace {

bool is_blank(char c) {
  return c == ' ';
}

}  // namespace

Text concat(const Text& a, const Text& b) {
  if (a.size() + b.size() > static_cast<std::size_t>(max_text_length)) {
    raise_error(ErrorCode::illegal_function_call);
  }
  Text result;
  result.reserve(a.size() + b.size());
  result.append(a);
  result.append(b);
  return result;
}

bool text_equal(std::string_view a, std::string_view b) {
  return a == b;
}

int text_length(const Text& s) {
  return static_cast<int>(s.size());
}

Text char_text(int code) {
  if (code < 0 || code > 255) raise_error(ErrorCode::illegal_function_call);
  return Text(1, static_cast<char>(static_cast<unsigned char>(code)));
}

int first_code(const Text& s) {
  if (s.empty()) raise_error(ErrorCode::illegal_function_call);
  return static_cast<unsigned char>(s.front());
}

int find_text(const Text& s, const Text& t) {
  if (s.empty()) return 0;
  if (t.empty()) return 1;
  const std::size_t at = s.find(t);
  return at == Text::npos ? 0 : static_cast<int>(at) + 1;
}

Text left_part(const Text& s, int n) {
  if (n < 0) raise_error(ErrorCode::illegal_function_call);
  return s.substr(0, static_cast<std::size_t>(n));
}

Text middle_part(const Text& s, int start, int count) {
  // A count below 0 and a start below 1 both raise illegal_function_call.
  if (count < 0) raise_error(ErrorCode::illegal_function_call);
  if (start < 1) raise_error(ErrorCode::illegal_function_call);
  if (start == 1) return left_part(s, count);
  if (static_cast<std::size_t>(start) > s.size()) return Text();
  return s.substr(static_cast<std::size_t>(start) - 1, static_cast<std::size_t>(count));
}

Text blanks(int n) {
  // A text never exceeds max_text_length bytes, so a longer request is as
  // illegal as a negative one.
  if (n < 0 || n > max_text_length) raise_error(ErrorCode::illegal_function_call);
  return Text(static_cast<std::size_t>(n), ' ');
}

Text upper_case(const Text& s) {
  Text result = s;
  for (char& c : result) c = upper_letter(c);
  return result;
}

Text trim_leading(const Text& s) {
  std::size_t from = 0;
  while (from < s.size() && is_blank(s[from])) ++from;
  return s.substr(from);
}

Text trim_trailing(const Text& s) {
  std::size_t to = s.size();
  while (to > 0 && is_blank(s[to - 1])) --to;
  return s.substr(0, to);
}

Text field_text(const std::string& block, int offset, int n) {
  // The layouts only ask for bytes inside their block; a range reaching
  // outside it would read memory that is not the block's.
  if (offset < 0 || n < 0 ||
      static_cast<std::size_t>(offset) + static_cast<std::size_t>(n) > block.size()) {
    raise_error(ErrorCode::illegal_function_call);
  }
  return block.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(n));
}

}  // namespace dbfpeek::TextOps

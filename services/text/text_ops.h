// The text operations the program builds its lines, names and values with.
// A Text is a byte string of 0 to 32767 bytes, any byte value, NUL included;
// positions count from 1. Argument errors raise ViewerError 5.
#pragma once

#include <string>
#include <string_view>

#include "services/files/text_type.h"

namespace dbfpeek {

constexpr int max_text_length = 32767;

namespace TextOps {

// a to z as A to Z, every other byte as it is (services/files/text_type.h).
using dbfpeek::upper_letter;

Text concat(const Text& a, const Text& b);
bool text_equal(std::string_view a, std::string_view b);
int text_length(const Text& s);
Text char_text(int code);
int first_code(const Text& s);
int find_text(const Text& s, const Text& t);
Text left_part(const Text& s, int n);
Text middle_part(const Text& s, int start, int count);
Text blanks(int n);
Text upper_case(const Text& s);
Text trim_leading(const Text& s);
Text trim_trailing(const Text& s);
// n bytes of a block from a 0-based offset, copied unchanged.
Text field_text(const std::string& block, int offset, int n);

}  // namespace TextOps
}  // namespace dbfpeek

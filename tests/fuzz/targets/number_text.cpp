// The number texts against the tests' oracle: single_text against the text
// built from the float's exact decimal expansion
// (tests/harness/exact_number_text.h); int_text from the integer's digits.
//
// Input: four bytes, the float's bits; two more, the 16-bit integer.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "services/text/number_text.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/harness/exact_number_text.h"

namespace dbfpeek::fuzz {
namespace {

std::string expected_int(int16_t value) {
  const int v = value;
  return (v < 0 ? "-" : " ") + std::to_string(v < 0 ? -v : v);
}

}  // namespace
}  // namespace dbfpeek::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dbfpeek;
  using namespace dbfpeek::fuzz;
  InputReader in(data, size);
  const uint32_t bits = in.u32();
  float value;
  std::memcpy(&value, &bits, sizeof value);
  const Text got = NumberText::single_text(value);
  FUZZ_CHECK(!std::isfinite(value) || got == testing::expected_text(value));
  const auto integer = static_cast<int16_t>(in.u16());
  FUZZ_CHECK(NumberText::int_text(integer) == expected_int(integer));
  return 0;
}

// Floating-point values to integers: to nearest, halves to even; 6 outside
// the range or for a value that is not a finite number.
#pragma once

#include <cstdint>

namespace dbfpeek {

int16_t round_to_int16(double x);
int32_t round_to_int32(double x);

}  // namespace dbfpeek

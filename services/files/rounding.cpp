// Rounding to 16- and 32-bit integers, independent of the rounding mode.
#include "services/files/rounding.h"

#include <cmath>

#include "services/files/viewer_error.h"

namespace dbfpeek {

namespace {

// To nearest, halves to the even neighbour, worked out by hand so that the
// result does not depend on the floating-point environment's rounding mode.
// x - floor(x) is exact for every finite double.
double round_half_even(double x) {
  double below = std::floor(x);
  double rest = x - below;
  if (rest > 0.5) return below + 1.0;
  if (rest < 0.5) return below;
  return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

double rounded_in_range(double x, double low, double high) {
  if (!std::isfinite(x)) raise_error(ErrorCode::overflow);
  double r = round_half_even(x);
  if (r < low || r > high) raise_error(ErrorCode::overflow);
  return r;
}

}  // namespace

int16_t round_to_int16(double x) {
  return static_cast<int16_t>(rounded_in_range(x, -32768.0, 32767.0));
}

int32_t round_to_int32(double x) {
  // A whole number in range (a record's position in its file) is itself.
  if (x >= -2147483648.0 && x <= 2147483647.0) {
    const auto whole = static_cast<int32_t>(x);
    if (static_cast<double>(whole) == x) return whole;
  }
  return static_cast<int32_t>(rounded_in_range(x, -2147483648.0, 2147483647.0));
}

}  // namespace dbfpeek

// Storing in single precision and dividing, with the failures raised.
#include "services/files/floating_point.h"

#include <cmath>

#include "services/files/viewer_error.h"

namespace dbfpeek {

namespace {

// The half-way point between the largest single and 2^128: from here on a
// value rounds to infinity (the midpoint itself goes to the even 2^128).
constexpr double single_overflow = 0x1.ffffffp127;

}  // namespace

float store_single(double x) {
  if (std::isnan(x) || std::fabs(x) >= single_overflow) raise_error(ErrorCode::overflow);
  return static_cast<float>(x);
}

double divide(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) raise_error(ErrorCode::overflow);
  if (b == 0.0) raise_error(a == 0.0 ? ErrorCode::overflow : ErrorCode::division_by_zero);
  double q = a / b;
  if (std::isnan(q)) raise_error(ErrorCode::overflow);  // infinity by infinity
  return q;
}

}  // namespace dbfpeek

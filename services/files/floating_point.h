// The floating-point rules beyond rounding to integers: storing a double
// intermediate result in single precision, and division. Each raises the
// failure's code instead of producing an infinity or a NaN.
#pragma once

namespace dbfpeek {

// x rounded once to the nearest single-precision value, halves to even; 6 when
// x is not a number, infinite, or rounds beyond the single-precision range. A
// value too small to represent becomes zero or the nearest subnormal.
float store_single(double x);

// a / b held in double precision; 11 for a non-zero value divided by zero, 6
// for an invalid operation (zero by zero, a NaN operand).
double divide(double a, double b);

}  // namespace dbfpeek

// The single-precision value grainmap stores for a number given in wider precision.
//
// grainmap stores a sample as the float nearest to the decimal text in the sample file. A
// Python number has no text of its own but its shortest decimal text (repr), so it is stored as
// that text would be:
//  1. the float nearest to the value; there is only one, except when the value lies exactly
//     halfway between two floats;
//  2. in that case, the float the sample reader stores for the value's shortest decimal text:
//     that text lies a hair to one side of the halfway point (or on it, when it is exact, and
//     then the tie goes to the even float as in the reader);
//  3. values beyond the largest float (3.4028235e38, rounded as in 1.) give an infinity of
//     their sign, where the reader would report an overflow; NaN stays NaN; zeros keep their
//     sign; subnormal results are kept, never flushed.
// Callers run it in round-to-nearest (ieee_arithmetic.h).
#pragma once

namespace grainmap::python {

float stored_value(double value);
float stored_value(long double value);

}  // namespace grainmap::python

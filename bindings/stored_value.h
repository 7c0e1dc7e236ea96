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
//  4. A real number that is neither (a fraction, an integer beyond 64 bits) is given by the
//     double nearest to it and the side of that double on which it lies. It is stored as the
//     float nearest to it, rounded once: the double gives that float except when the double
//     itself lies halfway between two floats, and then the side decides. A number exactly
//     halfway is a double (every halfway point is one), stored as in 2.
// Callers hold IEEE arithmetic (common/ieee_arithmetic.h) for the double arithmetic and the
// reader. A long double is only converted and compared, never computed with: the halfway points
// are computed in double, where they are exact. So the modes of the x87 unit (long double on
// x86), which the guard leaves alone, do not matter: its rounding mode only decides which of the
// two floats beside the value the conversion gives, the other is found from its bits, and
// exact comparisons choose between them; its precision control rounds neither a conversion nor
// a comparison.
#pragma once

namespace grainmap::bindings {

float stored_value(double value);
float stored_value(long double value);

// Where a real number lies beside the double nearest to it.
enum class Side { Below, On, Above };

bool lies_halfway_between_floats(double value);

// 4.: `nearest` is the double nearest to the number, `side` where the number lies beside it.
float stored_value(double nearest, Side side);

}  // namespace grainmap::bindings

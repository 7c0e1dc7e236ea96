// Rounds an exact decimal value to single precision, correctly, in one step.
//
// Contract:
//  1. Input: the significant digits d1 d2 ... dn of the value (1 <= n <= kMaxSignificantDigits,
//     each 0 to 9, d1 not 0), a power of ten p and a sign: the value is d1d2...dn x 10^p.
//  2. The result is the single-precision number nearest to the value; an exact tie goes to the
//     neighbour with an even last bit. Subnormal results are kept, not flushed.
//  3. A value that rounds to zero gives a zero with the sign of the value, without error.
//  4. A value that rounds beyond the largest finite number (3.4028235e38), that is, one at or
//     above 2^128 - 2^103, gives overflow: `overflow` is set and `value` is meaningless.
//  5. Never goes through double: rounding twice could change the last bit.
//  6. A tie in the subnormal range cannot occur here: every halfway point below 2^-126 needs
//     more than 100 significant digits, far more than kMaxSignificantDigits. Were it to occur it
//     would go to the even neighbour like any other tie.
#pragma once

#include <cstdint>
#include <span>

namespace grainmap {

inline constexpr int kMaxSignificantDigits = 27;

struct RoundedFloat {
  float value = 0.0f;
  bool overflow = false;
};

RoundedFloat decimal_to_float(std::span<const std::uint8_t> digits, std::int64_t power_of_ten,
                              bool negative);

}  // namespace grainmap

// The common case of a table's worked-out values, without the exact decimals' digit vectors:
// coarse plus fine sand, or a value in g/kg or as a fraction, when the numbers are short.
//
// Contract:
//  1. short_decimal reads a text of an optional sign, at most kShortDigits digits and at most
//     one point ("45.7", "-3", ".25"), exactly, as digits x 10^-places; nothing for any other
//     text (an exponent, more digits), which the caller works out with exact_decimal.
//  2. short_sum and short_scaled (times 10^power, power from -18 to 18: the units' scales) are
//     exact, or nothing when the digits would reach 10^18.
//  3. short_stored gives what stored_float gives for the same value (the float the reader
//     stores for its decimal text), when the value's digits are below 2^24 and it has at most
//     10 places; nothing otherwise. Both the digits and 10^places (5^10 < 2^24) are floats
//     exactly, so one IEEE division rounds their quotient once, correctly, to nearest with
//     ties to even: the decimal's correctly rounded float, which is the reader's. The caller
//     holds IEEE arithmetic (common/ieee_arithmetic.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace grainmap::table {

inline constexpr int kShortDigits = 9;

struct ShortDecimal {
  std::int64_t digits = 0;  // with the sign
  int places = 0;           // digits after the point
};

std::optional<ShortDecimal> short_decimal(std::string_view text);

std::optional<ShortDecimal> short_sum(ShortDecimal a, ShortDecimal b);

std::optional<ShortDecimal> short_scaled(ShortDecimal value, int power);

std::optional<float> short_stored(ShortDecimal value);

}  // namespace grainmap::table

// Decimal numbers held exactly, for values worked out before they are stored: a table's coarse
// and fine sand added, a cell in g/kg or as a fraction turned into percent, a raster's pixel
// times its scale plus its offset. Each is computed without rounding and rounded once, to the
// float the reader stores for the decimal text of the result.
//
// Contract:
//  1. exact_decimal(text) reads a text as convert_number reads it (number_parts.h): the texts
//     that pass the lexical check of number_text.h and convert without error ("", "+" and "."
//     among them, which are zero: a caller that wants digits looks for them). Nothing for any
//     other text, and for an exponent of more than four significant digits, which the reader
//     takes as an overflow or a zero rather than as the number written.
//  2. exact_decimal(integer) is the integer itself.
//  3. sum, product and times_power_of_ten are exact: no digit is ever dropped.
//  4. stored_float gives what convert_number gives for the decimal text of the value: its first
//     27 significant digits rounded once, ties to even, subnormals kept; +0.0 for zero, also for
//     a zero with a minus sign; ok false beyond the largest float (3.4028235e38). So for every
//     text that exact_decimal reads, stored_float(*exact_decimal(text)) is convert_number(text).
//  5. Computes in IEEE arithmetic whatever the caller's modes (common/ieee_arithmetic.h).
//  6. in_percent gives a value given in `units` as a percentage, exactly: percent as it is, g/kg
//     divided by 10, a fraction times 100. units_named reads the units' names that the
//     companions' --units option takes: "percent", "g/kg", "fraction".
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "driver/reader/number_conversion.h"

namespace grainmap {

struct ExactDecimal {
  bool negative = false;
  std::vector<std::uint8_t> digits;  // significant digits, the first nonzero; none for zero
  std::int64_t power_of_ten = 0;     // the value is digits x 10^power_of_ten

  bool is_zero() const { return digits.empty(); }
};

std::optional<ExactDecimal> exact_decimal(std::string_view text);
ExactDecimal exact_decimal(std::int64_t integer);

ExactDecimal sum(const ExactDecimal& a, const ExactDecimal& b);
ExactDecimal product(const ExactDecimal& a, const ExactDecimal& b);
ExactDecimal times_power_of_ten(ExactDecimal value, std::int64_t power);

Conversion stored_float(const ExactDecimal& value);

enum class Units : std::uint8_t { Percent, GramsPerKilogram, Fraction };

ExactDecimal in_percent(ExactDecimal value, Units units);

std::optional<Units> units_named(std::string_view name);

}  // namespace grainmap

/*
 * Does exact decimal arithmetic on values held as a sign, digits and a power of ten; nothing is
 * rounded until stored_float goes to single precision. Values come from text or from an integer.
 * Sum and product lay the digits out as columns, least significant first, work upwards with
 * carries or borrows, and pass the result through decimal_of to normalized. That step gives equal
 * values the same form, with no zeros at either end and no sign on zero, which the zero tests and
 * stored_float rely on.
 */
#include "driver/reader/exact_decimal.h"

#include <algorithm>
#include <cstddef>
#include <span>

#include "common/ieee_arithmetic.h"
#include "driver/reader/decimal_to_float.h"
#include "driver/reader/number_parts.h"

namespace grainmap {
namespace {

// Digits least significant first, for the column arithmetic.
using Column = std::vector<std::uint8_t>;

// Drops the zeros at both ends: the value keeps its first nonzero digit first and its power of
// ten names its last digit.
ExactDecimal normalized(ExactDecimal value) {
  auto& digits = value.digits;
  const auto first = std::find_if(digits.begin(), digits.end(), [](auto d) { return d != 0; });
  digits.erase(digits.begin(), first);
  std::size_t trailing = 0;
  while (trailing < digits.size() && digits[digits.size() - 1 - trailing] == 0) ++trailing;
  digits.resize(digits.size() - trailing);
  // Each zero dropped at the end moves the last digit up one place: 0 1 2 0 x 10^3 becomes 1 2 x
  // 10^4.
  value.power_of_ten += static_cast<std::int64_t>(trailing);
  // All zeros leave no digits; starting afresh also clears the sign and the power, so a difference
  // of equal values is plain zero.
  if (digits.empty()) value = ExactDecimal{};
  return value;
}

// The digits of `value` least significant first, from 10^power_of_ten up (power_of_ten at or
// below the value's own).
Column column_of(const ExactDecimal& value, std::int64_t power_of_ten) {
  // The difference must not be negative, or the unsigned size would wrap. 7 x 10^2 taken from 10^0
  // gives 0 0 7.
  Column column(static_cast<std::size_t>(value.power_of_ten - power_of_ten), 0);
  column.insert(column.end(), value.digits.rbegin(), value.digits.rend());
  return column;
}

ExactDecimal decimal_of(Column column, std::int64_t power_of_ten, bool negative) {
  std::reverse(column.begin(), column.end());
  return normalized({negative, std::move(column), power_of_ten});
}

// a >= b, both from the same power of ten.
bool magnitude_at_least(const Column& a, const Column& b) {
  // Sum pads both columns to one size first, so there the digits decide, compared from the most
  // significant down.
  if (a.size() != b.size()) return a.size() > b.size();
  return !std::lexicographical_compare(a.rbegin(), a.rend(), b.rbegin(), b.rend());
}

// The zeros go on at the most significant end, so the value is unchanged.
Column padded(Column column, std::size_t size) {
  column.resize(std::max(column.size(), size), 0);
  return column;
}

}  // namespace

std::optional<ExactDecimal> exact_decimal(std::string_view text) {
  if (!passes_lexical_check(text)) return std::nullopt;
  ExactDecimal value;
  const NumberParts parts =
      read_number_parts(text, [&value](std::uint8_t digit) { value.digits.push_back(digit); });
  if (!parts.ok || parts.exponent_too_long) return std::nullopt;
  // Returning here also keeps the size() - 1 below from wrapping when there are no digits.
  if (!parts.has_nonzero_digit) return ExactDecimal{};
  value.negative = parts.negative;
  // The last digit stands size - 1 places below the first: digits 1 2 5 0 with leading place 1 and
  // exponent 0 give 10^-2, then normalized makes it 125 x 10^-1.
  value.power_of_ten =
      parts.leading_place + parts.exponent - static_cast<std::int64_t>(value.digits.size() - 1);
  return normalized(std::move(value));
}

ExactDecimal exact_decimal(std::int64_t integer) {
  ExactDecimal value;
  value.negative = integer < 0;
  // The magnitude as unsigned: the most negative integer has none of its own type.
  std::uint64_t magnitude = value.negative ? 0 - static_cast<std::uint64_t>(integer)
                                           : static_cast<std::uint64_t>(integer);
  Column column;
  for (; magnitude != 0; magnitude /= 10)
    column.push_back(static_cast<std::uint8_t>(magnitude % 10));
  return decimal_of(std::move(column), 0, value.negative);
}

ExactDecimal sum(const ExactDecimal& a, const ExactDecimal& b) {
  if (a.is_zero()) return b;
  if (b.is_zero()) return a;
  const std::int64_t power = std::min(a.power_of_ten, b.power_of_ten);
  Column x = column_of(a, power);
  Column y = column_of(b, power);
  const std::size_t size = std::max(x.size(), y.size());
  x = padded(std::move(x), size);
  y = padded(std::move(y), size);
  // One place more than the operands, for the last carry: 95 + 7 gives 2 0 1, that is 102. In a
  // subtraction it stays zero and normalized drops it.
  Column result(size + 1, 0);
  if (a.negative == b.negative) {
    int carry = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const int digit = x[i] + y[i] + carry;
      result[i] = static_cast<std::uint8_t>(digit % 10);
      carry = digit / 10;
    }
    result[size] = static_cast<std::uint8_t>(carry);
    return decimal_of(std::move(result), power, a.negative);
  }
  // Opposite signs: the smaller magnitude from the larger, which gives the sign.
  const bool a_larger = magnitude_at_least(x, y);
  const Column& larger = a_larger ? x : y;
  const Column& smaller = a_larger ? y : x;
  int borrow = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // 1000 - 1 borrows through three columns and gives 9 9 9 0. No borrow is left at the end,
    // because the larger magnitude is on the left.
    int digit = larger[i] - smaller[i] - borrow;
    borrow = digit < 0 ? 1 : 0;
    result[i] = static_cast<std::uint8_t>(digit + 10 * borrow);
  }
  return decimal_of(std::move(result), power, a_larger ? a.negative : b.negative);
}

ExactDecimal product(const ExactDecimal& a, const ExactDecimal& b) {
  if (a.is_zero() || b.is_zero()) return ExactDecimal{};
  const Column x = column_of(a, a.power_of_ten);
  const Column y = column_of(b, b.power_of_ten);
  // A column sums at most 81 for each digit of the shorter factor: far within 64 bits.
  std::vector<std::uint64_t> wide(x.size() + y.size(), 0);
  for (std::size_t i = 0; i < x.size(); ++i) {
    for (std::size_t j = 0; j < y.size(); ++j) wide[i + j] += std::uint64_t{x[i]} * y[j];
  }
  // Carries are settled only now: 25 x 4 has column sums 20, 8, 0, which become 0 0 1, that is
  // 100.
  Column result(wide.size(), 0);
  std::uint64_t carry = 0;
  for (std::size_t k = 0; k < wide.size(); ++k) {
    const std::uint64_t column = wide[k] + carry;
    result[k] = static_cast<std::uint8_t>(column % 10);
    carry = column / 10;
  }
  return decimal_of(std::move(result), a.power_of_ten + b.power_of_ten, a.negative != b.negative);
}

ExactDecimal times_power_of_ten(ExactDecimal value, std::int64_t power) {
  if (!value.is_zero()) value.power_of_ten += power;
  return value;
}

Conversion stored_float(const ExactDecimal& value) {
  if (value.is_zero()) return {0.0f, true};
  // Kept alive until the return, because decimal_to_float may take its quick path, a single float
  // multiply or divide that must round to nearest.
  const IeeeArithmetic arithmetic;
  // The reader's conversion keeps the first 27 significant digits and drops the rest.
  const std::size_t kept =
      std::min(value.digits.size(), static_cast<std::size_t>(kMaxSignificantDigits));
  const auto dropped = static_cast<std::int64_t>(value.digits.size() - kept);
  std::size_t significant = kept;
  while (significant > 1 && value.digits[significant - 1] == 0) --significant;
  // Each digit cut off or trimmed raises the power by one. With 30 digits, 3 are dropped; if the
  // 27 kept end in two zeros, 25 remain and the power grows by 5.
  const std::int64_t power =
      value.power_of_ten + dropped + static_cast<std::int64_t>(kept - significant);
  const RoundedFloat rounded =
      decimal_to_float(std::span(value.digits.data(), significant), power, value.negative);
  return {rounded.value, !rounded.overflow};
}

ExactDecimal in_percent(ExactDecimal value, Units units) {
  switch (units) {
    case Units::Percent: break;
    // Only the power moves, so the change of unit is exact: 5 g/kg is 0.5 percent, and a fraction
    // of 0.25 is 25 percent.
    case Units::GramsPerKilogram: return times_power_of_ten(std::move(value), -1);
    case Units::Fraction: return times_power_of_ten(std::move(value), 2);
  }
  return value;
}

std::optional<Units> units_named(std::string_view name) {
  if (name == "percent") return Units::Percent;
  if (name == "g/kg") return Units::GramsPerKilogram;
  if (name == "fraction") return Units::Fraction;
  return std::nullopt;
}

}  // namespace grainmap

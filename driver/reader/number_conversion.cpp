/*
 * Turns number text into a float by two routes: one division for short plain decimals, otherwise a
 * split into digits and exponent that decimal_to_float rounds. The public functions put IEEE
 * arithmetic in force and pass on to the detail functions, which rely on it.
 */
#include "driver/reader/number_conversion.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "driver/reader/decimal_to_float.h"
#include "driver/reader/number_parts.h"

namespace grainmap {
namespace {

// The first significant digits of a mantissa, as many as the conversion keeps.
struct KeptDigits {
  std::array<std::uint8_t, kMaxSignificantDigits> digits{};
  int kept = 0;

  void take(std::uint8_t digit) {
    if (kept < kMaxSignificantDigits) digits[static_cast<std::size_t>(kept++)] = digit;
  }

  // Trailing zeros among the kept digits only lengthen the arithmetic.
  int without_trailing_zeros() const {
    int count = kept;
    while (count > 1 && digits[static_cast<std::size_t>(count - 1)] == 0) --count;
    return count;
  }
};

}  // namespace

std::optional<float> plain_decimal_value(std::string_view text) {
  const IeeeArithmetic arithmetic;
  return detail::whole_plain_decimal(text);
}

Conversion convert_number(std::string_view text) {
  const IeeeArithmetic arithmetic;
  return detail::convert_number_as_it_stands(text);
}

std::optional<float> detail::whole_plain_decimal(std::string_view text) {
  const PlainDecimal plain = scan_plain_decimal(text);
  // "1e5" scans as a good "1" of length 1, so the length test is what sends it to the general
  // route.
  if (!plain.ok || plain.length != text.size()) return std::nullopt;
  return plain.value;
}

Conversion detail::convert_number_as_it_stands(std::string_view text) {
  if (const std::optional<float> plain = whole_plain_decimal(text)) return {*plain, true};
  return convert_number_in_general(text);
}

Conversion detail::convert_number_in_general(std::string_view text) {
  KeptDigits mantissa;
  const NumberParts parts =
      read_number_parts(text, [&mantissa](std::uint8_t digit) { mantissa.take(digit); });
  if (!parts.ok) return {0.0f, false};
  // Tested before the exponent's length, so "0e99999" is zero and not an overflow.
  if (!parts.has_nonzero_digit) return {0.0f, true};
  if (parts.exponent_too_long) {
    // The sign is reliable here: leading zeros were skipped, so a too long exponent is never 0.
    if (parts.exponent >= 0) return {0.0f, false};
    return {parts.negative ? -0.0f : 0.0f, true};
  }
  const int kept = mantissa.without_trailing_zeros();
  // Place of the last kept digit: "12.50e1" keeps 1, 2, 5 with leading_place 1, so 1 + 1 - 2 = 0
  // and the value is 125 x 10^0.
  const std::int64_t power_of_ten = parts.leading_place + parts.exponent - (kept - 1);
  const RoundedFloat rounded = decimal_to_float(
      std::span<const std::uint8_t>(mantissa.digits.data(), static_cast<std::size_t>(kept)),
      power_of_ten, parts.negative);
  return {rounded.value, !rounded.overflow};
}

}  // namespace grainmap

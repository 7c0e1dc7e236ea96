/*
 * Turns the text of one number into a float by two routes: a short scan with one division for
 * plain decimals, and a general path for the rest. The general path reads the mantissa, starts the
 * exponent where the mantissa stopped, merges both into one power of ten and leaves the rounding
 * to decimal_to_float. The public entries hold an IeeeArithmetic object around this work; the
 * detail functions compute in the modes they find.
 */
#include "driver/reader/number_conversion.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "driver/reader/decimal_to_float.h"
#include "driver/reader/number_text.h"

namespace grainmap {
namespace {

constexpr int kMaxExponentDigits = 4;

// The mantissa as its first significant digits and the decimal place of the first of them.
struct Mantissa {
  std::array<std::uint8_t, kMaxSignificantDigits> digits{};
  int kept = 0;                    // digits kept, at most kMaxSignificantDigits
  std::int64_t leading_place = 0;  // the first significant digit stands for 10^leading_place
  bool has_nonzero_digit = false;
};

struct Exponent {
  std::int64_t value = 0;
  bool too_long = false;  // more than kMaxExponentDigits significant digits
  bool negative = false;
  bool ok = true;  // false: characters left after the digits
};

Mantissa read_mantissa(std::string_view text, std::size_t& at) {
  Mantissa mantissa;
  std::int64_t integer_digits = 0;     // significant digits before the point
  std::int64_t zeros_after_point = 0;  // zeros after the point before the first nonzero
  bool after_point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.') {
      after_point = true;
      continue;
    }
    if (!is_digit(c)) break;
    if (!mantissa.has_nonzero_digit && c == '0') {
      if (after_point) ++zeros_after_point;
      continue;
    }
    mantissa.has_nonzero_digit = true;
    // Counted even once the digit array is full, so dropped digits still raise leading_place.
    if (!after_point) ++integer_digits;
    if (mantissa.kept < kMaxSignificantDigits) {
      const auto digit = static_cast<std::uint8_t>(c - '0');
      mantissa.digits[static_cast<std::size_t>(mantissa.kept++)] = digit;
    }
  }
  // "123.45" has three integer digits and gives 2; "0.0012" has two zeros after the point and
  // gives -3. For an all-zero mantissa the place means nothing, and the caller returns before
  // using it.
  mantissa.leading_place = integer_digits > 0 ? integer_digits - 1 : -(zeros_after_point + 1);
  return mantissa;
}

Exponent read_exponent(std::string_view text, std::size_t at) {
  Exponent exponent;
  if (at < text.size() && is_exponent_letter(text[at])) ++at;
  if (at < text.size() && is_sign(text[at])) exponent.negative = text[at++] == '-';
  int significant = 0;
  for (; at < text.size() && is_digit(text[at]); ++at) {
    if (significant == 0 && text[at] == '0') continue;
    // Later digits are counted but not folded in, so the value stays within 9999 and cannot
    // overflow, however long the text.
    if (++significant <= kMaxExponentDigits) {
      exponent.value = exponent.value * 10 + (text[at] - '0');
    }
  }
  exponent.too_long = significant > kMaxExponentDigits;
  exponent.ok = at == text.size();
  if (exponent.negative) exponent.value = -exponent.value;
  return exponent;
}

// Trailing zeros among the kept digits only lengthen the arithmetic.
int without_trailing_zeros(const Mantissa& mantissa) {
  int kept = mantissa.kept;
  while (kept > 1 && mantissa.digits[static_cast<std::size_t>(kept - 1)] == 0) --kept;
  return kept;
}

}  // namespace

std::optional<float> plain_decimal_value(std::string_view text) {
  // Must be a named local: it has to live until the division inside the call is done.
  const IeeeArithmetic arithmetic;
  return detail::whole_plain_decimal(text);
}

Conversion convert_number(std::string_view text) {
  const IeeeArithmetic arithmetic;
  return detail::convert_number_as_it_stands(text);
}

std::optional<float> detail::whole_plain_decimal(std::string_view text) {
  const PlainDecimal plain = scan_plain_decimal(text);
  // "12e3" stops after two of its four characters, so it is left to the general path.
  if (!plain.ok || plain.length != text.size()) return std::nullopt;
  return plain.value;
}

Conversion detail::convert_number_as_it_stands(std::string_view text) {
  if (const std::optional<float> plain = whole_plain_decimal(text)) return {*plain, true};
  return convert_number_in_general(text);
}

Conversion detail::convert_number_in_general(std::string_view text) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && is_sign(text[0])) ++at;
  const Mantissa mantissa = read_mantissa(text, at);
  const Exponent exponent = read_exponent(text, at);
  // The order matters: "0e5.0" is an error although its mantissa is zero, and "0e99999" is zero,
  // not an overflow.
  if (!exponent.ok) return {0.0f, false};
  if (!mantissa.has_nonzero_digit) return {0.0f, true};
  if (exponent.too_long) {
    if (!exponent.negative) return {0.0f, false};
    return {negative ? -0.0f : 0.0f, true};
  }
  const int kept = without_trailing_zeros(mantissa);
  // For "12.50e3" the digits 1250 shrink to 125, so the power is 1 + 3 - 2 = 2, and 125 x 10^2 is
  // 12500.
  const std::int64_t power_of_ten = mantissa.leading_place + exponent.value - (kept - 1);
  const RoundedFloat rounded = decimal_to_float(
      std::span<const std::uint8_t>(mantissa.digits.data(), static_cast<std::size_t>(kept)),
      power_of_ten, negative);
  return {rounded.value, !rounded.overflow};
}

}  // namespace grainmap

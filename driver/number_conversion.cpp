#include "driver/number_conversion.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "driver/decimal_to_float.h"
#include "driver/number_text.h"

namespace grainmap {
namespace {

constexpr int kMaxExponentDigits = 4;

// The mantissa as its first significant digits and the decimal place of the first of them.
struct Mantissa {
  std::array<std::uint8_t, kMaxSignificantDigits> digits{};
  int kept = 0;               // digits kept, at most kMaxSignificantDigits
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
  std::int64_t integer_digits = 0;         // significant digits before the point
  std::int64_t zeros_after_point = 0;      // zeros after the point before the first nonzero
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
    if (!after_point) ++integer_digits;
    if (mantissa.kept < kMaxSignificantDigits) {
      mantissa.digits[static_cast<std::size_t>(mantissa.kept++)] = static_cast<std::uint8_t>(c - '0');
    }
  }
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
    if (++significant <= kMaxExponentDigits) exponent.value = exponent.value * 10 + (text[at] - '0');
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

// Its digits form an exact float N (9999999 < 2^24) and its point an exact power of ten, so one
// IEEE division gives the correctly rounded value, exactly as the general path would.
PlainDecimal scan_plain_decimal(std::string_view text) {
  constexpr std::size_t kMaxPlainDigits = 7;
  static constexpr std::array<float, kMaxPlainDigits + 1> kPowersOfTen{1e0f, 1e1f, 1e2f, 1e3f,
                                                                       1e4f, 1e5f, 1e6f, 1e7f};
  const bool negative = !text.empty() && text[0] == '-';
  std::size_t at = text.empty() || !is_sign(text[0]) ? 0 : 1;
  std::uint32_t digits = 0;  // wraps past 9 digits, when the text is not plain anyway
  std::size_t digit_count = 0;
  std::size_t point_after = kMaxPlainDigits + 1;  // digits before the point; none yet
  for (; at < text.size(); ++at) {
    const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(text[at]) - '0');
    if (digit < 10) {
      digits = digits * 10 + digit;
      ++digit_count;
    } else if (text[at] == '.' && point_after > kMaxPlainDigits) {
      point_after = digit_count;
    } else {
      break;
    }
  }
  if (digit_count == 0 || digit_count > kMaxPlainDigits) return {0.0f, at, false};
  const std::size_t fraction_digits = point_after > kMaxPlainDigits ? 0 : digit_count - point_after;
  const float magnitude = static_cast<float>(digits) / kPowersOfTen[fraction_digits];
  // No nonzero digit gives +0.0 whatever the sign.
  return {digits != 0 && negative ? -magnitude : magnitude, at, true};
}

std::optional<float> plain_decimal_value(std::string_view text) {
  const PlainDecimal plain = scan_plain_decimal(text);
  if (!plain.ok || plain.length != text.size()) return std::nullopt;
  return plain.value;
}

Conversion convert_number(std::string_view text) {
  if (const std::optional<float> plain = plain_decimal_value(text)) return {*plain, true};
  std::size_t at = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (!text.empty() && is_sign(text[0])) ++at;
  const Mantissa mantissa = read_mantissa(text, at);
  const Exponent exponent = read_exponent(text, at);
  if (!exponent.ok) return {0.0f, false};
  if (!mantissa.has_nonzero_digit) return {0.0f, true};
  if (exponent.too_long) {
    if (!exponent.negative) return {0.0f, false};
    return {negative ? -0.0f : 0.0f, true};
  }
  const int kept = without_trailing_zeros(mantissa);
  const std::int64_t power_of_ten = mantissa.leading_place + exponent.value - (kept - 1);
  const RoundedFloat rounded = decimal_to_float(
      std::span<const std::uint8_t>(mantissa.digits.data(), static_cast<std::size_t>(kept)),
      power_of_ten, negative);
  return {rounded.value, !rounded.overflow};
}

}  // namespace grainmap

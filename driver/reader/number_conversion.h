// convert_number: the text of a number item to single precision.
//
// Contract (the text has passed the lexical check of number_text.h):
//  1. Form: an optional sign; a mantissa of digits with at most one point, ending at an
//     exponent letter (stepped over), at a sign (which begins the exponent) or at the end; then
//     an exponent of an optional sign and digits. A letter or sign without digits after it is
//     exponent 0 ("5e" is 5, "1.5+1" is 15, "2-1" is 0.2). Anything left after the exponent's
//     digits (a point, another sign) is an error: "1e5.0", "1-2.5", "1e5-3".
//  2. A mantissa without a nonzero digit gives +0.0, whatever its sign and exponent: "-0.0",
//     "+", "." and "-0e99999" all give +0.0.
//  3. Only the first kMaxSignificantDigits (27) significant digits count; later ones are
//     dropped, not rounded, but still place the point. So a text a hair above a halfway point
//     whose excess lies beyond the 27th digit is an exact tie.
//  4. An exponent of more than four significant digits (leading zeros do not count) is an
//     overflow error when positive or unsigned, and gives zero of the number's sign when
//     negative.
//  5. The value is then rounded once, correctly, as decimal_to_float.h says: ties to even,
//     subnormals kept, zero of the number's sign on underflow, an error beyond 3.4028235e38.
//  6. Never allocates; linear in the length of the text, however long.
//  7. convert_number and plain_decimal_value compute in IEEE arithmetic whatever the caller's
//     modes, and give the caller its modes back (common/ieee_arithmetic.h); scan_plain_decimal and
//     the detail functions leave that to their caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/ieee_arithmetic.h"
#include "driver/reader/number_text.h"

namespace grainmap {

struct Conversion {
  float value = 0.0f;
  bool ok = false;  // false: a conversion error (overflow, or characters left after the exponent)
};

Conversion convert_number(std::string_view text);

namespace detail {

// convert_number without its shortcut for plain decimals: the general path, which gives the
// same value for them (the fuzz target holds the two to it).
Conversion convert_number_in_general(std::string_view text);

// convert_number and plain_decimal_value in the caller's arithmetic, for callers that already
// hold IEEE arithmetic (read_sample, for every value of its scan).
Conversion convert_number_as_it_stands(std::string_view text);
std::optional<float> whole_plain_decimal(std::string_view text);

}  // namespace detail

// The common sample value: an optional sign and at most seven digits with at most one point
// ("40", "-12.35", ".5"). scan_plain_decimal reads it at the start of `text`, up to the first
// character that is neither a digit nor the first point; `ok` when that took 1 to 7 digits,
// and then `value` is exactly convert_number's for the characters taken.
struct PlainDecimal {
  float value = 0.0f;
  std::size_t length = 0;  // characters taken
  bool ok = false;
};

namespace detail {

// The digits from `at` up to the first character that is not one, folded into `digits`.
struct DigitRun {
  const char* end;
  std::uint32_t digits;  // wraps past 9 digits, when the text is not plain anyway
};

inline DigitRun digit_run(const char* at, const char* end, std::uint32_t digits) {
  for (; at != end; ++at) {
    const auto digit = static_cast<std::uint32_t>(static_cast<unsigned char>(*at) - '0');
    if (digit >= 10) break;
    digits = digits * 10 + digit;
  }
  return {at, digits};
}

}  // namespace detail

// Its digits form an exact float N (9999999 < 2^24) and its point an exact power of ten, so one
// IEEE division in float (common/ieee_arithmetic.h) gives the correctly rounded value, exactly as
// the general path would.
inline PlainDecimal scan_plain_decimal(std::string_view text) {
  constexpr std::size_t kMaxPlainDigits = 7;
  static constexpr std::array<float, kMaxPlainDigits + 1> kPowersOfTen{1e0f, 1e1f, 1e2f, 1e3f,
                                                                       1e4f, 1e5f, 1e6f, 1e7f};
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const bool negative = begin != end && *begin == '-';
  const char* const first_digit = begin != end && is_sign(*begin) ? begin + 1 : begin;
  // The whole part's digits, then, after a point, the fraction's.
  const detail::DigitRun whole = detail::digit_run(first_digit, end, 0);
  const bool has_point = whole.end != end && *whole.end == '.';
  const detail::DigitRun all =
      has_point ? detail::digit_run(whole.end + 1, end, whole.digits) : whole;
  const auto length = static_cast<std::size_t>(all.end - begin);
  const auto fraction_digits =
      has_point ? static_cast<std::size_t>(all.end - whole.end - 1) : std::size_t{0};
  const auto digit_count = static_cast<std::size_t>(whole.end - first_digit) + fraction_digits;
  if (digit_count == 0 || digit_count > kMaxPlainDigits) return {0.0f, length, false};
  const float magnitude = static_cast<float>(all.digits) / kPowersOfTen[fraction_digits];
  // No nonzero digit gives +0.0 whatever the sign.
  return {all.digits != 0 && negative ? -magnitude : magnitude, length, true};
}

// The whole text as a plain decimal; nullopt for any other text.
std::optional<float> plain_decimal_value(std::string_view text);

}  // namespace grainmap

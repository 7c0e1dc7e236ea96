// The parts of a number item's text, as convert_number reads them: its sign, its significant
// digits, where the point stands among them, and its exponent. One reading for the reader's
// conversion (which keeps 27 digits and never allocates) and for exact decimals (which keep
// them all: exact_decimal.h).
//
// Contract of read_number_parts(text, take_digit), for a text that passed the lexical check of
// number_text.h:
//  1. An optional sign; a mantissa of digits with at most one point, ending at an exponent letter
//     (stepped over), at a sign (which begins the exponent) or at the end; an exponent of an
//     optional sign and digits. A letter or sign without digits after it is exponent 0.
//  2. take_digit(d) is called for each significant digit of the mantissa in order, from its
//     first nonzero digit on (zeros after it included).
//  3. leading_place: the first significant digit stands for 10^leading_place, the exponent not
//     counted. has_nonzero_digit false: no digit was taken, the value is zero.
//  4. The exponent keeps its first kMaxExponentDigits significant digits (leading zeros do not
//     count); exponent_too_long says there were more. ok is false when characters are left after
//     the exponent's digits ("1e5.0", "1-2.5", "1e5-3").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/reader/number_text.h"

namespace grainmap {

inline constexpr int kMaxExponentDigits = 4;

struct NumberParts {
  bool negative = false;
  bool has_nonzero_digit = false;
  std::int64_t leading_place = 0;
  std::int64_t exponent = 0;
  bool exponent_too_long = false;
  bool ok = true;
};

template <typename TakeDigit>
NumberParts read_number_parts(std::string_view text, TakeDigit take_digit) {
  NumberParts parts;
  std::size_t at = 0;
  parts.negative = !text.empty() && text[0] == '-';
  if (!text.empty() && is_sign(text[0])) ++at;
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
    if (!parts.has_nonzero_digit && c == '0') {
      if (after_point) ++zeros_after_point;
      continue;
    }
    parts.has_nonzero_digit = true;
    if (!after_point) ++integer_digits;
    take_digit(static_cast<std::uint8_t>(c - '0'));
  }
  parts.leading_place = integer_digits > 0 ? integer_digits - 1 : -(zeros_after_point + 1);
  if (at < text.size() && is_exponent_letter(text[at])) ++at;
  bool exponent_negative = false;
  if (at < text.size() && is_sign(text[at])) exponent_negative = text[at++] == '-';
  int significant = 0;
  for (; at < text.size() && is_digit(text[at]); ++at) {
    if (significant == 0 && text[at] == '0') continue;
    if (++significant <= kMaxExponentDigits)
      parts.exponent = parts.exponent * 10 + (text[at] - '0');
  }
  parts.exponent_too_long = significant > kMaxExponentDigits;
  parts.ok = at == text.size();
  if (exponent_negative) parts.exponent = -parts.exponent;
  return parts;
}

}  // namespace grainmap

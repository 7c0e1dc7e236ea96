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
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace grainmap {

struct Conversion {
  float value = 0.0f;
  bool ok = false;  // false: a conversion error (overflow, or characters left after the exponent)
};

Conversion convert_number(std::string_view text);

// The common sample value: an optional sign and at most seven digits with at most one point
// ("40", "-12.35", ".5"). scan_plain_decimal reads it at the start of `text`, up to the first
// character that is neither a digit nor the first point; `ok` when that took 1 to 7 digits,
// and then `value` is exactly convert_number's for the characters taken.
struct PlainDecimal {
  float value = 0.0f;
  std::size_t length = 0;  // characters taken
  bool ok = false;
};

PlainDecimal scan_plain_decimal(std::string_view text);

// The whole text as a plain decimal; nullopt for any other text.
std::optional<float> plain_decimal_value(std::string_view text);

}  // namespace grainmap

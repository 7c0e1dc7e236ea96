// The shape of a number item's text: the lexical check, and the count of a repeat.
//
// Contract:
//  1. passes_lexical_check: true when every character is a digit, a sign (+ or -, anywhere), a
//     point or an exponent letter (E e D d Q q), with at most one point, at most one exponent
//     letter, and no exponent letter first. The empty text passes. Anything else is a syntax
//     error for the caller.
//  2. repeat_count: the count before a repeat's asterisk (a text that passed the lexical check
//     and is not empty): an optional sign, then decimal digits, any number of leading zeros. A
//     lone sign is 0. Nothing when the text is not such an integer (a point, an exponent letter,
//     a second sign) or lies outside the signed 32-bit range: a conversion error for the caller.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace grainmap {

bool passes_lexical_check(std::string_view text);

std::optional<std::int32_t> repeat_count(std::string_view count_text);

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_sign(char c) { return c == '+' || c == '-'; }
constexpr bool is_exponent_letter(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd' || c == 'Q' || c == 'q';
}

}  // namespace grainmap

/*
 * Judges number text in two independent left-to-right passes: the first mostly tallies characters,
 * so 1+-2 passes, and the second must itself reject a misplaced sign.
 */
#include "driver/reader/number_text.h"

#include <cstddef>
#include <limits>

namespace grainmap {

bool passes_lexical_check(std::string_view text) {
  int points = 0;
  int exponent_letters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (is_digit(c) || is_sign(c)) continue;
    if (c == '.') {
      ++points;
    } else if (is_exponent_letter(c) && i > 0) {
      ++exponent_letters;
    } else {
      return false;
    }
  }
  return points <= 1 && exponent_letters <= 1;
}

std::optional<std::int32_t> repeat_count(std::string_view count_text) {
  std::size_t i = 0;
  const bool negative = !count_text.empty() && count_text[0] == '-';
  if (!count_text.empty() && is_sign(count_text[0])) ++i;
  // The magnitude of INT32_MIN is one more than INT32_MAX.
  const std::int64_t limit =
      static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
  std::int64_t magnitude = 0;
  for (; i < count_text.size(); ++i) {
    if (!is_digit(count_text[i])) return std::nullopt;
    magnitude = magnitude * 10 + (count_text[i] - '0');
    // Testing after each digit bounds the next step: from at most 2147483648 it reaches at most
    // 21474836489, so the 64-bit magnitude cannot overflow however long the text.
    if (magnitude > limit) return std::nullopt;
  }
  // Negated while still 64 bits wide, since 2147483648 has no positive 32-bit form.
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace grainmap

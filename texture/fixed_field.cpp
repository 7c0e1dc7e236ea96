#include "texture/fixed_field.h"

#include <cmath>
#include <cstdint>

namespace grainmap {
namespace {

constexpr FixedField kOverflowField{{'*', '*', '*', '*', '*'}};

// |value| * 10 rounded to a whole number, an exact half away from zero. The product is exact in
// double: a float significand has 24 bits and 10 = 5 * 2 adds three, far below double's 53; so is
// the fraction left after the whole tenths. Callers pass |value| < 1e4, so the tenths fit easily.
std::uint32_t rounded_tenths(float magnitude) {
  const double tenths = static_cast<double>(magnitude) * 10.0;
  const auto whole = static_cast<std::uint32_t>(tenths);  // truncation is floor for tenths >= 0
  return tenths - static_cast<double>(whole) >= 0.5 ? whole + 1 : whole;
}

}  // namespace

FixedField fixed_field(float value) {
  const float magnitude = std::fabs(value);
  if (!(magnitude < 1e4f) || std::fpclassify(value) == FP_SUBNORMAL) return kOverflowField;
  const std::uint32_t tenths = rounded_tenths(magnitude);
  const bool negative = std::signbit(value) && tenths != 0;

  // Built right to left: decimal digit, point, integer digits, sign.
  FixedField field{{' ', ' ', ' ', ' ', ' '}};
  std::size_t at = kFixedFieldWidth;
  field.text[--at] = static_cast<char>('0' + tenths % 10);
  field.text[--at] = '.';
  std::uint32_t whole = tenths / 10;
  do {
    if (at == 0) return kOverflowField;
    field.text[--at] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  if (negative) {
    if (at == 0) return kOverflowField;
    field.text[--at] = '-';
  }
  return field;
}

}  // namespace grainmap

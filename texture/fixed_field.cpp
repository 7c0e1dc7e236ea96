#include "texture/fixed_field.h"

#include <cmath>
#include <cstdint>
#include <limits>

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

char digit(std::uint32_t value) { return static_cast<char>('0' + value); }

}  // namespace

FixedField fixed_field(float value) {
  const float magnitude = std::fabs(value);
  const bool subnormal = magnitude < std::numeric_limits<float>::min() && magnitude != 0.0f;
  if (!(magnitude < 1e4f) || subnormal) return kOverflowField;
  const std::uint32_t tenths = rounded_tenths(magnitude);
  const bool negative = std::signbit(value) && tenths != 0;
  // "999.9" and "-99.9" are the widest that fit.
  if (tenths > 9999 || (negative && tenths > 999)) return kOverflowField;

  // Digits right to left, each the remainder of a division by a constant. Leading zeros are
  // blanks and the sign goes just before the first digit: selections, not branches, since the
  // number of digits changes from one sample to the next.
  const std::uint32_t whole = tenths / 10;
  const std::uint32_t tens = whole / 10;
  const std::uint32_t hundreds = tens / 10;
  const char sign = negative ? '-' : ' ';
  FixedField field;
  field.text[4] = digit(tenths - whole * 10);
  field.text[3] = '.';
  field.text[2] = digit(whole - tens * 10);
  field.text[1] = whole >= 10 ? digit(tens - hundreds * 10) : sign;
  field.text[0] = whole >= 100 ? digit(hundreds) : whole >= 10 ? sign : ' ';
  return field;
}

}  // namespace grainmap

#include "texture/fixed_field.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace grainmap {
namespace {

// |value| * 10 rounded to a whole number, an exact half away from zero. The product t is exact
// in double: a float significand has 24 bits and 10 = 5 * 2 adds three, far below double's 53.
// So is t + 0.5 whenever t >= 0.25 (both are multiples of 2^-29 below 2^17), and below that the
// sum stays under 0.75 however it is rounded: truncating it rounds t, halves up, in every
// rounding mode. Callers pass |value| < 1e4.
std::uint32_t rounded_tenths(float magnitude) {
  return static_cast<std::uint32_t>(static_cast<double>(magnitude) * 10.0 + 0.5);
}

char digit(std::uint64_t value) { return static_cast<char>('0' + value); }

// Character `place` of the field in an integer holding all five, the first in its lowest byte.
std::uint64_t in_place(int place, char character) {
  static_assert(std::endian::native == std::endian::little);
  return std::uint64_t{static_cast<unsigned char>(character)} << (8 * place);
}

// The five characters of the field in one integer, the first in its lowest byte.
std::uint64_t field_characters(float value) {
  constexpr std::uint64_t kOverflow = 0x2A2A2A2A2A;  // "*****"
  const float magnitude = std::fabs(value);
  const bool subnormal = magnitude < std::numeric_limits<float>::min() && magnitude != 0.0f;
  if (!(magnitude < 1e4f) || subnormal) return kOverflow;
  const std::uint32_t tenths = rounded_tenths(magnitude);
  const bool negative = std::signbit(value) && tenths != 0;
  // "999.9" and "-99.9" are the widest that fit.
  if (tenths > 9999 || (negative && tenths > 999)) return kOverflow;

  // Digits from the right, each the remainder of a division by a constant; leading zeros are
  // blanks and the sign goes just before the first digit. Selections, not branches, since the
  // number of digits changes from one sample to the next.
  const std::uint64_t whole = tenths / 10;
  const std::uint64_t tens = whole / 10;
  const std::uint64_t hundreds = tens / 10;
  const char sign = negative ? '-' : ' ';
  return in_place(0, whole >= 100  ? digit(hundreds)
                     : whole >= 10 ? sign
                                   : ' ') |
         in_place(1, whole >= 10 ? digit(tens - hundreds * 10) : sign) |
         in_place(2, digit(whole - tens * 10)) | in_place(3, '.') |
         in_place(4, digit(tenths - whole * 10));
}

}  // namespace

// The characters go out in one copy: five byte stores read back as one value would stall.
char* put_fixed_field(float value, char* out) {
  const std::uint64_t characters = field_characters(value);
  std::memcpy(out, &characters, kFixedFieldWidth);
  return out + kFixedFieldWidth;
}

FixedField fixed_field(float value) {
  FixedField field;
  put_fixed_field(value, field.text.data());
  return field;
}

}  // namespace grainmap

#include "texture/fixed_field.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/bit_cast.h"

namespace grainmap {
namespace {

// The field is worked out from the value's bits alone, with no floating-point operation: the
// calling thread's modes (rounding, flush-to-zero, denormals-are-zero, traps) cannot change it,
// and it raises no exception flag.
constexpr std::uint32_t kSignBit = 0x80000000;
constexpr std::uint32_t kSmallestNormal = 0x00800000;  // the bits of 2^-126
constexpr std::uint32_t kTenThousand = bit_cast<std::uint32_t>(1e4f);

// |value| * 10 rounded to a whole number, an exact half away from zero, from the magnitude's
// bits. A normal float is m * 2^(e - 150), m its 24-bit significand with the leading bit and e
// its biased exponent, so the tenths are m * 10 / 2^(150 - e) exactly, and (m * 5) / 2^(148 - e)
// is twice them; truncating that, adding 1 and halving rounds the tenths, halves up. Below 2^-5
// (e < 122, zero included) the tenths round to 0. Callers pass zero or a normal magnitude below
// 1e4 (e <= 140), so that m * 5 < 2^27 and the shift stays within 8 to 26.
std::uint32_t rounded_tenths(std::uint32_t magnitude) {
  constexpr std::uint32_t kFirstExponentWithTenths = 122;
  const std::uint32_t exponent = magnitude >> 23;
  if (exponent < kFirstExponentWithTenths) return 0;
  const std::uint32_t fives = ((magnitude & (kSmallestNormal - 1)) | kSmallestNormal) * 5;
  return ((fives >> (148 - exponent)) + 1) >> 1;
}

// The whole part of the field, its first three characters, for each whole number below 1000:
// its digits right-aligned, blanks before them. A negative value's sign takes the place of the
// last blank, which a whole number below 100 always has.
struct WholePart {
  std::array<std::uint32_t, 1000> unsigned_text;  // the characters, the first in the lowest byte
  std::array<std::uint32_t, 100> negative_text;
};

constexpr std::uint32_t in_place(std::size_t place, char character) {
  static_assert(std::endian::native == std::endian::little);
  return std::uint32_t{static_cast<unsigned char>(character)} << (8 * place);
}

constexpr WholePart kWholePart = [] {
  WholePart part{};
  for (std::uint32_t whole = 0; whole < part.unsigned_text.size(); ++whole) {
    const std::size_t digits = whole >= 100 ? 3 : whole >= 10 ? 2 : 1;
    std::uint32_t text = 0;
    std::uint32_t left = whole;
    for (std::size_t place = 3; place-- > 0; left /= 10) {
      const bool is_digit = place >= 3 - digits;
      text |= in_place(place, is_digit ? static_cast<char>('0' + left % 10) : ' ');
    }
    part.unsigned_text[whole] = text;
    if (whole < part.negative_text.size()) {
      part.negative_text[whole] = text | in_place(2 - digits, '-');
    }
  }
  return part;
}();

// The five characters of the field in one integer, the first in its lowest byte.
std::uint64_t field_characters(float value) {
  constexpr std::uint64_t kOverflow = 0x2A2A2A2A2A;  // "*****"
  const auto bits = bit_cast<std::uint32_t>(value);
  const std::uint32_t magnitude = bits & ~kSignBit;
  // The order of the bits is the order of the magnitudes; infinities and NaNs lie above 1e4.
  const bool subnormal = magnitude != 0 && magnitude < kSmallestNormal;
  if (magnitude >= kTenThousand || subnormal) return kOverflow;
  const std::uint32_t tenths = rounded_tenths(magnitude);
  const bool negative = (bits & kSignBit) != 0 && tenths != 0;
  // "999.9" and "-99.9" are the widest that fit.
  if (tenths > 9999 || (negative && tenths > 999)) return kOverflow;
  const std::uint32_t whole = tenths / 10;
  const std::uint32_t whole_text =
      negative ? kWholePart.negative_text[whole] : kWholePart.unsigned_text[whole];
  const auto tenth_digit = static_cast<char>('0' + (tenths - whole * 10));
  return std::uint64_t{whole_text} | std::uint64_t{in_place(3, '.')} |
         (std::uint64_t{static_cast<unsigned char>(tenth_digit)} << 32);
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

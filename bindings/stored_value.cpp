#include "bindings/stored_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "common/bit_cast.h"
#include "driver/reader/number_conversion.h"

namespace grainmap::bindings {
namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Half the spacing of the floats next to the largest: beyond the largest float, the halfway
// point lies where the next float would be were the exponent unbounded, 2^128 - 2^103.
constexpr double kHalfTopSpacing = 0x1p103;

// The reader's float for the shortest decimal text of `value`, a finite halfway point.
template <typename Wide>
float stored_as_its_text(Wide value) {
  // The shortest text of a long double has at most 21 digits; with sign, point and exponent,
  // far below this.
  constexpr std::size_t kLongestText = 64;
  char text[kLongestText];
  const std::to_chars_result written = std::to_chars(text, text + kLongestText, value);
  const Conversion converted =
      convert_number(std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
  // A halfway point lies below the overflow threshold, which is itself no halfway point.
  return converted.ok ? converted.value : std::copysign(kInfinity, static_cast<float>(value));
}

// The floats on either side of a value that is no float, an infinity beyond the largest.
struct FloatsAround {
  float below;
  float above;
};

// `rounded` is the value converted to float in whatever rounding mode: one of the two. The
// other is found from its bits, and both comparisons are exact.
template <typename Wide>
FloatsAround floats_around(Wide value, float rounded) {
  if (static_cast<Wide>(rounded) > value) return {std::nextafter(rounded, -kInfinity), rounded};
  return {rounded, std::nextafter(rounded, kInfinity)};
}

// Exact: the sum of two neighbouring floats has at most 25 significant bits.
template <typename Wide>
Wide halfway_between(FloatsAround around) {
  const auto half_top_spacing = static_cast<Wide>(kHalfTopSpacing);
  if (std::isinf(around.above)) return static_cast<Wide>(around.below) + half_top_spacing;
  if (std::isinf(around.below)) return static_cast<Wide>(around.above) - half_top_spacing;
  return (static_cast<Wide>(around.below) + static_cast<Wide>(around.above)) / 2;
}

// `side`: where the number that `value` stands for lies beside it, which decides a halfway
// point; a number on it is stored as its text.
template <typename Wide>
float stored(Wide value, Side side) {
  const float rounded = static_cast<float>(value);
  if (static_cast<Wide>(rounded) == value || std::isnan(value)) return rounded;
  const FloatsAround around = floats_around(value, rounded);
  const Wide halfway = halfway_between<Wide>(around);
  if (value < halfway) return around.below;
  if (value > halfway) return around.above;
  switch (side) {
    case Side::Below: return around.below;
    case Side::Above: return around.above;
    case Side::On: break;
  }
  return stored_as_its_text(value);
}

// False only for a double that certainly lies on no halfway point between floats: one in the
// range of normal floats whose 29 bits below a float's precision are not 1 followed by zeros.
// Such a double's nearest float is its conversion, round to nearest (the caller's IEEE
// arithmetic); the rest take the exact path.
bool may_lie_halfway(double value) {
  constexpr std::uint64_t kBelowFloatPrecision = (std::uint64_t{1} << 29) - 1;
  constexpr std::uint64_t kHalfway = std::uint64_t{1} << 28;
  constexpr std::uint64_t kLowestExponent = 1023 - 126;   // 2^-126, the smallest normal float
  constexpr std::uint64_t kHighestExponent = 1023 + 127;  // up to 2^128, beyond the largest
  const auto bits = bit_cast<std::uint64_t>(value);
  const std::uint64_t exponent = (bits >> 52) & 0x7FF;
  if (exponent < kLowestExponent || exponent > kHighestExponent) return true;
  return (bits & kBelowFloatPrecision) == kHalfway;
}

}  // namespace

float stored_value(double value) {
  if (!may_lie_halfway(value)) return static_cast<float>(value);
  return stored(value, Side::On);
}

float stored_value(long double value) { return stored(value, Side::On); }

bool lies_halfway_between_floats(double value) {
  const float rounded = static_cast<float>(value);
  if (static_cast<double>(rounded) == value || std::isnan(value)) return false;
  return value == halfway_between<double>(floats_around(value, rounded));
}

float stored_value(double nearest, Side side) { return stored(nearest, side); }

}  // namespace grainmap::bindings

#include "python/src/stored_value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "driver/reader/number_conversion.h"

namespace grainmap::python {
namespace {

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
  return converted.ok
             ? converted.value
             : std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(value));
}

template <typename Wide>
float stored(Wide value) {
  const float nearest = static_cast<float>(value);
  if (static_cast<Wide>(nearest) == value || !std::isfinite(nearest)) return nearest;
  // The other float around the value; the sum of two neighbouring floats is exact in Wide.
  const float other = std::nextafter(nearest, value > static_cast<Wide>(nearest)
                                                  ? std::numeric_limits<float>::infinity()
                                                  : -std::numeric_limits<float>::infinity());
  if (!std::isfinite(other)) return nearest;
  const Wide halfway = (static_cast<Wide>(nearest) + static_cast<Wide>(other)) / 2;
  return value == halfway ? stored_as_its_text(value) : nearest;
}

}  // namespace

float stored_value(double value) { return stored(value); }

float stored_value(long double value) { return stored(value); }

}  // namespace grainmap::python

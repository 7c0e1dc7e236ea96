/*
 * Turns the raw bytes of a raster's pixels into the floats grainmap stores for them. The
 * constructor settles what depends on the rule alone: whether it is plain, its scale and offset as
 * exact decimals and, for narrow integer types under another rule, a table of results. store then
 * picks the pixel type once per call and runs one loop for it, in which a pixel is missing, plain,
 * looked up or worked out exactly. Nothing changes after construction, so calls share the decimals
 * and the table without locking.
 */
#include "bindings/pixel_values.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "bindings/stored_value.h"
#include "common/table.h"

namespace grainmap::bindings {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The shortest decimal text of a float or a double as an exact decimal. Such a text is what
// the sample reader reads (digits, a point, "e" and a signed exponent), so it is always read.
template <typename Float>
ExactDecimal decimal_of_shortest_text(Float value) {
  // The longest shortest text of a double, "-2.2250738585072014e-308", has 24 characters.
  constexpr std::size_t kLongestText = 32;
  char text[kLongestText];
  const std::to_chars_result written = std::to_chars(text, text + kLongestText, value);
  // The dereference needs a finite value: an infinity or a NaN is written as a word, not as a
  // decimal. Callers test for that first.
  return *exact_decimal(std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
}

template <typename Pixel>
ExactDecimal decimal_of_pixel(Pixel raw) {
  if constexpr (std::is_floating_point_v<Pixel>) {
    // Finite here: is_missing has already taken out NaN, and exact_value the infinities.
    return decimal_of_shortest_text(raw);
  } else if constexpr (std::is_same_v<Pixel, std::uint64_t>) {
    if (raw <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return exact_decimal(static_cast<std::int64_t>(raw));
    }
    // Values above the int64 range go through their digits; the longest uint64 has 20, so 24
    // characters hold it.
    char text[24];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, raw);
    return *exact_decimal(std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
  } else {
    return exact_decimal(static_cast<std::int64_t>(raw));
  }
}

// 2.: the plain rule, without decimals.
template <typename Pixel>
float plain_value(Pixel raw) {
  if constexpr (std::is_same_v<Pixel, float>) {
    return raw;
  } else if constexpr (std::is_same_v<Pixel, double>) {
    return stored_value(raw);
  } else {
    // Every 64-bit integer is exact in long double (x87 extended precision); where long
    // double is double only integers beyond 2^53 round, all far outside the triangle.
    return stored_value(static_cast<long double>(raw));
  }
}

// The nodata value in the pixel's type, when a pixel can equal it (4.).
template <typename Pixel>
std::optional<Pixel> nodata_in_type(std::optional<double> nodata) {
  // NaN equals nothing, so a NaN nodata needs no value to compare; is_missing catches NaN pixels
  // by itself.
  if (!nodata || std::isnan(*nodata)) return std::nullopt;
  if constexpr (std::is_floating_point_v<Pixel>) {
    return static_cast<Pixel>(*nodata);
  } else {
    using Limits = std::numeric_limits<Pixel>;
    // The type's bounds as doubles: exact for the lowest; the highest of a 64-bit type rounds
    // up to a power of two, which no pixel reaches, hence the strict comparison.
    if (*nodata != std::trunc(*nodata) || *nodata < static_cast<double>(Limits::lowest()) ||
        !(*nodata < static_cast<double>(Limits::max()) + 1.0)) {
      // Leaving before the cast matters, since converting an out-of-range double to an integer is
      // undefined. For UInt8, 255 passes (255 < 256), while 256, -1 and 254.5 match no pixel.
      return std::nullopt;
    }
    return static_cast<Pixel>(*nodata);
  }
}

template <typename Pixel>
bool is_missing(Pixel raw, std::optional<Pixel> nodata) {
  if constexpr (std::is_floating_point_v<Pixel>) {
    if (std::isnan(raw)) return true;
  }
  return nodata && raw == *nodata;
}

struct RuleDecimals {
  const ExactDecimal& scale;
  const ExactDecimal& offset;
  const PixelRule& rule;
};

template <typename Pixel>
float exact_value(Pixel raw, const RuleDecimals& decimals) {
  if constexpr (std::is_floating_point_v<Pixel>) {
    if (!std::isfinite(raw)) {
      // An infinity has no decimal text. The units are left out, as changing them would not alter
      // an infinity; a negative scale flips its sign, and a scale of 0 gives NaN.
      return static_cast<float>(static_cast<double>(raw) * decimals.rule.scale +
                                decimals.rule.offset);
    }
  }
  // No step before stored_float rounds. A raw 2550 with scale 0.1 and offset 0 in g/kg is 255
  // g/kg, hence 25.5 percent, and only that is rounded to a float.
  const ExactDecimal quantity = in_percent(
      sum(product(decimal_of_pixel(raw), decimals.scale), decimals.offset), decimals.rule.units);
  const Conversion stored = stored_float(quantity);
  if (!stored.ok) return quantity.negative ? -kInfinity : kInfinity;
  return stored.value;
}

template <typename Pixel>
std::vector<float> table_of(const PixelRule& rule, const RuleDecimals& decimals) {
  using Limits = std::numeric_limits<Pixel>;
  const std::optional<Pixel> nodata = nodata_in_type<Pixel>(rule.nodata);
  std::vector<float> table;
  table.reserve(std::size_t{1} << (8 * sizeof(Pixel)));
  // The counter is wider than Pixel so that it can pass the highest value and end the loop; a
  // UInt8 counter would wrap from 255 to 0.
  for (long value = Limits::lowest(); value <= Limits::max(); ++value) {
    const auto raw = static_cast<Pixel>(value);
    // Missing values are put in the table as NaN, so a lookup needs no nodata test of its own.
    table.push_back(is_missing(raw, nodata) ? kNaN : exact_value(raw, decimals));
  }
  return table;
}

// Asked both where the table is made and where it is read, so the two agree. A table for 32-bit
// pixels would need 2^32 floats, 16 GiB.
template <typename Pixel>
constexpr bool kTabled = std::is_integral_v<Pixel> && sizeof(Pixel) <= 2;

template <typename Pixel>
void store_pixels(std::span<const std::byte> raw, std::span<float> out, const PixelRule& rule,
                  bool plain, const RuleDecimals& decimals, const std::vector<float>& table) {
  const std::optional<Pixel> nodata = nodata_in_type<Pixel>(rule.nodata);
  for (std::size_t i = 0; i < out.size(); ++i) {
    Pixel value;
    // Copied rather than read through a cast pointer, because the bytes need not be aligned for
    // Pixel.
    std::memcpy(&value, raw.data() + i * sizeof(Pixel), sizeof(Pixel));
    if constexpr (kTabled<Pixel>) {
      // A plain rule has no table, so its narrow pixels take the path below.
      if (!plain) {
        // Entry 0 is the type's lowest value: an Int8 pixel of -3 is at -3 + 128 = 125.
        out[i] = table[static_cast<std::size_t>(static_cast<long>(value) -
                                                std::numeric_limits<Pixel>::lowest())];
        continue;
      }
    }
    if (is_missing(value, nodata)) {
      out[i] = kNaN;
    } else {
      out[i] = plain ? plain_value(value) : exact_value(value, decimals);
    }
  }
}

constexpr std::array<TableRow<std::string_view, Units>, 6> kUnitTexts{{
    {"", Units::Percent},
    {"%", Units::Percent},
    {"percent", Units::Percent},
    {"g/kg", Units::GramsPerKilogram},
    {"g kg-1", Units::GramsPerKilogram},
    {"fraction", Units::Fraction},
}};

constexpr std::array<TableRow<Units, std::string_view>, 3> kUnitNames{{
    {Units::Percent, "percent"},
    {Units::GramsPerKilogram, "g/kg"},
    {Units::Fraction, "fraction"},
}};

}  // namespace

std::string_view name_of_units(Units units) { return look_up(kUnitNames, units).value_or(""); }

std::size_t pixel_size(PixelType type) {
  return with_pixel_type(type, [](auto pixel) { return sizeof pixel; });
}

bool usable_rule(const PixelRule& rule) {
  return std::isfinite(rule.scale) && std::isfinite(rule.offset);
}

std::optional<Units> units_of_unit_text(std::string_view text) { return look_up(kUnitTexts, text); }

// A scale or offset that is not finite gets an empty decimal, as its text could not be read; store
// returns before using it. The nodata value has no part in plain_, since plain pixels are still
// tested for it.
PixelValues::PixelValues(PixelType type, const PixelRule& rule)
    : type_(type),
      rule_(rule),
      plain_(rule.scale == 1.0 && rule.offset == 0.0 && rule.units == Units::Percent),
      scale_(std::isfinite(rule.scale) ? decimal_of_shortest_text(rule.scale) : ExactDecimal{}),
      offset_(std::isfinite(rule.offset) ? decimal_of_shortest_text(rule.offset) : ExactDecimal{}) {
  if (plain_ || !usable_rule(rule_)) return;
  // The table is worked out on the constructing thread, which may not hold IEEE arithmetic yet.
  const IeeeArithmetic arithmetic;
  const RuleDecimals decimals{scale_, offset_, rule_};
  with_pixel_type(type_, [&](auto pixel) {
    using Pixel = decltype(pixel);
    if constexpr (kTabled<Pixel>) table_ = table_of<Pixel>(rule_, decimals);
  });
}

void PixelValues::store(std::span<const std::byte> raw, std::span<float> out) const {
  if (!usable_rule(rule_)) {
    std::fill(out.begin(), out.end(), kNaN);
    return;
  }
  const RuleDecimals decimals{scale_, offset_, rule_};
  with_pixel_type(type_, [&](auto pixel) {
    store_pixels<decltype(pixel)>(raw, out, rule_, plain_, decimals, table_);
  });
}

}  // namespace grainmap::bindings

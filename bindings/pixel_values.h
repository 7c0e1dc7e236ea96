// The value grainmap stores for a pixel of a sand or clay raster: the quantity the pixel stands
// for, in whatever data type, scale, offset and units the raster keeps it, stored as grainmap
// stores a sample whose text is that quantity in percent.
//
// Contract:
//  1. A pixel stands for raw x scale + offset, in `units`, raw being the pixel's value. As a
//     decimal: an integer pixel is its integer; a float pixel is its shortest decimal text
//     (std::to_chars: the float32's own for a float32 pixel, the double's for a float64 pixel);
//     a scale or an offset, which a raster keeps as a double, is the double's shortest decimal
//     text (0.1 for the double nearest 0.1). The quantity is worked out exactly, turned into
//     percent exactly (driver/reader/exact_decimal.h) and rounded once, to the float the
//     sample reader stores for its decimal text: 345 g/kg with scale 0.1 is 34.5 exactly, the
//     value of the text "34.5".
//  2. With scale 1, offset 0 and percent (a plain rule), that is the pixel's own value stored
//     as the Python module stores a number (stored_value.h): a float32 as it is, a float64 or
//     an integer as the float nearest to it, a float64 exactly halfway as its shortest text.
//  3. A quantity beyond the largest float is an infinity of its sign; an infinite float pixel
//     gives raw x scale + offset in double arithmetic. Both lie in no class.
//  4. Missing pixels give NaN: a NaN pixel, and a pixel equal to the nodata value. The nodata
//     value, a double, is compared in the pixel's type, as GDAL compares it: an integer pixel
//     equals it when it is an integer of the type's range (else no pixel does; a 64-bit nodata
//     beyond 2^53 cannot be held by the double), a float32 pixel when equal to the nodata
//     rounded to float32, a float64 pixel when equal; a NaN nodata marks the NaN pixels.
//  5. usable_rule refuses a scale or offset that is not a finite number: no pixel stands for a
//     quantity then, and store gives NaN for every pixel under such a rule.
//  6. store is const and may run on many threads at once; callers hold IEEE arithmetic
//     (common/ieee_arithmetic.h; the threads of shared_work.h do). 8- and 16-bit pixels under a
//     rule that is not plain are stored from a table of all their values, made by the
//     constructor, so that any rule costs a lookup per pixel; other pixels under such a rule
//     take the exact decimal path, about a microsecond each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "driver/reader/exact_decimal.h"

namespace grainmap::bindings {

enum class PixelType : std::uint8_t {
  Int8,
  UInt8,
  Int16,
  UInt16,
  Int32,
  UInt32,
  Int64,
  UInt64,
  Float32,
  Float64,
};

// Calls visit(Pixel{}) with the C++ type of `type` (std::int8_t ... double).
template <typename Visit>
decltype(auto) with_pixel_type(PixelType type, const Visit& visit) {
  switch (type) {
    case PixelType::Int8: return visit(std::int8_t{});
    case PixelType::UInt8: return visit(std::uint8_t{});
    case PixelType::Int16: return visit(std::int16_t{});
    case PixelType::UInt16: return visit(std::uint16_t{});
    case PixelType::Int32: return visit(std::int32_t{});
    case PixelType::UInt32: return visit(std::uint32_t{});
    case PixelType::Int64: return visit(std::int64_t{});
    case PixelType::UInt64: return visit(std::uint64_t{});
    case PixelType::Float32: return visit(float{});
    case PixelType::Float64: break;
  }
  return visit(double{});
}

std::size_t pixel_size(PixelType type);

struct PixelRule {
  double scale = 1.0;
  double offset = 0.0;
  Units units = Units::Percent;
  std::optional<double> nodata{};
};

bool usable_rule(const PixelRule& rule);

// The units a raster's own unit text names: "" (none), "%" and "percent" are percent, "g/kg"
// and "g kg-1" are g/kg, "fraction" is a fraction; nothing for any other text, which the
// caller reports, asking for the units to be given.
std::optional<Units> units_of_unit_text(std::string_view text);

// The name by which units_named (exact_decimal.h) and the companions' --units know `units`.
std::string_view name_of_units(Units units);

class PixelValues {
 public:
  PixelValues(PixelType type, const PixelRule& rule);

  PixelType type() const { return type_; }

  // `raw` holds out.size() pixels of the type, in the machine's byte order.
  void store(std::span<const std::byte> raw, std::span<float> out) const;

 private:
  PixelType type_;
  PixelRule rule_;
  bool plain_;
  ExactDecimal scale_;
  ExactDecimal offset_;
  std::vector<float> table_;  // 8- and 16-bit pixels, from the type's lowest value up
};

}  // namespace grainmap::bindings

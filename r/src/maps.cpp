// The texture map's functions the R code calls (R/maps.R): raster blocks as terra reads them,
// stored and classified by the same C++ as grainmap-map's (bindings/pixel_values.h,
// bindings/texture_layers.h).
#include <Rcpp.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/pixel_values.h"
#include "bindings/shared_work.h"
#include "bindings/texture_layers.h"
#include "common/ieee_arithmetic.h"
#include "common/table.h"

namespace grainmap::r {
namespace {

using bindings::PixelType;

// terra's names of GDAL's data types; "" (a raster in memory) holds doubles.
constexpr std::array<TableRow<std::string_view, PixelType>, 11> kTerraTypes{{
    {"INT1U", PixelType::UInt8},
    {"INT1S", PixelType::Int8},
    {"INT2S", PixelType::Int16},
    {"INT2U", PixelType::UInt16},
    {"INT4S", PixelType::Int32},
    {"INT4U", PixelType::UInt32},
    {"INT8S", PixelType::Int64},
    {"INT8U", PixelType::UInt64},
    {"FLT4S", PixelType::Float32},
    {"FLT8S", PixelType::Float64},
    {"", PixelType::Float64},
}};

// A block's values as terra gives them (doubles, NaN where missing) in the raster's own type,
// which they hold exactly, and a mask byte per value: 0 where missing.
struct Block {
  std::vector<std::byte> raw;
  std::vector<std::uint8_t> mask;
};

template <typename Pixel>
void put_pixels(const Rcpp::NumericVector& values, Block& block) {
  block.raw.resize(static_cast<std::size_t>(values.size()) * sizeof(Pixel));
  block.mask.resize(static_cast<std::size_t>(values.size()));
  for (R_xlen_t i = 0; i < values.size(); ++i) {
    const double value = values[i];
    const bool missing = std::isnan(value);
    const auto at = static_cast<std::size_t>(i);
    block.mask[at] = missing ? 0 : 1;
    const Pixel pixel = missing ? Pixel{} : static_cast<Pixel>(value);
    std::memcpy(block.raw.data() + at * sizeof(Pixel), &pixel, sizeof(Pixel));
  }
}

Block block_of(const Rcpp::NumericVector& values, PixelType type) {
  Block block;
  bindings::with_pixel_type(type, [&](auto pixel) { put_pixels<decltype(pixel)>(values, block); });
  return block;
}

bindings::PixelRule rule_of(const Rcpp::List& rule) {
  bindings::PixelRule pixel_rule;
  pixel_rule.scale = Rcpp::as<double>(rule["scale"]);
  pixel_rule.offset = Rcpp::as<double>(rule["offset"]);
  pixel_rule.units = *units_named(Rcpp::as<std::string>(rule["units"]));
  return pixel_rule;
}

}  // namespace
}  // namespace grainmap::r

// The units a raster's unit text names ("percent", "g/kg", "fraction"), NA when none.
// [[Rcpp::export(.units_of_unit_text)]]
Rcpp::CharacterVector units_of_unit_text_of(std::string text) {
  const std::optional<grainmap::Units> units = grainmap::bindings::units_of_unit_text(text);
  if (!units) return Rcpp::CharacterVector::create(NA_STRING);
  return Rcpp::CharacterVector::create(std::string(grainmap::bindings::name_of_units(*units)));
}

// Whether terra's type name is one the map reads.
// [[Rcpp::export(.is_pixel_type)]]
bool is_pixel_type(std::string type) {
  return grainmap::look_up(grainmap::r::kTerraTypes, std::string_view(type)).has_value();
}

// Both layers of one block: the texture class (0 to 12, NA for no data) and the classes' bits
// (NA for no data). Each rule is list(type, scale, offset, units), checked by the R code.
// [[Rcpp::export(.texture_layers)]]
Rcpp::List texture_layers_of(Rcpp::NumericVector sand, Rcpp::List sand_rule,
                             Rcpp::NumericVector clay, Rcpp::List clay_rule) {
  const grainmap::IeeeArithmetic arithmetic;
  namespace gb = grainmap::bindings;
  const auto type_of = [](const Rcpp::List& rule) {
    return *grainmap::look_up(grainmap::r::kTerraTypes,
                              std::string_view(Rcpp::as<std::string>(rule["type"])));
  };
  const gb::PixelValues sand_values(type_of(sand_rule), grainmap::r::rule_of(sand_rule));
  const gb::PixelValues clay_values(type_of(clay_rule), grainmap::r::rule_of(clay_rule));
  const grainmap::r::Block sand_block = grainmap::r::block_of(sand, sand_values.type());
  const grainmap::r::Block clay_block = grainmap::r::block_of(clay, clay_values.type());
  const auto count = static_cast<std::size_t>(sand.size());
  std::vector<std::uint8_t> first(count);
  std::vector<std::uint16_t> all(count);
  gb::texture_layers({sand_values, sand_block.raw, sand_block.mask},
                     {clay_values, clay_block.raw, clay_block.mask}, first, all,
                     gb::threads_for(count));
  Rcpp::IntegerVector texture_class(Rcpp::no_init(static_cast<R_xlen_t>(count)));
  Rcpp::IntegerVector texture_classes(Rcpp::no_init(static_cast<R_xlen_t>(count)));
  for (std::size_t i = 0; i < count; ++i) {
    const auto at = static_cast<R_xlen_t>(i);
    texture_class[at] = first[i] == gb::kMissingClass ? NA_INTEGER : first[i];
    texture_classes[at] = all[i] == gb::kMissingClasses ? NA_INTEGER : all[i];
  }
  return Rcpp::List::create(Rcpp::Named("texture_class") = texture_class,
                            Rcpp::Named("texture_classes") = texture_classes);
}

// The texture class layer's levels: value, Portuguese and English names, colour.
// [[Rcpp::export(.texture_legend)]]
Rcpp::DataFrame texture_legend_of() {
  namespace gb = grainmap::bindings;
  Rcpp::IntegerVector value;
  Rcpp::CharacterVector portuguese, english, colour;
  for (const gb::LegendRow& row : gb::kTextureLegend) {
    value.push_back(row.value);
    portuguese.push_back(std::string(row.portuguese));
    english.push_back(std::string(row.english));
    colour.push_back(std::string(row.colour));
  }
  return Rcpp::DataFrame::create(Rcpp::Named("value") = value,
                                 Rcpp::Named("portuguese") = portuguese,
                                 Rcpp::Named("english") = english, Rcpp::Named("colour") = colour,
                                 Rcpp::Named("stringsAsFactors") = false);
}

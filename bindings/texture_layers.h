// The two layers of a texture map, pixel by pixel, for grainmap-map, the Python module and the
// R package alike.
//
// Contract:
//  1. The texture class (a byte): the first class that holds the pixel's point, 1 to 12 in the
//     order of kTextureClasses; kUnknownTextureClass (0) where no class holds it (also for an
//     infinite value); kMissingClass (255) where sand or clay is missing (NaN).
//  2. The texture classes (16 bits): bit k-1 set for every class k that holds the point, as
//     class_memberships gives them (a point on a boundary keeps all its classes); 0 where no
//     class holds it; kMissingClasses (65535, which no set of twelve classes gives) where sand
//     or clay is missing.
//  3. texture_layers stores each pixel as pixel_values.h says, a pixel whose mask byte is 0
//     being missing too (a raster's mask band: 0 for no data), and fills both layers. The
//     pixels are shared among at most `threads` threads (shared_work.h), each in IEEE
//     arithmetic; the result does not depend on their number.
//  4. kTextureLegend: the texture class layer's values 0 to 12 with their Portuguese names (as
//     grainmap's report shows them), English names and colours (texture/class_colours.h: the
//     plot's fills, black for unknown texture). The missing value has no row.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>

#include "bindings/pixel_values.h"
#include "bindings/point_classes.h"
#include "bindings/shared_work.h"
#include "texture/class_colours.h"
#include "texture/class_names.h"

namespace grainmap::bindings {

inline constexpr std::uint8_t kUnknownTextureClass = 0;
inline constexpr std::uint8_t kMissingClass = 255;
inline constexpr std::uint16_t kMissingClasses = 65535;

struct TexturePixel {
  std::uint8_t texture_class;
  std::uint16_t classes;
};

inline TexturePixel texture_pixel(float sand, float clay) {
  if (std::isnan(sand) || std::isnan(clay)) return {kMissingClass, kMissingClasses};
  const ClassRows rows = classes_of_stored_point(sand, clay);
  const auto first =
      rows == 0 ? kUnknownTextureClass : static_cast<std::uint8_t>(std::countr_zero(rows) + 1);
  return {first, rows};
}

// One raster's pixels as they come: `mask` empty when it has no mask band.
struct RasterPixels {
  const PixelValues& values;
  std::span<const std::byte> raw;
  std::span<const std::uint8_t> mask;
};

namespace detail {

// Pixels stored at a time by one thread: their floats stay in its cache.
inline constexpr std::size_t kPixelsAtATime = 4096;

inline void store_run(const RasterPixels& raster, std::size_t begin, std::span<float> out) {
  const std::size_t size = pixel_size(raster.values.type());
  raster.values.store(raster.raw.subspan(begin * size, out.size() * size), out);
  if (raster.mask.empty()) return;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (raster.mask[begin + i] == 0) out[i] = std::numeric_limits<float>::quiet_NaN();
  }
}

}  // namespace detail

// Calls per_pixel(i, sand, clay) for every pixel i below `count`, its values stored
// (pixel_values.h), NaN where missing or masked; the pixels shared among at most `threads`
// threads (shared_work.h).
template <typename PerPixel>
void for_each_stored_pair(const RasterPixels& sand, const RasterPixels& clay, std::size_t count,
                          std::size_t threads, const PerPixel& per_pixel) {
  share_among_threads(count, threads, [&](std::size_t begin, std::size_t end) {
    std::array<float, detail::kPixelsAtATime> sand_values;
    std::array<float, detail::kPixelsAtATime> clay_values;
    for (std::size_t at = begin; at < end; at += detail::kPixelsAtATime) {
      const std::size_t run = std::min(detail::kPixelsAtATime, end - at);
      detail::store_run(sand, at, std::span(sand_values).first(run));
      detail::store_run(clay, at, std::span(clay_values).first(run));
      for (std::size_t i = 0; i < run; ++i) per_pixel(at + i, sand_values[i], clay_values[i]);
    }
  });
}

// Both layers' out spans hold as many pixels as each raster gives.
void texture_layers(const RasterPixels& sand, const RasterPixels& clay,
                    std::span<std::uint8_t> texture_class, std::span<std::uint16_t> classes,
                    std::size_t threads);

struct LegendRow {
  std::uint8_t value;
  std::string_view portuguese;
  std::string_view english;
  std::string_view colour;  // "#rrggbb"
};

inline constexpr std::array<LegendRow, kTextureClasses.size() + 1> kTextureLegend = [] {
  std::array<LegendRow, kTextureClasses.size() + 1> legend{};
  legend[0] = {kUnknownTextureClass, kUnknownTextureName, kEnglishUnknownTexture,
               kUnknownTextureColour};
  for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
    legend[row + 1] = {static_cast<std::uint8_t>(row + 1), class_name(row), kEnglishClassNames[row],
                       kClassColours[row].fill};
  }
  return legend;
}();

}  // namespace grainmap::bindings

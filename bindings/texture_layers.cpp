#include "bindings/texture_layers.h"

#include <algorithm>
#include <array>
#include <limits>

#include "bindings/shared_work.h"

namespace grainmap::bindings {
namespace {

// Pixels stored at a time by one thread: their floats stay in its cache.
constexpr std::size_t kPixelsAtATime = 4096;

void store_run(const RasterPixels& raster, std::size_t begin, std::span<float> out) {
  const std::size_t size = pixel_size(raster.values.type());
  raster.values.store(raster.raw.subspan(begin * size, out.size() * size), out);
  if (raster.mask.empty()) return;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (raster.mask[begin + i] == 0) out[i] = std::numeric_limits<float>::quiet_NaN();
  }
}

}  // namespace

void texture_layers(const RasterPixels& sand, const RasterPixels& clay,
                    std::span<std::uint8_t> texture_class, std::span<std::uint16_t> classes,
                    std::size_t threads) {
  share_among_threads(classes.size(), threads, [&](std::size_t begin, std::size_t end) {
    std::array<float, kPixelsAtATime> sand_values;
    std::array<float, kPixelsAtATime> clay_values;
    for (std::size_t at = begin; at < end; at += kPixelsAtATime) {
      const std::size_t count = std::min(kPixelsAtATime, end - at);
      store_run(sand, at, std::span(sand_values).first(count));
      store_run(clay, at, std::span(clay_values).first(count));
      for (std::size_t i = 0; i < count; ++i) {
        const TexturePixel pixel = texture_pixel(sand_values[i], clay_values[i]);
        texture_class[at + i] = pixel.texture_class;
        classes[at + i] = pixel.classes;
      }
    }
  });
}

}  // namespace grainmap::bindings

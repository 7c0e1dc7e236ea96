/*
 * Fills both layers of a texture map in one pass over the sand and clay pixels.
 */
#include "bindings/texture_layers.h"

namespace grainmap::bindings {

void texture_layers(const RasterPixels& sand, const RasterPixels& clay,
                    std::span<std::uint8_t> texture_class, std::span<std::uint16_t> classes,
                    std::size_t threads) {
  // The length of classes sets the count, so texture_class must be at least as long. Each index is
  // written once, so the threads need no lock.
  for_each_stored_pair(sand, clay, classes.size(), threads,
                       [&](std::size_t i, float sand_value, float clay_value) {
                         const TexturePixel pixel = texture_pixel(sand_value, clay_value);
                         texture_class[i] = pixel.texture_class;
                         classes[i] = pixel.classes;
                       });
}

}  // namespace grainmap::bindings

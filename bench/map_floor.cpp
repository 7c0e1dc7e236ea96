// The I/O floor of grainmap-map, for bench/map_bench.py: grainmap-map's own command line,
// reading, windows and writing (the same two GeoTIFFs with the same creation options, on the
// same threads), each window filled without storing or classifying a pixel: the texture class
// map gets the high byte of each sand pixel, the classes' map the high 16 bits of each clay
// pixel (for float32 percent, their sign, exponent and leading bits: patches of a few values,
// as compressible as a class map's).
//
// usage: grainmap_map_floor [OPTION]... SAND CLAY -o OUT.tif   (as grainmap-map)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "common/ieee_arithmetic.h"
#include "map/command_line.h"
#include "map/map_run.h"

namespace {

using grainmap::bindings::RasterPixels;

const auto fill_with_high_bytes = [](const RasterPixels& sand, const RasterPixels& clay,
                                     std::span<std::uint8_t> texture_class,
                                     std::span<std::uint16_t> texture_classes) {
  const std::size_t sand_size = grainmap::bindings::pixel_size(sand.values.type());
  const std::size_t clay_size = grainmap::bindings::pixel_size(clay.values.type());
  for (std::size_t i = 0; i < texture_class.size(); ++i) {
    std::memcpy(&texture_class[i], sand.raw.data() + (i + 1) * sand_size - 1, 1);
  }
  const std::size_t high = std::min<std::size_t>(clay_size, 2);
  for (std::size_t i = 0; i < texture_classes.size(); ++i) {
    texture_classes[i] = 0;
    std::memcpy(&texture_classes[i], clay.raw.data() + (i + 1) * clay_size - high, high);
  }
};

}  // namespace

int main(int argc, char** argv) {
  grainmap::use_ieee_arithmetic();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const grainmap::map::CommandLine command = grainmap::map::parse_command_line(arguments);
  if (command.action != grainmap::map::CommandLine::Map) {
    std::fprintf(stderr, "usage: grainmap_map_floor [OPTION]... SAND CLAY -o OUT.tif\n");
    return 2;
  }
  const unsigned threads =
      command.threads.value_or(std::max(1u, std::thread::hardware_concurrency()));
  grainmap::map::set_up_gdal(threads);
  const grainmap::map::MapOutcome made =
      grainmap::map::make_maps(command, threads, false, fill_with_high_bytes);
  if (made.status != 0) std::fprintf(stderr, "grainmap_map_floor: %s\n", made.message.c_str());
  return made.status;
}

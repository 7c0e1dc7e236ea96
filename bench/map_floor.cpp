// The I/O floor of grainmap-map, for bench/map_bench.py: grainmap-map's own command line,
// reading, windows, stored values and writing (the same two GeoTIFFs with the same creation
// options, on the same threads), each window filled without classifying a pixel: the texture
// class map gets the tens of each sand value (0 to 10), the classes' map one bit for the tens
// of each clay value, patches that compress much as the maps' classes do.
//
// usage: grainmap_map_floor [OPTION]... SAND CLAY -o OUT.tif   (as grainmap-map)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "common/ieee_arithmetic.h"
#include "map/command_line.h"
#include "map/map_run.h"

namespace {

using grainmap::bindings::RasterPixels;

// The tens of each value, as a byte and as one bit of 16: patches much like a class map's
// and a classes' map's, for the compression.
std::uint8_t tens(float value) {
  return std::isnan(value) ? 255 : static_cast<std::uint8_t>(std::clamp(value, 0.0f, 100.0f) / 10);
}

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
  const grainmap::map::MapOutcome made = grainmap::map::make_maps(
      command, threads, false,
      [threads](const RasterPixels& sand, const RasterPixels& clay,
                std::span<std::uint8_t> texture_class, std::span<std::uint16_t> texture_classes) {
        grainmap::bindings::for_each_stored_pair(
            sand, clay, texture_classes.size(), threads, [&](std::size_t i, float s, float c) {
              texture_class[i] = tens(s);
              texture_classes[i] = static_cast<std::uint16_t>(1u << (tens(c) & 15u));
            });
      });
  if (made.status != 0) std::fprintf(stderr, "grainmap_map_floor: %s\n", made.message.c_str());
  return made.status;
}

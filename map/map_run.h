// A run of grainmap-map from its command line to its two maps, or to the failure that ends it.
//
// Contract:
//  1. set_up_gdal, once before anything else of GDAL: GDAL's failures kept for the messages
//     (gdal_failures.h), its drivers, a block cache of kBlockCacheBytes unless GDAL_CACHEMAX
//     says otherwise, and `threads` threads for decompressing a GeoTIFF's blocks.
//  2. make_maps opens both rasters (raster_input.h), refuses rasters on different grids and
//     outputs that are one of the rasters under any name, reserves both maps' temporaries
//     (map_file.h), creates them with the sand raster's georeferencing and their legends
//     (map_legend.h), has `fill` make every window (texture_map.h), shows GDAL's progress line
//     when `show_progress`, and finishes the classes' map, then the class map.
//  3. The outcome is kExitSuccess, or the status and the one-line message of the first
//     failure: kExitFailure for a raster that cannot be had or read and a map that cannot be
//     written, kExitUnfit for rasters that do not fit. Whatever ends the run takes the maps'
//     temporaries away; the final names keep what they held until their map is complete.
#pragma once

#include <cstdint>
#include <string>

#include "map/command_line.h"
#include "map/texture_map.h"

namespace grainmap::map {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUnfit = 2;

inline constexpr std::int64_t kBlockCacheBytes = std::int64_t{256} << 20;

struct MapOutcome {
  int status = kExitSuccess;
  std::string message;  // the failure's, without the program's name
};

void set_up_gdal(unsigned threads);

MapOutcome make_maps(const CommandLine& command, unsigned threads, bool show_progress,
                     FillWindow fill);

}  // namespace grainmap::map

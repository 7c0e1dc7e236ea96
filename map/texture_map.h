// The texture map of two rasters on one grid, window by window.
//
// Contract:
//  1. write_map_windows reads the sand and clay bands in windows of kTileSize rows and at most
//     kWindowColumns columns, in their own pixel types, and their mask bands where they have
//     them; has `fill` make both layers' window of them; and writes the windows to the two
//     bands. grainmap-map's fill stores and classifies every pixel
//     (bindings/texture_layers.h); the benchmarks' floor fills them without classifying. Memory:
//     the windows' buffers, about 27 bytes a pixel of a window at most (kWindowColumns x kTileSize
//     pixels), whatever the rasters' size; GDAL's block cache besides.
//  2. `progress(done)` is called after every window, done rising to 1.
//  3. The first failure of GDAL to read a raster or write a map ends it: which, and GDAL's
//     message. What was written before it stays in the maps' temporary files, which the
//     caller takes away.
#pragma once

#include <gdal_priv.h>

#include <cstdint>
#include <span>
#include <string>

#include "bindings/texture_layers.h"
#include "common/function_ref.h"
#include "map/raster_input.h"

namespace grainmap::map {

inline constexpr int kWindowColumns = 8192;

struct MapFailure {
  enum Where : std::uint8_t { None, Sand, Clay, TextureClass, TextureClasses };
  Where where = None;
  std::string message;

  bool failed() const { return where != None; }
};

using FillWindow = FunctionRef<void(
    const bindings::RasterPixels& sand, const bindings::RasterPixels& clay,
    std::span<std::uint8_t> texture_class, std::span<std::uint16_t> texture_classes)>;

MapFailure write_map_windows(const Raster& sand, const Raster& clay, GDALRasterBand& texture_class,
                             GDALRasterBand& texture_classes, FillWindow fill,
                             FunctionRef<void(double done)> progress);

}  // namespace grainmap::map

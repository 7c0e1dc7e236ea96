// A sand or clay raster as grainmap-map reads it: one band of any raster GDAL opens, its pixels'
// type, scale, offset, nodata and units, and the grid it lies on.
//
// Contract:
//  1. open_raster opens `path` read-only with GDAL. A file that cannot be had (missing,
//     forbidden: the host's reason, as the host gives it for opening the file to read) is
//     RasterFailure::CannotOpen; one GDAL opens as no raster, a band number beyond its bands,
//     several bands and no band number, pixels that are no real numbers (complex types), a
//     scale or offset that is not a finite number, a unit text that names no units
//     (pixel_values.h) while no units are given: each is RasterFailure::Unfit. `message` says
//     what, in words, naming the file.
//  2. The units are `units` when given, else those the band's unit text names.
//  3. The band's mask: nodata (and NaN) are decided pixel by pixel (pixel_values.h);
//     `has_mask_band` only where GDAL gives another mask (a per-dataset mask, an alpha band),
//     whose 0 bytes are missing pixels.
//  4. grid_difference is empty when two rasters lie on the same grid: the same size, the same
//     geotransform (each coefficient within a millionth of a pixel) or neither has one, the same
//     coordinate system (OGRSpatialReference::IsSame) or neither has one. Otherwise it says
//     every way in which they differ, with both values.
#pragma once

#include <gdal_priv.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "bindings/pixel_values.h"

namespace grainmap::map {

enum class RasterFailure : std::uint8_t { None, CannotOpen, Unfit };

struct Raster {
  GDALDatasetUniquePtr dataset;
  GDALRasterBand* band = nullptr;
  GDALDataType data_type = GDT_Unknown;  // as read: the type of bindings::PixelType
  bindings::PixelType type = bindings::PixelType::Float32;
  bindings::PixelRule rule;
  bool has_mask_band = false;
  RasterFailure failure = RasterFailure::None;
  std::string message;  // failure only
};

Raster open_raster(std::string_view path, std::optional<int> band_number,
                   std::optional<Units> units);

std::string grid_difference(const Raster& sand, const Raster& clay);

}  // namespace grainmap::map

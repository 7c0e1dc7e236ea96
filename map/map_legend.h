// What a GIS shows of a texture map besides its pixels.
//
// Contract:
//  1. describe_texture_class_band: nodata 255; a colour table holding the legend's colours
//     (bindings/texture_layers.h: the plot's fills for 1 to 12, black for 0), transparent
//     for 255; category names 0 to 12 in Portuguese; a raster attribute table with one row for
//     each of 0 to 12: Value, Portuguese, English, and the colour as Red, Green, Blue (GDAL
//     keeps the names and the table in the sidecar .aux.xml, the colours in the GeoTIFF).
//  2. describe_texture_classes_band: nodata 65535; the band's description, and one metadata
//     item per class, "CLASS_BIT_<k-1>" = "<Portuguese> (<English>)", kept in the GeoTIFF.
//  3. rgb_of reads a "#rrggbb" text.
#pragma once

#include <gdal_priv.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace grainmap::map {

void describe_texture_class_band(GDALRasterBand& band);

void describe_texture_classes_band(GDALRasterBand& band);

constexpr std::array<std::uint8_t, 3> rgb_of(std::string_view colour) {
  const auto digit = [](char c) {
    return static_cast<std::uint8_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  };
  std::array<std::uint8_t, 3> rgb{};
  for (std::size_t i = 0; i < rgb.size(); ++i) {
    rgb[i] = static_cast<std::uint8_t>(digit(colour[1 + 2 * i]) * 16 + digit(colour[2 + 2 * i]));
  }
  return rgb;
}

}  // namespace grainmap::map

/*
 * Walks the sand raster's extent top to bottom, left to right within a row of windows. For each
 * window both inputs are read into buffers, the caller's `fill` turns them into two layers of
 * classes, and both layers are written before the next window overwrites the buffers. A GDAL error
 * returns at once, naming the raster or layer concerned.
 */
#include "map/texture_map.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "bindings/texture_layers.h"
#include "map/gdal_failures.h"
#include "map/map_file.h"

namespace grainmap::map {
namespace {

struct Window {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  std::size_t pixels() const {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  }
};

// One raster's window as read: its raw pixels and, where it has one, its mask.
class RasterWindow {
 public:
  explicit RasterWindow(const Raster& raster) : raster_(raster) {}

  // `raw_` is sized from `type` but filled as `data_type`, so the two must describe pixels of
  // equal size or GDAL would write past the buffer.
  bool read(const Window& window) {
    raw_.resize(window.pixels() * bindings::pixel_size(raster_.type));
    if (io(*raster_.band, GF_Read, window, raw_.data(), raster_.data_type) != CE_None) return false;
    if (!raster_.has_mask_band) return true;
    mask_.resize(window.pixels());
    return io(*raster_.band->GetMaskBand(), GF_Read, window, mask_.data(), GDT_Byte) == CE_None;
  }

  // The spans point into this object's buffers, so the next read() invalidates them. Without a
  // mask band `mask_` is never resized and its span is empty.
  bindings::RasterPixels pixels(const bindings::PixelValues& values) const {
    return {values, std::span(raw_), std::span(mask_)};
  }

  static CPLErr io(GDALRasterBand& band, GDALRWFlag flag, const Window& window, void* data,
                   GDALDataType type) {
    // Buffer and window sizes match, so GDAL does not resample; the zero spacings mean tightly
    // packed rows.
    return band.RasterIO(flag, window.x, window.y, window.width, window.height, data, window.width,
                         window.height, type, 0, 0, nullptr);
  }

 private:
  const Raster& raster_;
  std::vector<std::byte> raw_;
  std::vector<std::uint8_t> mask_;
};

MapFailure failure(MapFailure::Where where) {
  return {where, gdal_failure(where == MapFailure::Sand || where == MapFailure::Clay
                                  ? "GDAL could not read it"
                                  : "GDAL could not write it")};
}

}  // namespace

MapFailure write_map_windows(const Raster& sand, const Raster& clay, GDALRasterBand& texture_class,
                             GDALRasterBand& texture_classes, FillWindow fill,
                             FunctionRef<void(double done)> progress) {
  // Only the sand raster's size is used: clay and both output bands must have the same one.
  const int width = sand.dataset->GetRasterXSize();
  const int height = sand.dataset->GetRasterYSize();
  const bindings::PixelValues sand_values(sand.type, sand.rule);
  const bindings::PixelValues clay_values(clay.type, clay.rule);
  RasterWindow sand_window(sand);
  RasterWindow clay_window(clay);
  std::vector<std::uint8_t> classes_first;
  std::vector<std::uint16_t> classes_all;
  // Rounds up to count a narrower last window: with 8192 columns, a width of 20000 gives 28191 /
  // 8192 = 3 windows, of 8192, 8192 and 3616 columns.
  const int column_windows = (width + kWindowColumns - 1) / kWindowColumns;
  const int row_windows = (height + kTileSize - 1) / kTileSize;
  const double windows = static_cast<double>(column_windows) * row_windows;
  int done = 0;
  for (int y = 0; y < height; y += kTileSize) {
    for (int x = 0; x < width; x += kWindowColumns) {
      const Window window{x, y, std::min(kWindowColumns, width - x),
                          std::min(kTileSize, height - y)};
      if (!sand_window.read(window)) return failure(MapFailure::Sand);
      if (!clay_window.read(window)) return failure(MapFailure::Clay);
      // The first window is the largest, so later resizes reuse its memory. They also keep old
      // values, so `fill` must set every element.
      classes_first.resize(window.pixels());
      classes_all.resize(window.pixels());
      fill(sand_window.pixels(sand_values), clay_window.pixels(clay_values), classes_first,
           classes_all);
      if (RasterWindow::io(texture_class, GF_Write, window, classes_first.data(), GDT_Byte) !=
          CE_None) {
        return failure(MapFailure::TextureClass);
      }
      if (RasterWindow::io(texture_classes, GF_Write, window, classes_all.data(), GDT_UInt16) !=
          CE_None) {
        return failure(MapFailure::TextureClasses);
      }
      progress(++done / windows);
    }
  }
  return {};
}

}  // namespace grainmap::map

// One GeoTIFF of a texture map, written whole or not at all: under a temporary name beside its
// own, with GDAL's sidecar (its .aux.xml, which holds the category names and the attribute
// table), both renamed over the final names once complete.
//
// Contract:
//  1. reserve(path) takes a free temporary name beside `path` (sample_file/output_file.h:
//     temporary_beside, "OUT.tif.1.tmp" or the next free number) and lists it, with its
//     sidecar, for removal on the interrupt key (interrupt.h). `failure` holds the host's
//     reason when no temporary can be made there (a folder that cannot be written, a missing
//     one).
//  2. create makes the GeoTIFF under the temporary name: tiled 256 x 256, DEFLATE-compressed,
//     BigTIFF where the map might pass 4 GiB (BIGTIFF=IF_SAFER), compressed on `threads`
//     threads. kCreationOptions are these options, for every program that writes such maps.
//  3. finish closes the file (GDAL writes what it still holds, and its sidecar), then renames
//     the sidecar over "path.aux.xml" (or removes an older "path.aux.xml" when GDAL wrote
//     none, which would describe another map) and the GeoTIFF over `path`. It gives the first
//     failure: GDAL's message, or the host's reason for a rename, as a text; empty when all is
//     done.
//  4. A MapFile not finished, or whose finish failed, removes its temporaries when it goes.
#pragma once

#include <gdal_priv.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/types.h"

namespace grainmap::map {

// What GDAL adds to a GeoTIFF's name for its sidecar.
inline constexpr std::string_view kSidecarSuffix = ".aux.xml";

// The blocks of a map: tiles of this many pixels a side.
inline constexpr int kTileSize = 256;

std::vector<std::string> creation_options(unsigned threads);

class MapFile {
 public:
  static MapFile reserve(std::string_view path);

  MapFile(MapFile&& other) noexcept;
  MapFile& operator=(MapFile&&) = delete;
  MapFile(const MapFile&) = delete;
  MapFile& operator=(const MapFile&) = delete;
  ~MapFile();

  host::ErrorReason failure() const { return failure_; }

  // Nothing (and GDAL's failure message) when GDAL cannot create it.
  GDALDataset* create(int width, int height, GDALDataType type, unsigned threads);

  std::string finish();

 private:
  MapFile() = default;
  std::string sidecar() const { return temporary_ + std::string(kSidecarSuffix); }

  std::string path_;
  std::string temporary_;  // empty: none reserved
  GDALDatasetUniquePtr dataset_;
  host::ErrorReason failure_{};
};

}  // namespace grainmap::map

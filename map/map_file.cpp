/*
 * Carries one GeoTIFF from a reserved temporary name to its final name. reserve, create and finish
 * are called in that order, and temporary_ tells who must clean up: while it holds a name, the
 * destructor removes that file and its sidecar.
 */
#include "map/map_file.h"

#include <cpl_string.h>

#include <utility>

#include "host/error_text.h"
#include "host/files.h"
#include "map/gdal_failures.h"
#include "map/interrupt.h"
#include "map/message_text.h"
#include "sample_file/output_file.h"

namespace grainmap::map {
std::vector<std::string> creation_options(unsigned threads) {
  return {"TILED=YES",
          "BLOCKXSIZE=" + std::to_string(kTileSize),
          "BLOCKYSIZE=" + std::to_string(kTileSize),
          "COMPRESS=DEFLATE",
          "BIGTIFF=IF_SAFER",
          "NUM_THREADS=" + std::to_string(threads)};
}

MapFile MapFile::reserve(std::string_view path) {
  MapFile file;
  file.path_ = path;
  TemporaryFile temporary = new_temporary(path, kSidecarSuffix);
  if (temporary.opened.failure != host::OpenFailure::None) {
    file.failure_ = temporary.opened.reason;
    return file;
  }
  // GDAL opens the file by its name itself: the handle only held the name.
  (void)host::close_file(temporary.opened.handle);
  // Set only on success: a failed reservation leaves it empty, and the destructor then removes
  // nothing.
  file.temporary_ = std::move(temporary.name);
  return file;
}

// The exchange surely empties the other's name, which a plain string move does not promise;
// otherwise its destructor could remove the file this object now owns.
MapFile::MapFile(MapFile&& other) noexcept
    : path_(std::move(other.path_)),
      temporary_(std::exchange(other.temporary_, {})),
      dataset_(std::move(other.dataset_)),
      failure_(other.failure_) {}

MapFile::~MapFile() {
  // Closed before the removals, because closing may still write the file and its sidecar.
  dataset_.reset();
  if (temporary_.empty()) return;
  discard(sidecar());
  discard(temporary_);
}

// The dataset stays owned by this object: the pointer is good until finish or destruction.
GDALDataset* MapFile::create(int width, int height, GDALDataType type, unsigned threads) {
  GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("GTiff");
  if (driver == nullptr) return nullptr;
  CPLStringList options;
  for (const std::string& option : creation_options(threads)) options.AddString(option.c_str());
  dataset_ = GDALDatasetUniquePtr(
      driver->Create(temporary_.c_str(), width, height, 1, type, options.List()));
  return dataset_.get();
}

std::string MapFile::finish() {
  dataset_.reset();  // GDAL writes the rest of the file and its sidecar on closing it
  // Counts any failure since the last forget, so one reported while the pixels were written also
  // stops the renames.
  if (gdal_failed()) return gdal_failure("GDAL could not write it");
  const std::string final_sidecar = path_ + std::string(kSidecarSuffix);
  if (host::kind_of_path(sidecar()) == host::FileKind::Disk) {
    if (const host::ErrorReason renamed = rename_over(sidecar(), final_sidecar); renamed.failed()) {
      return reason_text(renamed);
    }
  } else if (host::kind_of_path(final_sidecar) == host::FileKind::Disk) {
    discard(final_sidecar);
  }
  if (const host::ErrorReason renamed = rename_over(temporary_, path_); renamed.failed()) {
    return reason_text(renamed);
  }
  // The file now bears its final name; an empty name keeps the destructor from discarding
  // anything.
  temporary_.clear();
  return {};
}

}  // namespace grainmap::map

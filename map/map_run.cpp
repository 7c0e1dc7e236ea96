/*
 * Runs the whole job: opens and compares the rasters, makes both outputs under temporary names,
 * has the windows filled and puts the finished maps in place. Checks that need no output come
 * first, so a refused run creates no file. Each step returns its own outcome at the first failure,
 * and the MapFile objects then remove what was begun. GDAL's kept failure is shared by all steps,
 * so it is forgotten before each stage whose message may quote it.
 */
#include "map/map_run.h"

#include <cpl_conv.h>
#include <gdal_priv.h>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "host/files.h"
#include "map/gdal_failures.h"
#include "map/map_file.h"
#include "map/map_legend.h"
#include "map/message_text.h"
#include "map/raster_input.h"

namespace grainmap::map {
namespace {

// Gives nothing for a path that is no disk file or cannot be opened, such as an output that does
// not exist yet.
std::optional<host::FileIdentity> identity_of_path(std::string_view path) {
  if (host::kind_of_path(path) != host::FileKind::Disk) return std::nullopt;
  const host::OpenResult opened = host::open_for_reading_alongside(path);
  if (opened.failure != host::OpenFailure::None) return std::nullopt;
  const std::optional<host::FileIdentity> identity = host::identity_of(opened.handle);
  (void)host::close_file(opened.handle);
  return identity;
}

// The output that is one of the rasters under some name, which its map would replace.
std::optional<std::string_view> output_on_a_raster(const CommandLine& command) {
  for (const std::string_view output : {command.output, std::string_view(command.classes)}) {
    const std::optional<host::FileIdentity> identity = identity_of_path(output);
    if (!identity) continue;
    // Identities are compared rather than names, so "./sand.tif" or a link to the sand raster is
    // found too. The check above keeps two missing files from counting as the same one.
    if (identity == identity_of_path(command.sand) || identity == identity_of_path(command.clay)) {
      return output;
    }
  }
  return std::nullopt;
}

void copy_georeferencing(GDALDataset& from, GDALDataset& to) {
  double transform[6];
  // GDAL fills in a default transform even when it reports that there is none; the test keeps that
  // default out of the map.
  if (from.GetGeoTransform(transform) == CE_None) to.SetGeoTransform(transform);
  if (const OGRSpatialReference* crs = from.GetSpatialRef(); crs != nullptr) to.SetSpatialRef(crs);
  if (from.GetGCPCount() > 0) {
    to.SetGCPs(from.GetGCPCount(), from.GetGCPs(), from.GetGCPSpatialRef());
  }
}

// What differs between the two maps; make_maps treats them alike otherwise.
struct Output {
  std::string_view path;
  GDALDataType type;
  void (*describe)(GDALRasterBand&);
};

MapOutcome failed(int status, std::string message) { return {status, std::move(message)}; }

// Only a raster that cannot be opened at all gives status 1; every other refusal, such as a
// missing band or an unknown unit, gives 2.
MapOutcome unfit_raster(const Raster& raster) {
  return failed(raster.failure == RasterFailure::CannotOpen ? kExitFailure : kExitUnfit,
                raster.message);
}

MapOutcome map_failure(const MapFailure& failure, const CommandLine& command) {
  switch (failure.where) {
    case MapFailure::Sand:
      return failed(kExitFailure, "cannot read " + quoted(command.sand) + ": " + failure.message);
    case MapFailure::Clay:
      return failed(kExitFailure, "cannot read " + quoted(command.clay) + ": " + failure.message);
    case MapFailure::TextureClass:
      return failed(kExitFailure,
                    "cannot write " + quoted(command.output) + ": " + failure.message);
    // The classes' message stands after the switch, so that every path returns an outcome.
    case MapFailure::TextureClasses:
    case MapFailure::None: break;
  }
  return failed(kExitFailure, "cannot write " + quoted(command.classes) + ": " + failure.message);
}

}  // namespace

void set_up_gdal(unsigned threads) {
  // Comes first so that failures while the drivers register are collected too.
  collect_gdal_failures();
  GDALAllRegister();
  // A cache size the user has set wins; otherwise it is 256 << 20 = 268435456 bytes.
  if (CPLGetConfigOption("GDAL_CACHEMAX", nullptr) == nullptr) GDALSetCacheMax64(kBlockCacheBytes);
  // GeoTIFFs decompress the blocks of a window on this many threads.
  CPLSetConfigOption("GDAL_NUM_THREADS", std::to_string(threads).c_str());
}

MapOutcome make_maps(const CommandLine& command, unsigned threads, bool show_progress,
                     FillWindow fill) {
  const Raster sand = open_raster(command.sand, command.band, command.units);
  if (sand.failure != RasterFailure::None) return unfit_raster(sand);
  const Raster clay = open_raster(command.clay, command.band, command.units);
  if (clay.failure != RasterFailure::None) return unfit_raster(clay);
  if (const std::string difference = grid_difference(sand, clay); !difference.empty()) {
    return failed(kExitUnfit, quoted(command.sand) + " and " + quoted(command.clay) +
                                  " do not lie on the same grid: " + difference);
  }
  if (const std::optional<std::string_view> output = output_on_a_raster(command)) {
    return failed(kExitUnfit, "cannot write " + quoted(*output) + ": it is an input raster");
  }
  // The order counts below: bands[0] must be the class map and bands[1] the classes' map for
  // write_map_windows, and the last one listed is finished first.
  const std::array<Output, 2> outputs{{
      {command.output, GDT_Byte, describe_texture_class_band},
      {command.classes, GDT_UInt16, describe_texture_classes_band},
  }};
  // Owns the temporaries: any return before finish destroys these objects and so removes the
  // files.
  std::vector<MapFile> files;
  std::vector<GDALRasterBand*> bands;
  for (const Output& output : outputs) {
    MapFile file = MapFile::reserve(output.path);
    if (file.failure().failed()) {
      return failed(kExitFailure,
                    "cannot write " + quoted(output.path) + ": " + reason_text(file.failure()));
    }
    // Without this, gdal_failure could quote a message left from opening the rasters or from the
    // output before.
    forget_gdal_failures();
    GDALDataset* dataset = file.create(sand.dataset->GetRasterXSize(),
                                       sand.dataset->GetRasterYSize(), output.type, threads);
    if (dataset == nullptr) {
      return failed(kExitFailure, "cannot write " + quoted(output.path) + ": " +
                                      gdal_failure("GDAL cannot create it"));
    }
    copy_georeferencing(*sand.dataset, *dataset);
    output.describe(*dataset->GetRasterBand(1));
    // The pointer outlives the move below, which hands over the dataset's ownership but leaves the
    // dataset where it is.
    bands.push_back(dataset->GetRasterBand(1));
    files.push_back(std::move(file));
  }
  // From here on the kept failure belongs to the pixels and the closing of the files, which is
  // what finish looks for.
  forget_gdal_failures();
  const MapFailure failure =
      write_map_windows(sand, clay, *bands[0], *bands[1], fill, [show_progress](double done) {
        if (show_progress) {
          GDALTermProgress(done, nullptr, nullptr);
        }
      });
  if (failure.failed()) return map_failure(failure, command);
  // The classes' map first: the class map, which a user opens, replaces an older one last.
  for (std::size_t i = files.size(); i-- > 0;) {
    // The index is lowered in the loop's test, so two files are visited as 1, then 0, and the
    // unsigned index is not used after it wraps.
    if (const std::string written = files[i].finish(); !written.empty()) {
      return failed(kExitFailure, "cannot write " + quoted(outputs[i].path) + ": " + written);
    }
  }
  return {};
}

}  // namespace grainmap::map

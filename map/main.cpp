// grainmap-map: the texture map of a sand and a clay raster, as two GeoTIFFs.
#include <cpl_conv.h>
#include <gdal_priv.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/ieee_arithmetic.h"
#include "host/error_text.h"
#include "host/files.h"
#include "map/command_line.h"
#include "map/gdal_failures.h"
#include "map/interrupt.h"
#include "map/map_file.h"
#include "map/map_legend.h"
#include "map/message_text.h"
#include "map/raster_input.h"
#include "map/texture_map.h"

namespace grainmap::map {
namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUnfit = 2;
constexpr std::string_view kProgram = "grainmap-map";
constexpr std::string_view kUsage = "Usage: grainmap-map [OPTION]... SAND CLAY -o OUT.tif\n";
constexpr std::string_view kHelp =
    "Makes the texture map of a sand and a clay raster on the Portuguese soil texture\n"
    "triangle: every pixel decided exactly as grainmap decides a sample of the same values.\n"
    "\n"
    "  -o, --output OUT.tif  the texture class map: Byte, the first class that holds the\n"
    "                        pixel (1 to 12), 0 unknown texture, 255 no data; with colours,\n"
    "                        class names and an attribute table (in OUT.tif.aux.xml)\n"
    "      --classes FILE    the texture classes' map: UInt16, bit k-1 for every class k\n"
    "                        that holds the pixel, 0 unknown texture, 65535 no data\n"
    "                        (default: OUT-classes.tif beside OUT.tif)\n"
    "      --units UNITS     percent, g/kg or fraction, for both rasters (default: the unit\n"
    "                        each raster gives, else percent)\n"
    "      --band N          read band N of each raster (needed when they have several)\n"
    "      --threads N       work on N threads (default: one for each core)\n"
    "  -h, --help            show this help and exit\n"
    "      --version         show the version and exit\n"
    "\n"
    "SAND and CLAY are any single-band rasters GDAL reads, of any real pixel type, on the\n"
    "same grid; their nodata, masks, scale and offset are honoured. The maps are written\n"
    "under temporary names and renamed when complete: a failure or the interrupt key leaves\n"
    "an earlier map as it was.\n"
    "\n"
    "Exit status: 0 the maps were written; 1 a raster could not be read or a map not\n"
    "written; 2 the command line was wrong or the rasters do not fit.\n";

// The block cache GDAL is given unless GDAL_CACHEMAX says otherwise.
constexpr std::int64_t kBlockCacheBytes = std::int64_t{256} << 20;

bool write_out(host::Handle handle, std::string_view text) {
  return !host::write_bytes(handle, text).failure.failed();
}

int fail(int status, std::string_view message) {
  write_out(host::standard_error(), std::string(kProgram) + ": " + std::string(message) + "\n");
  return status;
}

int fail_on_usage(std::string_view error) {
  fail(kExitUnfit, error);
  write_out(host::standard_error(),
            std::string(kUsage) + "Try 'grainmap-map --help' for more information.\n");
  return kExitUnfit;
}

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
    if (identity == identity_of_path(command.sand) || identity == identity_of_path(command.clay)) {
      return output;
    }
  }
  return std::nullopt;
}

void set_up_gdal(unsigned threads) {
  collect_gdal_failures();
  GDALAllRegister();
  if (CPLGetConfigOption("GDAL_CACHEMAX", nullptr) == nullptr) GDALSetCacheMax64(kBlockCacheBytes);
  // GeoTIFFs decompress the blocks of a window on this many threads.
  CPLSetConfigOption("GDAL_NUM_THREADS", std::to_string(threads).c_str());
}

void copy_georeferencing(GDALDataset& from, GDALDataset& to) {
  double transform[6];
  if (from.GetGeoTransform(transform) == CE_None) to.SetGeoTransform(transform);
  if (const OGRSpatialReference* crs = from.GetSpatialRef(); crs != nullptr) to.SetSpatialRef(crs);
  if (from.GetGCPCount() > 0) to.SetGCPs(from.GetGCPCount(), from.GetGCPs(), from.GetGCPSpatialRef());
}

struct Output {
  std::string_view path;
  GDALDataType type;
  void (*describe)(GDALRasterBand&);
};

int make_maps(const CommandLine& command, unsigned threads) {
  const Raster sand = open_raster(command.sand, command.band, command.units);
  if (sand.failure != RasterFailure::None) {
    return fail(sand.failure == RasterFailure::CannotOpen ? kExitFailure : kExitUnfit, sand.message);
  }
  const Raster clay = open_raster(command.clay, command.band, command.units);
  if (clay.failure != RasterFailure::None) {
    return fail(clay.failure == RasterFailure::CannotOpen ? kExitFailure : kExitUnfit, clay.message);
  }
  if (const std::string difference = grid_difference(sand, clay); !difference.empty()) {
    return fail(kExitUnfit, quoted(command.sand) + " and " + quoted(command.clay) +
                                " do not lie on the same grid: " + difference);
  }
  if (const std::optional<std::string_view> output = output_on_a_raster(command)) {
    return fail(kExitUnfit, "cannot write " + quoted(*output) + ": it is an input raster");
  }
  const int width = sand.dataset->GetRasterXSize();
  const int height = sand.dataset->GetRasterYSize();
  const std::array<Output, 2> outputs{{
      {command.output, GDT_Byte, describe_texture_class_band},
      {command.classes, GDT_UInt16, describe_texture_classes_band},
  }};
  std::vector<MapFile> files;
  std::vector<GDALRasterBand*> bands;
  for (const Output& output : outputs) {
    MapFile file = MapFile::reserve(output.path);
    if (file.failure().failed()) {
      return fail(kExitFailure, "cannot write " + quoted(output.path) + ": " + reason_text(file.failure()));
    }
    forget_gdal_failures();
    GDALDataset* dataset = file.create(width, height, output.type, threads);
    if (dataset == nullptr) {
      return fail(kExitFailure, "cannot write " + quoted(output.path) + ": " +
                                    gdal_failure("GDAL cannot create it"));
    }
    copy_georeferencing(*sand.dataset, *dataset);
    output.describe(*dataset->GetRasterBand(1));
    bands.push_back(dataset->GetRasterBand(1));
    files.push_back(std::move(file));
  }
  const bool show_progress = host::is_terminal(host::standard_output());
  forget_gdal_failures();
  const MapFailure failed = write_texture_map(
      sand, clay, *bands[0], *bands[1], threads, [show_progress](double done) {
        if (show_progress) GDALTermProgress(done, nullptr, nullptr);
      });
  switch (failed.where) {
    case MapFailure::None: break;
    case MapFailure::Sand: return fail(kExitFailure, "cannot read " + quoted(command.sand) + ": " + failed.message);
    case MapFailure::Clay: return fail(kExitFailure, "cannot read " + quoted(command.clay) + ": " + failed.message);
    case MapFailure::TextureClass:
      return fail(kExitFailure, "cannot write " + quoted(command.output) + ": " + failed.message);
    case MapFailure::TextureClasses:
      return fail(kExitFailure, "cannot write " + quoted(command.classes) + ": " + failed.message);
  }
  // The classes' map first: the class map, which a user opens, replaces an older one last.
  for (std::size_t i = files.size(); i-- > 0;) {
    if (const std::string failure = files[i].finish(); !failure.empty()) {
      return fail(kExitFailure, "cannot write " + quoted(outputs[i].path) + ": " + failure);
    }
  }
  return EXIT_SUCCESS;
}

int run(std::span<const std::string_view> arguments) {
  const CommandLine command = parse_command_line(arguments);
  switch (command.action) {
    case CommandLine::Help:
      return write_out(host::standard_output(), std::string(kUsage) + "\n" + std::string(kHelp))
                 ? EXIT_SUCCESS
                 : kExitFailure;
    case CommandLine::Version:
      return write_out(host::standard_output(), std::string(kProgram) + " " GRAINMAP_VERSION "\n")
                 ? EXIT_SUCCESS
                 : kExitFailure;
    case CommandLine::UsageError: return fail_on_usage(command.error);
    case CommandLine::Map: break;
  }
  const unsigned threads =
      command.threads.value_or(std::max(1u, std::thread::hardware_concurrency()));
  set_up_gdal(threads);
  const int status = make_maps(command, threads);
  return status;
}

}  // namespace
}  // namespace grainmap::map

int main(int argc, char** argv) {
  // Before any thread starts: each inherits the IEEE modes and the blocked console signals.
  grainmap::use_ieee_arithmetic();
  grainmap::map::end_on_console_events();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return grainmap::map::run(arguments);
}

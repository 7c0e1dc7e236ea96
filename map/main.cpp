// grainmap-map: the texture map of a sand and a clay raster, as two GeoTIFFs.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bindings/texture_layers.h"
#include "common/ieee_arithmetic.h"
#include "companion/program_words.h"
#include "host/files.h"
#include "map/command_line.h"
#include "map/interrupt.h"
#include "map/map_run.h"

namespace grainmap::map {
namespace {

constexpr std::string_view kProgram = "grainmap-map";
constexpr std::string_view kUsage = "Usage: grainmap-map [OPTION]... SAND CLAY -o OUT.tif\n";
// The exit statuses told here are kExitSuccess, kExitFailure and kExitUnfit of map_run.h, and the
// default names follow classes_beside: a change to either has to be made in this text too.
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

constexpr companion::ProgramWords kWords{kProgram, kUsage, kHelp, GRAINMAP_VERSION};

// Hands the status back so that a caller can report and return in one statement.
int fail(int status, std::string_view message) {
  companion::write_error_line(kProgram, message);
  return status;
}

// The actions that need no raster return before GDAL is set up, so help, the version and a usage
// error never load its drivers.
int run(std::span<const std::string_view> arguments) {
  const CommandLine command = parse_command_line(arguments);
  if (command.action == CommandLine::Help) return companion::show_help(kWords, kExitFailure);
  if (command.action == CommandLine::Version) return companion::show_version(kWords, kExitFailure);
  if (command.action == CommandLine::UsageError) {
    return companion::fail_on_usage(kWords, command.error);
  }
  // hardware_concurrency may give 0 when the number of cores is unknown; max turns that into 1.
  // With "--threads 4" the value is 4 on any machine.
  const unsigned threads =
      command.threads.value_or(std::max(1u, std::thread::hardware_concurrency()));
  // Has to come before make_maps, which opens rasters with the drivers registered here and words
  // its messages from the failures collected from here on.
  set_up_gdal(threads);
  // The progress line is asked for only when standard output is a terminal, so redirected output
  // holds none of it. The lambda ties the run to texture_layers: it passes the pixels and both
  // output spans through unchanged and adds the thread count, captured by value.
  const MapOutcome made = make_maps(
      command, threads, host::is_terminal(host::standard_output()),
      [threads](const bindings::RasterPixels& sand, const bindings::RasterPixels& clay,
                std::span<std::uint8_t> texture_class, std::span<std::uint16_t> texture_classes) {
        bindings::texture_layers(sand, clay, texture_class, texture_classes, threads);
      });
  return made.status == kExitSuccess ? EXIT_SUCCESS : fail(made.status, made.message);
}

}  // namespace
}  // namespace grainmap::map

// GDAL, which is not built for the thread sanitizer, takes two of its own locks in either order
// as it starts: none of grainmap-map's, which the sanitizer's builds still watch.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
extern "C" const char* __tsan_default_suppressions() { return "deadlock:libgdal.so\n"; }
#endif
#endif

int main(int argc, char** argv) {
  // Before any thread starts: each inherits the IEEE modes and the blocked console signals.
  grainmap::use_ieee_arithmetic();
  // No temporary is listed yet, so an event that comes this early has no files to remove.
  grainmap::map::end_on_console_events();
  // Skips the program's name. The views borrow the text of argv, which lives as long as the
  // process, so views kept in a CommandLine may outlast this vector.
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return grainmap::map::run(arguments);
}

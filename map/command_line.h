// The command line of grainmap-map: grainmap-map [OPTION]... SAND CLAY -o OUT.tif
//
// Contract:
//  1. Arguments are read left to right, without the program name. "--help" or "-h" gives Help
//     and "--version" gives Version at once, whatever follows.
//  2. Options with a value take it as "-o FILE", "-oFILE" (the short ones), "--output FILE" or
//     "--output=FILE", each at most once and never empty: -o/--output (the texture class
//     map), --classes (the texture classes' map), --units (percent, g/kg or fraction: units_named
//     in exact_decimal.h), --band (a band number from 1) and --threads (from 1). "--" ends the
//     options; a lone "-" is a file name like any other.
//  3. Exactly two rasters, sand then clay, and an output. Anything else (a raster missing or
//     one too many, no output, an unknown option, an option without its value or given twice,
//     a value that is no number or unit, the two outputs of the same name) gives UsageError
//     with a one-line `error` saying what was wrong.
//  4. classes_beside(out): the texture classes' map beside OUT: "-classes" put before OUT's
//     extension (from the last "." of its base name, not a leading one), or after the name when
//     it has none: "maps/texture.tif" gives "maps/texture-classes.tif".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "driver/reader/exact_decimal.h"

namespace grainmap::map {

struct CommandLine {
  enum Action : std::uint8_t { Map, Help, Version, UsageError };
  Action action = Map;
  std::string_view sand;
  std::string_view clay;
  std::string_view output;
  std::string classes;              // classes_beside(output) unless given
  std::optional<Units> units;       // nothing: each raster's own
  std::optional<int> band;          // nothing: the only band
  std::optional<unsigned> threads;  // nothing: every core
  std::string error;                // UsageError only
};

CommandLine parse_command_line(std::span<const std::string_view> arguments);

std::string classes_beside(std::string_view output);

}  // namespace grainmap::map

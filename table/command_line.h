// The command line of grainmap-table: grainmap-table [OPTION]... TABLE_FILE...
//
// Contract:
//  1. Arguments are read left to right, without the program name. "--help" or "-h" gives Help
//     and "--version" gives Version at once, whatever follows.
//  2. Options with a value take it as "--name VALUE" or "--name=VALUE" ("-o VALUE" or
//     "-oVALUE" for the output): -o/--output, --grainmap-out, --delimiter (";", ",", "tab",
//     or their names "semicolon", "comma"), --decimal ("point", "comma"), --units ("percent",
//     "g/kg", "fraction"), and the columns --sand, --coarse-sand, --fine-sand, --silt, --clay,
//     --id (a header name, or a column's number from 1). Each at most once, none empty.
//  3. Every other argument is a table file, in the order given; "--" ends the options, so
//     that every later argument is a file, also one that begins with "-"; a lone "-" is a
//     file name like any other.
//  4. At least one file; -o and --grainmap-out only with exactly one, and not the same name
//     for both. Anything else (an unknown option, a value that is missing, empty or not one
//     the option takes, an option given twice) gives UsageError with a one-line `error`.
//  5. default_output_name: "NAME-texture.EXT" beside the file ("data/lab.csv" gives
//     "data/lab-texture.csv", "lab" gives "lab-texture"; a leading dot is no extension).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "table/table_layout.h"

namespace grainmap::table {

struct CommandLine {
  enum Action : std::uint8_t { Classify, Help, Version, UsageError };
  Action action = Classify;
  std::vector<std::string_view> files;
  std::string_view output;        // empty: default_output_name
  std::string_view grainmap_out;  // empty: none
  TableOptions options;
  std::string error;  // UsageError only
};

CommandLine parse_command_line(std::span<const std::string_view> arguments);

std::string default_output_name(std::string_view file);

}  // namespace grainmap::table

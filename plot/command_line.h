// The command line of grainmap-plot: grainmap-plot [-o OUT.svg] SAMPLE_FILE.
//
// Contract:
//  1. Arguments are read left to right, without the program name. "--help" or "-h" gives Help
//     and "--version" gives Version at once, whatever follows.
//  2. The output file is given as "-o FILE", "-oFILE", "--output FILE" or "--output=FILE", at
//     most once and not empty. "--" ends the options: every later argument is a sample file,
//     also one that begins with "-". A lone "-" is a file name like any other.
//  3. Exactly one sample file. Anything else (no sample file, two of them, an unknown option,
//     an option without its value, a second or empty output file) gives UsageError with a
//     one-line `error` saying what was wrong.
//  4. default_output_name: the sample file's base name (after its last "/") with its extension
//     (from its last ".", not a leading one) replaced by ".svg", in the current directory;
//     a sample file that ends in ".svg" gets ".svg" added instead, so that the plot never
//     replaces the samples.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace grainmap::plot {

struct CommandLine {
  enum Action : std::uint8_t { Plot, Help, Version, UsageError };
  Action action = Plot;
  std::string_view sample_file;
  std::string_view output_file;  // empty: default_output_name(sample_file)
  std::string error;             // UsageError only
};

CommandLine parse_command_line(std::span<const std::string_view> arguments);

std::string default_output_name(std::string_view sample_file);

}  // namespace grainmap::plot

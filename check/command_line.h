// The command line of grainmap-check: grainmap-check SAMPLE_FILE...
//
// Contract:
//  1. Arguments are read left to right, without the program name. "--help" or "-h" gives Help
//     and "--version" gives Version at once, whatever follows.
//  2. Every other argument is a sample file, in the order given. "--" ends the options: every
//     later argument is a sample file, also one that begins with "-". A lone "-" is a file name
//     like any other.
//  3. At least one sample file. An unknown option, or no sample file, gives UsageError with a
//     one-line `error` saying what was wrong.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace grainmap::check {

struct CommandLine {
  enum Action : std::uint8_t { Check, Help, Version, UsageError };
  Action action = Check;
  std::vector<std::string_view> sample_files;
  std::string error;  // UsageError only
};

CommandLine parse_command_line(std::span<const std::string_view> arguments);

}  // namespace grainmap::check

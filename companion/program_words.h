// What each companion program (grainmap-plot, grainmap-check, grainmap-table, grainmap-map) says
// on its standard streams beside its own work: its help, its version, its one-line messages and
// a wrong command line, the same way in every one of them.
//
//  1. write_error_line: "NAME: TEXT" and LF, one write to standard error; a failure of that
//     write has nowhere to be told.
//  2. fail_on_usage: "NAME: ERROR", the usage, then "Try 'NAME --help' for more information.",
//     on standard error; gives kUsageStatus.
//  3. show_help writes the usage, a blank line and the help; show_version "NAME VERSION"; both
//     to standard output, giving 0, or `failure` when the write fails.
#pragma once

#include <string_view>

namespace grainmap::companion {

inline constexpr int kUsageStatus = 2;

struct ProgramWords {
  std::string_view name;     // "grainmap-plot"
  std::string_view usage;    // "Usage: grainmap-plot [-o OUT.svg] SAMPLE_FILE\n"
  std::string_view help;     // what --help says after the usage
  std::string_view version;  // the project's version
};

void write_error_line(std::string_view name, std::string_view text);

int fail_on_usage(const ProgramWords& program, std::string_view error);

int show_help(const ProgramWords& program, int failure);
int show_version(const ProgramWords& program, int failure);

}  // namespace grainmap::companion

/*
 * Runs the plot program's argument parser and its default output name over tables of cases. The
 * parser turns a list of arguments into an action with file names or an error text, and does no
 * more than that, so usage errors can be compared as plain strings. The default name is tested
 * apart, since the parser leaves the output file empty when no option gives one.
 */
#include "plot/command_line.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace grainmap::plot {
namespace {

// One row: the arguments and what they must parse to. The two file names are compared only when
// the action is Plot, so in other rows they check nothing.
struct CommandCase {
  std::vector<std::string_view> arguments;
  CommandLine::Action action;
  std::string_view sample_file;
  std::string_view output_file;
  std::string_view error;
};

TEST(CommandLine, OptionsOperandsAndUsageErrors) {
  const CommandCase cases[] = {
      {{"s.txt"}, CommandLine::Plot, "s.txt", "", ""},
      {{"-o", "out.svg", "s.txt"}, CommandLine::Plot, "s.txt", "out.svg", ""},
      {{"s.txt", "-oout.svg"}, CommandLine::Plot, "s.txt", "out.svg", ""},
      {{"--output", "out.svg", "s.txt"}, CommandLine::Plot, "s.txt", "out.svg", ""},
      {{"--output=out.svg", "s.txt"}, CommandLine::Plot, "s.txt", "out.svg", ""},
      {{"--", "-s.txt"}, CommandLine::Plot, "-s.txt", "", ""},
      {{"-"}, CommandLine::Plot, "-", "", ""},
      {{"-o", "-s.svg", "s.txt"}, CommandLine::Plot, "s.txt", "-s.svg", ""},
      {{"--help"}, CommandLine::Help, "", "", ""},
      {{"s.txt", "-h", "--bogus"}, CommandLine::Help, "s.txt", "", ""},
      {{"--version", "a", "b"}, CommandLine::Version, "", "", ""},
      {{}, CommandLine::UsageError, "", "", "no sample file given"},
      {{"-o", "out.svg"}, CommandLine::UsageError, "", "", "no sample file given"},
      {{"a.txt", "b.txt"}, CommandLine::UsageError, "", "", "more than one sample file given"},
      {{"-x", "s.txt"}, CommandLine::UsageError, "", "", "unknown option '-x'"},
      {{"--outputs=a", "s.txt"}, CommandLine::UsageError, "", "", "unknown option '--outputs=a'"},
      {{"s.txt", "-o"}, CommandLine::UsageError, "", "", "option '-o' needs a file name"},
      {{"s.txt", "--output"},
       CommandLine::UsageError,
       "",
       "",
       "option '--output' needs a file name"},
      {{"-o", "a.svg", "-ob.svg", "s.txt"},
       CommandLine::UsageError,
       "",
       "",
       "the output file is given more than once"},
      {{"--output=", "s.txt"}, CommandLine::UsageError, "", "", "the output file name is empty"},
  };
  for (const CommandCase& c : cases) {
    // The list starts at the first real argument, without the program's name.
    const CommandLine command = parse_command_line(c.arguments);
    const std::string shown = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(command.action, c.action) << shown;
    EXPECT_EQ(command.error, c.error) << shown;
    if (c.action == CommandLine::Plot) {
      EXPECT_EQ(command.sample_file, c.sample_file) << shown;
      EXPECT_EQ(command.output_file, c.output_file) << shown;
    }
  }
}

// Directories are dropped, then the last extension gives way to ".svg": "a.b.txt" becomes
// "a.b.svg". A leading dot starts no extension, so ".samples" keeps its whole name. A sample file
// already ending in ".svg" gets a second one, which keeps the default output from landing on the
// sample file itself.
TEST(CommandLine, DefaultOutputIsTheBaseNameWithSvgInTheCurrentDirectory) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"samples.txt", "samples.svg"}, {"survey/2024/samples.txt", "samples.svg"},
      {"samples", "samples.svg"},     {"a.b.txt", "a.b.svg"},
      {".samples", ".samples.svg"},   {"../up.dir/samples", "samples.svg"},
      {"plot.svg", "plot.svg.svg"},   {"data/plot.svg", "plot.svg.svg"},
  };
  for (const auto& [sample_file, expected] : cases) {
    EXPECT_EQ(default_output_name(sample_file), expected) << sample_file;
  }
}

}  // namespace
}  // namespace grainmap::plot

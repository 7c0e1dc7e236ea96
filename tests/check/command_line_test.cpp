/*
 * Pins how parse_command_line sorts arguments into sample files, a request for help or the
 * version, or a usage error. The tests pass argument lists through parsed() and compare the
 * action, then the file list or error text where one matters.
 */
#include "check/command_line.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace grainmap::check {
namespace {

CommandLine parsed(std::vector<std::string_view> arguments) {
  return parse_command_line(arguments);
}

TEST(CheckCommandLine, EveryArgumentThatIsNoOptionIsASampleFileInOrder) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::vector<std::string_view> files;
  };
  // The first "--" is dropped and ends the options, so a second one is a file name. Repeated names
  // stay, in the order given.
  const Case cases[] = {
      {{"s.txt"}, {"s.txt"}},
      {{"b.txt", "a.txt", "b.txt"}, {"b.txt", "a.txt", "b.txt"}},
      {{"-"}, {"-"}},  // a file named "-", not standard input
      {{"--", "-x", "--help"}, {"-x", "--help"}},
      {{"a.txt", "--", "--"}, {"a.txt", "--"}},
      {{""}, {""}},  // an empty name: opening it fails, as the host says
  };
  for (const Case& c : cases) {
    const CommandLine command = parsed(c.arguments);
    EXPECT_EQ(command.action, CommandLine::Check) << command.error;
    EXPECT_EQ(command.sample_files, c.files);
  }
}

TEST(CheckCommandLine, HelpAndVersionWinAtOnce) {
  EXPECT_EQ(parsed({"--help"}).action, CommandLine::Help);
  // The unknown "-x" gives no error because "-h" comes before it.
  EXPECT_EQ(parsed({"a.txt", "-h", "-x"}).action, CommandLine::Help);
  EXPECT_EQ(parsed({"--version", "--help"}).action, CommandLine::Version);
}

TEST(CheckCommandLine, WrongCommandLinesSayWhatWasWrong) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view error;
  };
  // A lone "--" names no file, so it fails like an empty command line.
  const Case cases[] = {
      {{}, "no sample file given"},
      {{"--"}, "no sample file given"},
      {{"a.txt", "-x"}, "unknown option '-x'"},
      {{"--output=a.svg", "a.txt"}, "unknown option '--output=a.svg'"},
  };
  for (const Case& c : cases) {
    const CommandLine command = parsed(c.arguments);
    EXPECT_EQ(command.action, CommandLine::UsageError);
    EXPECT_EQ(command.error, c.error);
  }
}

}  // namespace
}  // namespace grainmap::check

/*
 * Feeds argument lists to parse_command_line and checks the action, files, output names and
 * options that come back, then checks the output name made from a table's path. A good line ends
 * as Classify, Help or Version. A wrong one ends as UsageError, and its error text is compared in
 * full, so rewording a message means changing it here too.
 */
#include "table/command_line.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace grainmap::table {
namespace {

// Takes the list by value so that a test can write it in braces. The views look at string
// literals, which outlive the vector.
CommandLine parsed(std::vector<std::string_view> arguments) {
  return parse_command_line(arguments);
}

// Long options take their value after "=" or as the next argument, and -o also takes it attached.
// After "--" a leading dash no longer makes an option, so "-lab.csv" is a file.
TEST(TableCommandLine, FilesAndOptionsInEitherForm) {
  const CommandLine command = parsed({"--delimiter", ";", "--decimal=comma", "--units", "g/kg",
                                      "--sand=Areia total", "--clay", "5", "-oout.csv",
                                      "--grainmap-out", "g.out", "--id=Amostra", "--", "-lab.csv"});
  ASSERT_EQ(command.action, CommandLine::Classify) << command.error;
  EXPECT_EQ(command.files, std::vector<std::string_view>{"-lab.csv"});
  EXPECT_EQ(command.output, "out.csv");
  EXPECT_EQ(command.grainmap_out, "g.out");
  EXPECT_EQ(command.options.delimiter, ';');
  EXPECT_EQ(command.options.decimal, DecimalMark::Comma);
  EXPECT_EQ(command.options.units, Units::GramsPerKilogram);
  EXPECT_EQ(command.options.sand.name, "Areia total");
  // The value "5" is all digits and so is kept as a column number, where "Areia total" and
  // "Amostra" are kept as names.
  EXPECT_EQ(command.options.clay.number, 5u);
  EXPECT_EQ(command.options.id.name, "Amostra");
  // A tab is given by the word "tab". A lone "-" counts as a file and keeps its place among the
  // others.
  EXPECT_EQ(parsed({"--delimiter=tab", "a", "-", "b"}).options.delimiter, '\t');
  EXPECT_EQ(parsed({"--delimiter=tab", "a", "-", "b"}).files,
            (std::vector<std::string_view>{"a", "-", "b"}));
  // Help wins although a file stands before it and an unknown option after it.
  EXPECT_EQ(parsed({"a.csv", "--help", "--bad"}).action, CommandLine::Help);
  EXPECT_EQ(parsed({"--version"}).action, CommandLine::Version);
}

TEST(TableCommandLine, WrongCommandLinesSayWhatWasWrong) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view error;
  };
  // In the second case "percent" is used up as the value of --units, so no file is left. Giving
  // --clay once with a blank and once with "=" still counts as twice.
  const Case cases[] = {
      {{}, "no table file given"},
      {{"--units", "percent"}, "no table file given"},
      {{"a.csv", "-x"}, "unknown option '-x'"},
      {{"a.csv", "--sand"}, "option '--sand' needs a value"},
      {{"a.csv", "--sand="}, "option '--sand' has an empty value"},
      {{"a.csv", "--clay", "2", "--clay=3"}, "option '--clay' is given more than once"},
      {{"a.csv", "--delimiter", "|"},
       "option '--delimiter' takes \";\", \",\" or \"tab\", not '|'"},
      {{"a.csv", "--decimal=dot"}, "option '--decimal' takes \"point\" or \"comma\", not 'dot'"},
      {{"a.csv", "--units=%"},
       "option '--units' takes \"percent\", \"g/kg\" or \"fraction\", not '%'"},
      {{"a.csv", "b.csv", "-o", "c.csv"}, "-o names one output: give one table file with it"},
      {{"a.csv", "b.csv", "--grainmap-out", "g"},
       "--grainmap-out names one report: give one table file with it"},
      {{"a.csv", "-o", "g", "--grainmap-out", "g"}, "-o and --grainmap-out name the same file"},
  };
  for (const Case& c : cases) {
    const CommandLine command = parsed(c.arguments);
    EXPECT_EQ(command.action, CommandLine::UsageError);
    EXPECT_EQ(command.error, c.error);
  }
}

// The suffix goes before the last dot of the file's own name. The dot in "data.d/lab" belongs to
// the directory and the one in ".hidden" starts the name, so neither begins an extension and the
// suffix goes at the end.
TEST(TableCommandLine, DefaultOutputBesideTheFile) {
  EXPECT_EQ(default_output_name("lab.csv"), "lab-texture.csv");
  EXPECT_EQ(default_output_name("data/lab.2024.csv"), "data/lab.2024-texture.csv");
  EXPECT_EQ(default_output_name("data.d/lab"), "data.d/lab-texture");
  EXPECT_EQ(default_output_name(".hidden"), ".hidden-texture");
  EXPECT_EQ(default_output_name("C:\\dados\\lab.csv"), "C:\\dados\\lab-texture.csv");
}

}  // namespace
}  // namespace grainmap::table

// grainmap-plot as a user runs it: its command line, its failures, and what the plot says about
// a sample file, checked against grainmap's own report of the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/support/dialogue.h"
#include "tests/support/run_program.h"

namespace grainmap::testing {
namespace {

constexpr std::string_view kUsageLine = "Usage: grainmap-plot [-o OUT.svg] SAMPLE_FILE\n";

std::size_t occurrences(const std::string& text, std::string_view part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The caption's text, between its tags.
std::string caption_of(const std::string& svg) {
  const std::size_t start = svg.find('>', svg.find("<text id=\"caption\"")) + 1;
  return svg.substr(start, svg.find("</text>", start) - start);
}

TEST(PlotEndToEnd, UsageErrorsGoToStandardErrorWithStatus2) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"-x", "s.txt"},
      {"s.txt", "-o"},
      {"s.txt", "t.txt"},
      {"-o", "a.svg", "-o", "b.svg", "s.txt"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    Sandbox sandbox;
    sandbox.write("s.txt", "40 20\n");
    const RunResult run = run_grainmap_plot(sandbox, arguments);
    const std::string shown = ::testing::PrintToString(arguments);
    EXPECT_EQ(run.exit_status, 2) << shown;
    EXPECT_EQ(run.out, "") << shown;
    EXPECT_TRUE(run.err.starts_with("grainmap-plot: ")) << shown << run.err;
    EXPECT_NE(run.err.find(kUsageLine), std::string::npos) << shown << run.err;
    EXPECT_FALSE(sandbox.exists("s.svg") || sandbox.exists("a.svg")) << shown;
  }
}

TEST(PlotEndToEnd, HelpAndVersionGoToStandardOutput) {
  Sandbox sandbox;
  const RunResult help = run_grainmap_plot(sandbox, {"--help"});
  EXPECT_EQ(help.exit_status, 0);
  EXPECT_TRUE(help.out.starts_with(kUsageLine)) << help.out;
  EXPECT_EQ(help.err, "");
  const RunResult version = run_grainmap_plot(sandbox, {"--version"});
  EXPECT_EQ(version.exit_status, 0);
  EXPECT_EQ(version.out, "grainmap-plot " GRAINMAP_VERSION "\n");
}

TEST(PlotEndToEnd, InputOrOutputThatCannotBeHadIsOneLineAndStatus1) {
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"missing.txt"}, "grainmap-plot: cannot open 'missing.txt': No such file or directory\n"},
      {{"dir"}, "grainmap-plot: cannot read 'dir': Is a directory\n"},
      {{"-o", "no/such/dir/p.svg", "s.txt"},
       "grainmap-plot: cannot write 'no/such/dir/p.svg': No such file or directory\n"},
      {{"-o", "dir", "s.txt"}, "grainmap-plot: cannot write 'dir': Is a directory\n"},
  };
  for (const Case& c : cases) {
    Sandbox sandbox;
    sandbox.write("s.txt", "40 20\n");
    std::filesystem::create_directory(sandbox.path("dir"));
    const RunResult run = run_grainmap_plot(sandbox, c.arguments);
    EXPECT_EQ(run.exit_status, 1) << c.message;
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
}

TEST(PlotEndToEnd, EmptyFileGivesThePlaneWithNoSample) {
  Sandbox sandbox;
  sandbox.write("empty.txt", "");
  const RunResult run = run_grainmap_plot(sandbox, {"empty.txt"});
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.out + run.err, "");
  const std::string svg = sandbox.read("empty.svg");
  EXPECT_EQ(caption_of(svg), "empty.txt: 0 samples, 0 bad records");
  EXPECT_EQ(occurrences(svg, "<polygon "), 12u);
  EXPECT_EQ(occurrences(svg, "<g id=\"samples\">\n</g>"), 1u);
}

// The plot reads with grainmap's own reader: as many samples as grainmap reports lines for,
// as many bad records as its error lines.
TEST(PlotEndToEnd, SamplesAndBadRecordsAreThoseOfGrainmapsReport) {
  Sandbox sandbox;
  const std::string samples =
      "40 20\r\n"
      "abc 20\n"
      "2*35\n"
      "40,,20\n"
      "(40,1) 20\n"
      "'40' 20\n"
      "1e39 20\n"
      "60 60\n"
      "-5 10\n"
      "45\n27\n"
      "40) 20\n"
      "45";  // cut off by the end of the file: dropped, no error
  sandbox.write("mixed.txt", samples);
  const RunResult grainmap = run_grainmap(sandbox, "mixed.txt\n");
  ASSERT_EQ(grainmap.exit_status, 0);
  const std::string report = sandbox.read("grainmap.out");
  const std::size_t bad = occurrences(report, kErrorLine);
  const std::size_t good = occurrences(report, "\r\n") - bad;
  ASSERT_EQ(good, 7u);
  ASSERT_EQ(bad, 4u);

  const RunResult run = run_grainmap_plot(sandbox, {"-o", "mixed plot.svg", "mixed.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  const std::string svg = sandbox.read("mixed plot.svg");
  EXPECT_EQ(caption_of(svg),
            "mixed.txt: 7 samples, 4 bad records, 1 sample off the axes (not drawn)");
  // Drawn: five dots, and one cross for (60, 60); (-5, 10) is off the axes.
  EXPECT_EQ(occurrences(svg, "<circle cx="), 5u + 12u);  // and the legend's twelve
  EXPECT_EQ(occurrences(svg, "<g data-class=\"unknown texture\""), 1u);
}

TEST(PlotEndToEnd, FileNameIsEscapedAndAnOlderLongerPlotIsReplacedWhole) {
  Sandbox sandbox;
  sandbox.write("a&b<c>.txt", "40 20\n");
  sandbox.write("a&b<c>.svg", std::string(100'000, 'x'));
  const RunResult run = run_grainmap_plot(sandbox, {"a&b<c>.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  const std::string svg = sandbox.read("a&b<c>.svg");
  EXPECT_TRUE(svg.starts_with("<?xml")) << svg.substr(0, 40);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  EXPECT_EQ(caption_of(svg), "a&amp;b&lt;c&gt;.txt: 1 sample, 0 bad records");
  EXPECT_EQ(svg.find('x', svg.rfind("</svg>")), std::string::npos);
}

// One million samples spread over the whole square at 0.1 %, the worst case for grouping.
TEST(PlotEndToEnd, AMillionSamplesGiveAPlotUnder5MB) {
  Sandbox sandbox;
  std::mt19937 random(6);
  std::string samples;
  samples.reserve(12'000'000);
  char line[32];
  for (int i = 0; i < 1'000'000; ++i) {
    const auto sand = static_cast<unsigned>(random() % 1001);
    const auto clay = static_cast<unsigned>(random() % 1001);
    std::snprintf(line, sizeof line, "%u.%u %u.%u\n", sand / 10, sand % 10, clay / 10, clay % 10);
    samples += line;
  }
  sandbox.write("survey.txt", samples);
  const RunResult run = run_grainmap_plot(sandbox, {"survey.txt"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string svg = sandbox.read("survey.svg");
  EXPECT_LT(svg.size(), 5'000'000u);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
  EXPECT_NE(caption_of(svg).find("survey.txt: 1000000 samples, 0 bad records; samples grouped"),
            std::string::npos)
      << caption_of(svg);
}

}  // namespace
}  // namespace grainmap::testing

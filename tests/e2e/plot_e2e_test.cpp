// grainmap-plot as a user runs it: its command line, its failures, and what the plot says about
// a sample file, checked against grainmap's own report of the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "host/files.h"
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
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "grainmap-plot: wrote 'empty.svg'\n");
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
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "grainmap-plot: wrote 'mixed plot.svg'\n");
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

std::set<std::string> names_in(const Sandbox& sandbox) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(sandbox.dir())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// grainmap holds the sample file it classifies so that others may read it but not write it;
// the plot only reads it, so it reads it then as well.
TEST(PlotEndToEnd, ReadsASampleFileGrainmapHolds) {
  Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  const host::OpenResult held = host::open_file(
      sandbox.path("s.txt").string(), host::Access::ReadWrite, host::Existence::MustExist);
  ASSERT_EQ(held.failure, host::OpenFailure::None);
  const RunResult run = run_grainmap_plot(sandbox, {"s.txt"});
  (void)host::close_file(held.handle);
  EXPECT_EQ(run.err, "grainmap-plot: wrote 's.svg'\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(caption_of(sandbox.read("s.svg")), "s.txt: 1 sample, 0 bad records");
}

// The plot once took the place of its own samples when the output named the sample file.
TEST(PlotEndToEnd, AnOutputThatIsTheSampleFileUnderAnyNameIsRefused) {
  // "@" stands for the sandbox's absolute path; no output is the default one, s.svg, made a
  // link to the samples too.
  for (const std::string given : {"s.txt", "./s.txt", "@/s.txt", "hard.txt", "soft.txt", ""}) {
    Sandbox sandbox;
    sandbox.write("s.txt", "40 20\n");
    std::filesystem::create_hard_link(sandbox.path("s.txt"), sandbox.path("hard.txt"));
    std::filesystem::create_symlink("s.txt", sandbox.path("soft.txt"));
    std::filesystem::create_hard_link(sandbox.path("s.txt"), sandbox.path("s.svg"));
    std::string output = given.empty() ? "s.svg" : given;
    if (output.starts_with('@')) output.replace(0, 1, sandbox.dir().string());
    std::vector<std::string> arguments{"s.txt"};
    if (!given.empty()) arguments.insert(arguments.begin(), {"-o", output});
    const std::set<std::string> before = names_in(sandbox);
    const RunResult run = run_grainmap_plot(sandbox, arguments);
    EXPECT_EQ(run.err, "grainmap-plot: cannot write '" + output + "': it is the sample file\n")
        << given;
    EXPECT_EQ(run.exit_status, 1) << given;
    EXPECT_EQ(run.out, "") << given;
    EXPECT_EQ(sandbox.read("s.txt"), "40 20\n") << given;
    EXPECT_EQ(names_in(sandbox), before) << given;
  }
}

// A disk that fills while the plot is written once left the head of the new plot over the
// tail of the old one. The file-size limit is where the disk is full.
TEST(PlotEndToEnd, AFullDiskLeavesTheOldPlotWhole) {
  Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  const std::string old_plot = "<?xml version=\"1.0\"?>\n" + std::string(20'000, 'o') + "\n";
  sandbox.write("p.svg", old_plot);
  const std::set<std::string> before = names_in(sandbox);
  // 4 blocks of at most 1 KiB: far less than a plot.
  const RunResult run = run_shell(sandbox, "trap '' XFSZ; ulimit -f 4; exec '" +
                                               grainmap_plot_executable() + "' -o p.svg s.txt");
  EXPECT_EQ(run.err, "grainmap-plot: cannot write 'p.svg': File too large\n");
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(sandbox.read("p.svg"), old_plot);
  EXPECT_EQ(names_in(sandbox), before) << "the new plot's file is taken away again";
}

// Only the new plot's own file is replaced: a symbolic link stays, and the file it leads to
// gets the plot; a file that has the temporary's name is left alone.
TEST(PlotEndToEnd, ReplacesTheFileALinkLeadsToAndNoOtherFile) {
  Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  std::filesystem::create_directory(sandbox.path("plots"));
  sandbox.write("plots/p.svg", std::string(20'000, 'o'));
  std::filesystem::create_symlink("plots/p.svg", sandbox.path("link.svg"));
  sandbox.write("new.svg.1.tmp", "someone's own");
  const RunResult link = run_grainmap_plot(sandbox, {"-o", "link.svg", "s.txt"});
  EXPECT_EQ(link.exit_status, 0) << link.err;
  EXPECT_TRUE(std::filesystem::is_symlink(sandbox.path("link.svg")));
  EXPECT_EQ(caption_of(sandbox.read("plots/p.svg")), "s.txt: 1 sample, 0 bad records");
  EXPECT_TRUE(sandbox.read("plots/p.svg").ends_with("</svg>\n"));

  const RunResult beside = run_grainmap_plot(sandbox, {"-o", "new.svg", "s.txt"});
  EXPECT_EQ(beside.exit_status, 0) << beside.err;
  EXPECT_EQ(caption_of(sandbox.read("new.svg")), "s.txt: 1 sample, 0 bad records");
  EXPECT_EQ(sandbox.read("new.svg.1.tmp"), "someone's own");
  EXPECT_EQ(names_in(sandbox),
            (std::set<std::string>{"link.svg", "new.svg", "new.svg.1.tmp", "plots", "s.txt"}));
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

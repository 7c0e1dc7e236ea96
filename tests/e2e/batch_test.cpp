// The whole batch run, end to end, byte for byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "tests/support/dialogue.h"
#include "tests/support/run_program.h"
#include "tests/support/same_text.h"

namespace grainmap::testing {
namespace {

// The first line of a fatal report; the stack trace after it is checked elsewhere.
std::string first_line(const std::string& text) {
  return text.substr(0, text.find("\r\n") + 2);
}

TEST(Batch, ClassifiesEverySampleOfAFile) {
  Sandbox sandbox;
  sandbox.write("samples.txt", "40 20\n45 27\n60 60\n1.15 1000\n-99.95 999.95\n12.25 -0.04\n");
  const RunResult run = run_grainmap(sandbox, "samples.txt\n");
  EXPECT_EQ(run.out, kBannerAndPrompt + unknown_texture_warning(" 60.0", " 60.0") +
                         unknown_texture_warning("  1.1", "*****") +
                         unknown_texture_warning("-99.9", "*****") +
                         unknown_texture_warning(" 12.3", "  0.0") + kClosingMessage);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(sandbox.read("grainmap.out"),
            "  40.0  20.0 franco limoso\r\n"
            "  45.0  27.0 franco/franco limoso/franco argiloso\r\n"
            "  60.0  60.0 unknown texture\r\n"
            "   1.1 ***** unknown texture\r\n"
            " -99.9 ***** unknown texture\r\n"
            "  12.3   0.0 unknown texture\r\n");
}

std::string fixture(const std::string& name) {
  std::ifstream file(std::string(GRAINMAP_FIXTURES_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(file) << name;
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// The run that the Windows build is held to as well (tests/fixtures/README.md): every class,
// several classes at once, unknown textures, fields too wide, bad records, free-form values,
// mixed line ends and the end-of-file mark.
TEST(Batch, SharedRunGivesTheFixturesBytes) {
  Sandbox sandbox;
  sandbox.write("samples.txt", fixture("normal_run/samples.txt"));
  const RunResult run = run_grainmap(sandbox, "samples.txt\n");
  EXPECT_TRUE(same_text(run.out, fixture("normal_run/console.txt")));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(same_text(sandbox.read("grainmap.out"), fixture("normal_run/grainmap.out")));
}

TEST(Batch, ReportsABadLineAndReadsOn) {
  Sandbox sandbox;
  sandbox.write("samples.txt", "40 20\nabc 20\n0 100\n");
  const RunResult run = run_grainmap(sandbox, "samples.txt\n");
  EXPECT_EQ(run.out, kBannerAndPrompt + kErrorLine + kClosingMessage);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(sandbox.read("grainmap.out"),
            "  40.0  20.0 franco limoso\r\n" + kErrorLine + "   0.0 100.0 argiloso\r\n");
}

TEST(Batch, EmptySampleFileWritesNoReportLine) {
  Sandbox sandbox;
  sandbox.write("empty.txt", "");
  const RunResult run = run_grainmap(sandbox, "empty.txt\n");
  EXPECT_EQ(run.out, kBannerAndPrompt + kClosingMessage);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(sandbox.exists("grainmap.out"));
  EXPECT_EQ(sandbox.read("grainmap.out"), "");
}

TEST(Batch, CutsALongerOldReportAfterTheFirstLine) {
  Sandbox sandbox;
  sandbox.write("samples.txt", "100 0\n");
  sandbox.write("grainmap.out", std::string(5000, 'x') + "\r\n");
  const RunResult run = run_grainmap(sandbox, "samples.txt\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(sandbox.read("grainmap.out"), " 100.0   0.0 arenoso\r\n");
}

TEST(Batch, UsesTheFirstTwelveCharactersOfTheName) {
  Sandbox sandbox;
  sandbox.write("abcdefghijkl", "40 20\n");
  for (const char* typed : {"abcdefghijklmnop\n", "abcdefghijkl\r\n", "abcdefghijkl"}) {
    sandbox.write("grainmap.out", "");
    const RunResult run = run_grainmap(sandbox, typed);
    EXPECT_EQ(run.out, kBannerAndPrompt + kClosingMessage) << typed;
    EXPECT_EQ(run.exit_status, 0) << typed;
    EXPECT_EQ(sandbox.read("grainmap.out"), "  40.0  20.0 franco limoso\r\n") << typed;
  }
}

TEST(Batch, ConsumesNothingAfterTheNameLine) {
  Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  const RunResult run = run_shell(sandbox, "printf 's.txt\\nlater\\n' | (" + grainmap_executable() +
                                               " >/dev/null; cat >after.txt)");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(sandbox.read("after.txt"), "later\n");
}

// Samples that follow the name on standard input itself are read one byte at a time, so that
// what follows them there (after a Ctrl-Z line) is left for the next program.
TEST(Batch, SampleFileThatIsStandardInputLeavesTheRestUnread) {
  Sandbox sandbox;
  for (const std::string name : {"/dev/stdin", "/dev/fd/0"}) {
    const RunResult run =
        run_shell(sandbox, "printf '" + name + "\\n40 20\\n\\032\\nREST\\n' | (" +
                               grainmap_executable() + " >/dev/null; cat >after.txt)");
    ASSERT_EQ(run.exit_status, 0) << name << run.err;
    EXPECT_EQ(sandbox.read("after.txt"), "REST\n") << name;
    EXPECT_EQ(sandbox.read("grainmap.out"), "  40.0  20.0 franco limoso\r\n") << name;
  }
}

// A long run, each block of the sample file holding well over a hundred samples and their
// records many kilobytes: every record in its place, in the report and on the console.
TEST(Batch, ManyRecordsBetweenTwoReadsOfTheSampleFile) {
  struct Sample {
    const char* line;
    std::string report;
    std::string shown;
  };
  // Seven samples in turn, so that the records fall differently on every block.
  const Sample kTurn[] = {
      {"40 20", "  40.0  20.0 franco limoso\r\n", ""},
      {"45,27", "  45.0  27.0 franco/franco limoso/franco argiloso\r\n", ""},
      {"95\t2", "  95.0   2.0 arenoso\r\n", ""},
      {"60 60", "  60.0  60.0 unknown texture\r\n", unknown_texture_warning(" 60.0", " 60.0")},
      {"10 50", "  10.0  50.0 argilo limoso\r\n", ""},
      {"abc", kErrorLine, kErrorLine},
      {"88 6", "  88.0   6.0 arenoso franco\r\n", ""},
  };
  constexpr std::size_t kSamples = 3000;  // some 16 KiB of samples, 100 KiB of records
  std::string samples;
  std::string report;
  std::string shown = kBannerAndPrompt;
  for (std::size_t i = 0; i < kSamples; ++i) {
    const Sample& sample = kTurn[i % std::size(kTurn)];
    samples.append(sample.line).push_back('\n');
    report += sample.report;
    shown += sample.shown;
  }
  Sandbox sandbox;
  sandbox.write("s.txt", samples);
  const RunResult run = run_grainmap(sandbox, "s.txt\n");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(same_text(run.out, shown + kClosingMessage));
  EXPECT_TRUE(same_text(sandbox.read("grainmap.out"), report));
}

TEST(Batch, MissingSampleFileIsFatalAndLeavesNoReport) {
  Sandbox sandbox;
  const RunResult run = run_grainmap(sandbox, "missing.txt\n");
  EXPECT_EQ(run.out, kBannerAndPrompt);
  EXPECT_EQ(first_line(run.err), "kavund: severe (29): file not found, unit 10, file " +
                                     sandbox.path("missing.txt").string() + "\r\n");
  EXPECT_EQ(run.exit_status, 29);
  EXPECT_FALSE(sandbox.exists("grainmap.out"));
}

}  // namespace
}  // namespace grainmap::testing

// grainmap.exe end to end: the shared run, byte for byte what the Linux build is held to, on
// pipes and with standard output a file.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/dialogue.h"
#include "tests/support/same_text.h"
#include "tests/windows/grainmap_run.h"

namespace grainmap::testing {
namespace {

const std::string kSamples = "normal_run/samples.txt";
const std::string kConsole = "normal_run/console.txt";
const std::string kReport = "normal_run/grainmap.out";

TEST(Batch, SharedRunGivesTheFixturesBytes) {
  const ScratchDirectory scratch;
  scratch.write("samples.txt", fixture(kSamples));
  const GrainmapRun run = run_grainmap(scratch, "samples.txt\r\n");
  EXPECT_TRUE(same_text(run.out, fixture(kConsole)));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_TRUE(same_text(scratch.read("grainmap.out"), fixture(kReport)));
}

// A console's redirection to a file hands the program a file handle: the file loses its old
// tail after the first record, and then holds exactly this run's console text.
TEST(Batch, StandardOutputFileIsCutAfterItsFirstRecord) {
  const ScratchDirectory scratch;
  scratch.write("samples.txt", fixture(kSamples));
  scratch.write(std::string(kConsoleFile), std::string(5000, 'x') + "\r\n");
  scratch.write("grainmap.out", std::string(5000, 'y') + "\r\n");
  const GrainmapRun run =
      run_grainmap(scratch, "samples.txt\r\n", {.standard_output = Stream::File});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_TRUE(same_text(scratch.read(std::string(kConsoleFile)), fixture(kConsole)));
  EXPECT_TRUE(same_text(scratch.read("grainmap.out"), fixture(kReport)));
}

// A run without samples leaves no earlier run's lines in the report file.
TEST(Batch, EmptySampleFileEmptiesAnOldReport) {
  const ScratchDirectory scratch;
  scratch.write("empty.txt", "");
  scratch.write("grainmap.out", "old report\r\n");
  const GrainmapRun run = run_grainmap(scratch, "empty.txt\r\n");
  EXPECT_EQ(run.out, kBannerAndPrompt + kClosingMessage);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_EQ(scratch.read("grainmap.out"), "");
}

}  // namespace
}  // namespace grainmap::testing

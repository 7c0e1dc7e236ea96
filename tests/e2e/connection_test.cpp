// How the sample and report files are connected on runs that succeed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/dialogue.h"
#include "tests/support/run_program.h"

namespace grainmap::testing {
namespace {
namespace fs = std::filesystem;

const std::string kOneReportLine = "  40.0  20.0 franco limoso\r\n";

// A run that ends normally: the whole dialogue, nothing on standard error, status 0.
void expect_normal_end(const RunResult& run, const Sandbox& sandbox, const std::string& report) {
  EXPECT_EQ(run.out, kBannerAndPrompt + kClosingMessage);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(sandbox.read("grainmap.out"), report);
}

TEST(Connection, ReadsASampleFileTheUserMayOnlyRead) {
  GRAINMAP_SKIP_WITHOUT_UNPRIVILEGED_RUNS();
  Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  fs::permissions(sandbox.path("s.txt"), fs::perms::owner_read | fs::perms::others_read);
  const RunResult run = run_grainmap(sandbox, "s.txt\n", {.as_unprivileged = true});
  expect_normal_end(run, sandbox, kOneReportLine);
}

// Permissions do not stop root: its run overwrites a read-only report as any other.
TEST(Connection, OverwritesAReadOnlyReportAsRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "the run is not root's";
  Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  sandbox.write("grainmap.out", "old report, longer than the new one\r\n");
  fs::permissions(sandbox.path("grainmap.out"), fs::perms::owner_read | fs::perms::others_read);
  const RunResult run = run_grainmap(sandbox, "s.txt\n");
  expect_normal_end(run, sandbox, kOneReportLine);
}

TEST(Connection, TakesTheNameWithoutItsOuterBlanks) {
  Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  for (const char* typed : {"  s.txt\n", "s.txt      \r\n", " s.txt"}) {
    const RunResult run = run_grainmap(sandbox, typed);
    EXPECT_EQ(run.err, "") << typed;
    EXPECT_EQ(run.exit_status, 0) << typed;
    EXPECT_EQ(sandbox.read("grainmap.out"), kOneReportLine) << typed;
  }
}

// An earlier run's results must not stand in the file the closing message points to.
TEST(Connection, EmptiesAnOldReportFileWhenTheRunWritesNoLine) {
  Sandbox sandbox;
  sandbox.write("s.txt", "");
  sandbox.write("grainmap.out", "  40.0  20.0 franco limoso\r\n");
  const RunResult run = run_grainmap(sandbox, "s.txt\n");
  expect_normal_end(run, sandbox, "");
}

// Opened for writing too, a FIFO would have the program as its own writer: its data would
// never end and the run would hang. The test's end of the FIFO opens only once the program
// holds the other; a program that ends before that fails the test at once.
TEST(Connection, ReadsASampleFifoToItsEnd) {
  Sandbox sandbox;
  ASSERT_EQ(::mkfifo(sandbox.path("fifo").c_str(), 0666), 0);
  BackgroundRun program(sandbox, "fifo\n");
  int fifo = -1;
  if (program.wait_until(
          [&] {
            fifo = ::open(sandbox.path("fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            return fifo >= 0;
          },
          "opening the sample FIFO")) {
    const std::string samples = "40 20\n";
    EXPECT_EQ(::write(fifo, samples.data(), samples.size()), static_cast<ssize_t>(samples.size()));
    ::close(fifo);
  }
  expect_normal_end(program.finish(), sandbox, kOneReportLine);
}

// Console output redirected to an old, longer file ends up holding this run's text only.
TEST(Connection, CutsConsoleOutputOnADiskFileAfterItsFirstWrite) {
  Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  sandbox.write(kOldOutputFile, std::string(5000, 'x'));
  const RunResult run =
      run_grainmap(sandbox, "s.txt\n", {.standard_output = StandardOutput::OldFile});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(sandbox.read(kOldOutputFile), kBannerAndPrompt + kClosingMessage);
}

}  // namespace
}  // namespace grainmap::testing

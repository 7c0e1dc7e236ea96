// The bounds every run of a program in a test is held to: a run that never ends, talks without
// end or writes without end fails its test with a message that names the bound, and is over.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "tests/support/dialogue.h"
#include "tests/support/run_program.h"
#include "tests/support/same_text.h"
#include "tests/support/terminal_run.h"

namespace grainmap::testing {
namespace {

// Kept short because the tests that use it wait it out in full. It is no whole number of seconds,
// so the failure message reads "200 ms", which the expected texts below repeat.
constexpr RunLimits kShortDeadline{.deadline = 200ms};

// A sample file that never ends: a FIFO the test holds open at both ends.
class EndlessSamples {
 public:
  // Opening a FIFO for both reading and writing does not wait for a peer. As the test itself stays
  // a writer, the program's read blocks instead of meeting an end of file.
  explicit EndlessSamples(const Sandbox& sandbox) {
    EXPECT_EQ(::mkfifo(sandbox.path("fifo").c_str(), 0600), 0);
    fd_ = ::open(sandbox.path("fifo").c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(fd_, 0);
  }
  ~EndlessSamples() { ::close(fd_); }
  EndlessSamples(const EndlessSamples&) = delete;
  EndlessSamples& operator=(const EndlessSamples&) = delete;

 private:
  int fd_ = -1;
};

TEST(RunBounds, DeadlineKillsARunThatNeverEnds) {
  Sandbox sandbox;
  const EndlessSamples samples(sandbox);
  RunResult run;
  // The macro wants exactly one nonfatal failure that contains this text, so a second report for
  // the same run would fail the test. The result is declared outside because it is checked
  // afterwards.
  EXPECT_NONFATAL_FAILURE(run = run_grainmap(sandbox, "fifo\n", {.limits = kShortDeadline}),
                          "grainmap did not end within 200 ms; killed");
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(run.signal, SIGKILL);
  // What was drained before the kill stays in the result.
  EXPECT_EQ(run.out, kBannerAndPrompt);
}

TEST(RunBounds, DeadlineKillsABackgroundRunThatNeverEnds) {
  Sandbox sandbox;
  const EndlessSamples samples(sandbox);
  // The deadline counts from here, not from finish(), which waits only for what is left of it.
  BackgroundRun program(sandbox, "fifo\n", {.limits = kShortDeadline});
  EXPECT_NONFATAL_FAILURE(program.finish(), "grainmap did not end within 200 ms; killed");
}

TEST(RunBounds, DeadlineKillsATerminalRunThatNeverEnds) {
  Sandbox sandbox;
  TerminalRun terminal(sandbox, {.limits = kShortDeadline});
  EXPECT_TRUE(terminal.wait_for_output(kBannerAndPrompt));
  EXPECT_NONFATAL_FAILURE(terminal.finish(), "grainmap did not end within 200 ms; killed");
}

// The deadline is the whole pipeline's, not only its first program's.
TEST(RunBounds, DeadlineKillsAShellPipeline) {
  Sandbox sandbox;
  const EndlessSamples samples(sandbox);
  // The message opens with the whole shell command, so only its tail is matched.
  EXPECT_NONFATAL_FAILURE(
      run_shell(sandbox, "echo fifo | " + grainmap_executable() + " | cat", kShortDeadline),
      "did not end within 200 ms; killed");
}

TEST(RunBounds, OutputLimitStopsARunThatTalksWithoutEnd) {
  Sandbox sandbox;
  RunResult run;
  EXPECT_NONFATAL_FAILURE(run = run_shell(sandbox, "yes", {.output_limit = 64 << 10}),
                          "wrote more than 64 KiB to standard output and standard error; killed");
  EXPECT_TRUE(run.stopped);
  // The limit is compared after a round of reads, so the output kept may pass 64 KiB by a chunk.
  EXPECT_LT(run.out.size(), 1u << 20);
}

TEST(RunBounds, FilesAreHeldToTheDefaultSizeLimit) {
  Sandbox sandbox;
  const RunResult limits = run_shell(sandbox, "grep 'Max file size' /proc/self/limits");
  // grep inherits the limit from the shell, so its own entry in /proc shows what prepare_child
  // set.
  EXPECT_NE(limits.out.find(std::to_string(kDefaultFileSizeLimit)), std::string::npos)
      << limits.out;
  // What a write past that limit does to a program.
  EXPECT_NONFATAL_FAILURE(run_shell(sandbox, "kill -s XFSZ $$"),
                          "wrote a file past the limit of 64 MiB; stopped there");
}

TEST(SandboxRead, RefusesAFileOverItsLimit) {
  Sandbox sandbox;
  sandbox.write("big", std::string(100'000, 'x'));
  // Differs from the empty string, so the check below proves that read() returned one and not the
  // first 64 KiB.
  std::string content = "unset";
  EXPECT_NONFATAL_FAILURE(content = sandbox.read("big", 64 << 10),
                          "big holds more than 64 KiB; not read");
  EXPECT_EQ(content, "");
  // A file of exactly the limit is still read.
  EXPECT_EQ(sandbox.read("big", 100'000).size(), 100'000u);
}

TEST(SameText, ShowsTheFirstDifferingLineAndTheSizesOnly) {
  EXPECT_TRUE(same_text("a\nb\n", "a\nb\n"));
  std::string expected;
  for (int i = 0; i < 100'000; ++i) expected += "  40.0  20.0 franco limoso\r\n";
  std::string actual = expected;
  actual[50'000 * 28 + 3] = '5';
  const ::testing::AssertionResult differs = same_text(actual, expected);
  ASSERT_FALSE(differs);
  EXPECT_EQ(std::string(differs.message()),
            "line 50001 differs (byte 1400003):\n"
            "  actual   \"  45.0  20.0 franco limoso\\r\\n\"\n"
            "  expected \"  40.0  20.0 franco limoso\\r\\n\"\n"
            "actual 2800000 bytes, 100000 LF; expected 2800000 bytes, 100000 LF");
  const ::testing::AssertionResult shorter = same_text("a\nb\n", "a\nb\nc");
  EXPECT_EQ(std::string(shorter.message()),
            "line 3 differs (byte 4):\n"
            "  actual   (end of text)\n"
            "  expected \"c\"\n"
            "actual 4 bytes, 2 LF; expected 5 bytes, 2 LF");
}

}  // namespace
}  // namespace grainmap::testing

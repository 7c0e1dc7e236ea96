// The launcher of the end-to-end tests, run on host_child.exe.
#include <gtest/gtest.h>

#include <string>

#include "tests/windows/support.h"

namespace grainmap::testing {
namespace {

// Both repeat constants that launcher.cpp keeps in its unnamed namespace, so a change there has to
// be made here too.
constexpr std::uint32_t kTimedOut = 124;
constexpr std::uint32_t kWroteTooMuch = 123;

TEST(Launcher, TellsTheFullExitStatus) {
  // The exit code of the run is the launcher's own, 0 once it has told the status; the status of
  // the inner program arrives as text.
  const ChildRun run = run_child("launcher.exe host_child.exe exit C000001D");
  EXPECT_EQ(run.output, "C000001D\n");
  EXPECT_EQ(run.exit_code, 0u);
}

// A file handle made by CreateFile, on which the program can cut its standard output.
TEST(Launcher, GivesAFileAsStandardOutput) {
  const ScratchDirectory scratch;
  // The launcher opens the file without emptying it, so the older text vanishes only if the
  // program's own cut works on the handle.
  scratch.write("out.txt", "an older, longer content\r\n");
  const ChildRun run =
      run_child("launcher.exe --stdout=file:" + scratch.path("out.txt") + " host_child.exe cut");
  EXPECT_EQ(run.output, "00000000\n");
  EXPECT_EQ(scratch.read("out.txt"), "cut\r\n");
}

TEST(Launcher, FeedsAFileOrAPipeAsStandardInput) {
  const ScratchDirectory scratch;
  scratch.write("in.txt", "40 20\r\n");
  // With the status in a file, the output holds nothing but the echoed bytes.
  const std::string status = " --status=" + scratch.path("status.txt");
  const ChildRun from_file = run_child("launcher.exe --stdin=file:" + scratch.path("in.txt") +
                                       status + " host_child.exe echo");
  EXPECT_EQ(from_file.output, "40 20\r\n");
  EXPECT_EQ(scratch.read("status.txt"), "00000000\n");

  ChildOptions options;
  options.input = "45 27\r\n";
  const ChildRun from_pipe = run_child(
      "launcher.exe --stdin=pipe --stdout=pipe" + status + " host_child.exe echo", options);
  EXPECT_EQ(from_pipe.output, "45 27\r\n");
  EXPECT_EQ(scratch.read("status.txt"), "00000000\n");
}

TEST(Launcher, PassesArgumentsAsGiven) {
  // The arguments are split by the launcher's runtime and quoted again by append_argument;
  // back\slash has no blank or quote and passes unquoted.
  const ChildRun run =
      run_child(R"(launcher.exe host_child.exe arguments "two words" "a \"quote\"" back\slash)");
  EXPECT_EQ(run.output, "two words\na \"quote\"\nback\\slash\n00000000\n");
}

TEST(Launcher, EndsAProgramAtItsDeadlineOrItsLimit) {
  const ScratchDirectory scratch;
  const ChildRun waiting = run_child("launcher.exe --timeout=1 host_child.exe await-event");
  EXPECT_EQ(waiting.exit_code, kTimedOut);
  EXPECT_EQ(waiting.output, "listening\r\n");
  // The pipe is counted as its bytes are copied, the file by its size at each poll.
  for (const std::string& target : {std::string("pipe"), "file:" + scratch.path("flood.txt")}) {
    SCOPED_TRACE(target);
    const ChildRun flooding =
        run_child("launcher.exe --limit=100000 --stdout=" + target + " host_child.exe flood");
    EXPECT_FALSE(flooding.timed_out);
    // Shows that the launcher's limit ended the flood, not the output limit of run_child.
    EXPECT_FALSE(flooding.too_much);
    EXPECT_EQ(flooding.exit_code, kWroteTooMuch);
  }
}

}  // namespace
}  // namespace grainmap::testing

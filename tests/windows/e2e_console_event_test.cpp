// grainmap.exe's console events, end to end: the interrupt key, the break key and the closing
// of the console window while the program waits at its prompt.
//
// wine has no console window to close and delivers neither a break nor a close of its own
// (only SIGINT becomes an interrupt: tests/windows/console_test.py). Each event is delivered
// here as the Windows console delivers it: a new thread in the program at kernelbase's console
// routine, with the event's control code. What wine cannot show:
//  - a console window closing, with console input ending at the same moment: console_test.py
//    lets wine's console on a pseudo-terminal go away and delivers the close event after it;
//  - a Windows console, where the interrupt key also aborts the waiting read: the host reports
//    such a read as interrupted (host_files_test.cpp, ReadBytes.AbortedReadIsToldOnlyByThe-
//    ConsoleRead) and the driver yields and reads on (console_line.h); here the event comes
//    while the read waits on a pipe.
#include <gtest/gtest.h>

#include <gtest/gtest-spi.h>

#include <string>

#include "tests/support/dialogue.h"
#include "tests/windows/grainmap_run.h"

namespace grainmap::testing {
namespace {

struct EventCase {
  const char* what;
  DWORD control;
  const char* name;
  std::uint32_t exit_code;
};

void PrintTo(const EventCase& c, std::ostream* out) { *out << c.what; }

class ConsoleEventAtThePrompt : public ::testing::TestWithParam<EventCase> {};

// One line on standard error, no stack trace; nothing written to the report file.
TEST_P(ConsoleEventAtThePrompt, EndsTheRunWithItsReportAndStatus) {
  const ScratchDirectory scratch;
  scratch.write("s.txt", "40 20\r\n");
  const GrainmapRun run = run_grainmap(
      scratch, "", {.keep_input_open = true, .event_at_prompt = GetParam().control});
  EXPECT_EQ(run.out, kBannerAndPrompt);
  EXPECT_EQ(run.err, std::string("kavund: error (200): program aborting due to ") +
                         GetParam().name + " event\r\n");
  EXPECT_EQ(run.exit_code, GetParam().exit_code) << std::hex << run.exit_code;
  EXPECT_EQ(::GetFileAttributesA(scratch.path("grainmap.out").c_str()), INVALID_FILE_ATTRIBUTES);
}

INSTANTIATE_TEST_SUITE_P(
    Events, ConsoleEventAtThePrompt,
    ::testing::Values(EventCase{"Interrupt", CTRL_C_EVENT, "control-C", 0xC000013A},
                      EventCase{"Break", CTRL_BREAK_EVENT, "control-BREAK", 1},
                      EventCase{"Close", CTRL_CLOSE_EVENT, "window-CLOSE", 2}),
    [](const ::testing::TestParamInfo<EventCase>& param_info) { return param_info.param.what; });

// The bounds of a run hold: a program that waits for ever, or talks without end, fails its
// test and is ended.
TEST(Bounds, ARunThatNeverEndsFailsAtItsDeadline) {
  const ScratchDirectory scratch;
  GrainmapRun run;
  EXPECT_NONFATAL_FAILURE(
      run = run_grainmap(scratch, "", {.keep_input_open = true, .deadline = 300ms}),
      "grainmap.exe did not end within 300 ms; ended");
  EXPECT_TRUE(run.stopped);
  EXPECT_EQ(run.out, kBannerAndPrompt);
}

TEST(Bounds, ARunThatWritesTooMuchFailsAtItsLimit) {
  const ScratchDirectory scratch;
  std::string bad_lines;
  for (int i = 0; i < 20000; ++i) bad_lines += "abc\r\n";
  scratch.write("s.txt", bad_lines);
  for (const Stream output : {Stream::Pipe, Stream::File}) {
    SCOPED_TRACE(output == Stream::Pipe ? "pipe" : "file");
    GrainmapRun run;
    EXPECT_NONFATAL_FAILURE(
        run = run_grainmap(scratch, "s.txt\r\n",
                           {.standard_output = output, .output_limit = 4000}),
        "grainmap.exe wrote");
    EXPECT_TRUE(run.stopped);
  }
}

}  // namespace
}  // namespace grainmap::testing

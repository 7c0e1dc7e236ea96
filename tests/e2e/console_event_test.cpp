// Console events: the interrupt and quit keys and the closing of the terminal, delivered to a
// program waiting at its prompt on a real pseudo-terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/dialogue.h"
#include "tests/support/run_program.h"
#include "tests/support/terminal_run.h"

namespace grainmap::testing {
namespace {

namespace fs = std::filesystem;

// For runs that hung once: a fault must fail the test quickly, not at the default deadline.
constexpr RunLimits kShortDeadline{.deadline = 5s};

constexpr std::string_view kInterruptKey = "\x03";  // ^C
constexpr std::string_view kQuitKey = "\x1c";       // ^backslash

std::string event_report(const std::string& event) {
  return "kavund: error (200): program aborting due to " + event + " event\r\n";
}

struct EventCase {
  const char* what;
  std::function<void(TerminalRun&)> act;
  std::string event;
  int exit_status;
};

void PrintTo(const EventCase& c, std::ostream* out) { *out << c.what; }

const std::vector<EventCase> kEventCases = {
    {"interrupt key", [](TerminalRun& t) { t.type(kInterruptKey); }, "control-C", 130},
    {"quit key", [](TerminalRun& t) { t.type(kQuitKey); }, "control-BREAK", 1},
    // Closing the terminal also ends console input: the read fails or ends, at times before the
    // hang-up has reached the program. The event's report must still win (it once lost about
    // one run in a thousand, with the failed read's report 39).
    {"terminal closed and its input with it", [](TerminalRun& t) { t.hang_up(); }, "window-CLOSE",
     2},
    {"interrupt signal", [](TerminalRun& t) { t.send_signal(SIGINT); }, "control-C", 130},
    {"quit signal", [](TerminalRun& t) { t.send_signal(SIGQUIT); }, "control-BREAK", 1},
    {"hang-up signal", [](TerminalRun& t) { t.send_signal(SIGHUP); }, "window-CLOSE", 2},
};

class ConsoleEvent : public ::testing::TestWithParam<EventCase> {};

TEST_P(ConsoleEvent, AtThePromptEndsTheRunWithItsReport) {
  const EventCase& c = GetParam();
  Sandbox sandbox;
  TerminalRun terminal(sandbox);
  ASSERT_TRUE(terminal.wait_for_output(kBannerAndPrompt));
  c.act(terminal);
  const RunResult run = terminal.finish();
  EXPECT_EQ(run.err, event_report(c.event));
  EXPECT_EQ(run.exit_status, c.exit_status);
  EXPECT_EQ(run.out, kBannerAndPrompt);
  EXPECT_FALSE(sandbox.exists("grainmap.out"));
}

INSTANTIATE_TEST_SUITE_P(EveryEvent, ConsoleEvent, ::testing::ValuesIn(kEventCases),
                         [](const ::testing::TestParamInfo<EventCase>& param_info) {
                           std::string name = param_info.param.what;
                           for (char& ch : name) {
                             if (ch == ' ' || ch == '-') ch = '_';
                           }
                           return name;
                         });

// How many threads of process `pid` do not hold `path` open: the threads with a descriptor
// table of their own, copied before the file was opened. (A sanitizer's own thread shares the
// program's table.)
int threads_without(pid_t pid, const fs::path& path) {
  const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
  std::error_code ignored;
  int count = 0;
  for (const auto& task : fs::directory_iterator(tasks, ignored)) {
    bool holds = false;
    for (const auto& fd : fs::directory_iterator(task.path() / "fd", ignored)) {
      holds = holds || fs::read_symlink(fd.path(), ignored) == path;
    }
    if (!holds) ++count;
  }
  return count;
}

// The console-event thread's descriptor table: a copy of its own, or, where unshare is
// refused, the program's, in which the exit sequence run on that thread closes the program's
// files while the main thread waits in a read.
struct TableCase {
  const char* what;
  bool unshare_refused;
};

void PrintTo(const TableCase& c, std::ostream* out) { *out << c.what; }

class ConsoleEventDuringTheRun : public ::testing::TestWithParam<TableCase> {};

// The sample file is a FIFO the test keeps open: the program has written the lines of what it
// got and waits for more when the key is pressed.
TEST_P(ConsoleEventDuringTheRun, KeepsTheReportLinesAlreadyWritten) {
  const TableCase& c = GetParam();
  if (c.unshare_refused && !kCanRefuseUnshare) GTEST_SKIP() << "unshare cannot be refused here";
  Sandbox sandbox;
  ASSERT_EQ(::mkfifo(sandbox.path("fifo").c_str(), 0666), 0);
  sandbox.write("grainmap.out", std::string(300, 'x'));
  TerminalRun terminal(sandbox, {.unshare_refused = c.unshare_refused});
  ASSERT_TRUE(terminal.wait_for_output(kBannerAndPrompt));
  terminal.type("fifo\n");
  int fifo = -1;  // opens once the program reads it
  ASSERT_TRUE(terminal.wait_until(
      [&] {
        fifo = ::open(sandbox.path("fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return fifo >= 0;
      },
      "opening the sample FIFO"));
  const std::string samples = "40 20\n45 27\n";
  ASSERT_EQ(::write(fifo, samples.data(), samples.size()), static_cast<ssize_t>(samples.size()));
  const std::string lines =
      "  40.0  20.0 franco limoso\r\n"
      "  45.0  27.0 franco/franco limoso/franco argiloso\r\n";
  ASSERT_TRUE(terminal.wait_until([&] { return sandbox.read("grainmap.out") == lines; },
                                  "writing the report lines of the samples"));
  EXPECT_EQ(threads_without(terminal.pid(), fs::canonical(sandbox.path("grainmap.out"))),
            c.unshare_refused ? 0 : 1);
  terminal.type(kInterruptKey);
  const RunResult run = terminal.finish();
  ::close(fifo);
  EXPECT_EQ(run.err, event_report("control-C"));
  EXPECT_EQ(run.exit_status, 130);
  EXPECT_EQ(run.out, kBannerAndPrompt);
  EXPECT_EQ(sandbox.read("grainmap.out"), lines);
}

INSTANTIATE_TEST_SUITE_P(EventThreadTables, ConsoleEventDuringTheRun,
                         ::testing::Values(TableCase{"of_its_own", false},
                                           TableCase{"shared_where_unshare_is_refused", true}),
                         [](const ::testing::TestParamInfo<TableCase>& param_info) {
                           return std::string(param_info.param.what);
                         });

// Started with hang-ups ignored (nohup), the run goes on after one and ends its own way.
TEST(ConsoleEventIgnored, LeavesTheRunToItsOwnEnd) {
  Sandbox sandbox;
  TerminalRun terminal(sandbox, {.ignored = {SIGHUP}});
  ASSERT_TRUE(terminal.wait_for_output(kBannerAndPrompt));
  terminal.send_signal(SIGHUP);
  terminal.type("nofile\n");
  const RunResult run = terminal.finish();
  EXPECT_TRUE(run.err.starts_with("kavund: severe (29): file not found, unit 10, file "));
  EXPECT_EQ(run.exit_status, 29);
}

// A script's background job starts with the interrupt and quit signals ignored; they still end
// the run with their report.
TEST(ConsoleEventIgnored, InterruptIsTakenEvenWhenStartedIgnored) {
  Sandbox sandbox;
  TerminalRun terminal(sandbox, {.ignored = {SIGINT, SIGQUIT}});
  ASSERT_TRUE(terminal.wait_for_output(kBannerAndPrompt));
  terminal.send_signal(SIGINT);
  const RunResult run = terminal.finish();
  EXPECT_EQ(run.err, event_report("control-C"));
  EXPECT_EQ(run.exit_status, 130);
}

// The kernel sends a terminal's hang-up to its session leader only; a shell passes it on to its
// jobs a moment later. By then the program's read of the closed terminal has failed: the
// event's report must win all the same.
TEST(TerminalClosed, ItsEventWinsOverTheFailedReadWhenTheHangUpComesLate) {
  Sandbox sandbox;
  TerminalRun terminal(sandbox, {.hang_up_passed_on_after = 100ms, .limits = kShortDeadline});
  ASSERT_TRUE(terminal.wait_for_output(kBannerAndPrompt));
  terminal.hang_up();
  const RunResult run = terminal.finish();
  EXPECT_EQ(run.err, event_report("window-CLOSE"));
  EXPECT_EQ(run.exit_status, 2);
}

// A hang-up that never comes does not keep the run: it ends with the failed read's own report
// (a failure or the end of console input, as the terminal gives it) a moment later.
TEST(TerminalClosed, WithoutItsHangUpTheRunStillEnds) {
  Sandbox sandbox;
  TerminalRun terminal(sandbox, {.hang_up_passed_on_after = 60s, .limits = kShortDeadline});
  ASSERT_TRUE(terminal.wait_for_output(kBannerAndPrompt));
  terminal.hang_up();
  const RunResult run = terminal.finish();
  EXPECT_TRUE(
      run.err.starts_with("kavund: Input/output error\r\n"
                          "kavund: severe (39): error during read, unit 5, file CONIN$\r\n") ||
      run.err.starts_with("kavund: severe (24): end-of-file during read, unit 5, file CONIN$\r\n"))
      << run.err;
  EXPECT_TRUE(run.exit_status == 39 || run.exit_status == 24) << run.exit_status;
}

// A signal sent to the main thread alone (tgkill) reaches no other thread: it waits, blocked,
// until the main thread comes to its own end of the run, which then gives way to it. The main
// thread once gave way by sleeping for the event thread, which could never take the signal,
// and the run never ended.
struct MainThreadCase {
  const char* what;
  int signal;
  std::string typed;  // before console input ends
  std::string event;
  int exit_status;
  std::string shown;
};

void PrintTo(const MainThreadCase& c, std::ostream* out) { *out << c.what; }

const std::vector<MainThreadCase> kMainThreadCases = {
    {"interrupt then end of input", SIGINT, "", "control-C", 130, kBannerAndPrompt},
    {"quit then end of input", SIGQUIT, "", "control-BREAK", 1, kBannerAndPrompt},
    {"hang up then end of input", SIGHUP, "", "window-CLOSE", 2, kBannerAndPrompt},
    {"interrupt then a missing file", SIGINT, "missing\n", "control-C", 130, kBannerAndPrompt},
    {"interrupt then a whole run", SIGINT, "s.txt\n", "control-C", 130,
     kBannerAndPrompt + kClosingMessage},
};

class ConsoleEventOnTheMainThread : public ::testing::TestWithParam<MainThreadCase> {};

TEST_P(ConsoleEventOnTheMainThread, WinsWhenTheRunEnds) {
  const MainThreadCase& c = GetParam();
  Sandbox sandbox;
  sandbox.write("s.txt", "40 20\n");
  TerminalRun console(sandbox, {.console = Console::Pipes, .limits = kShortDeadline});
  ASSERT_TRUE(console.wait_for_output(kBannerAndPrompt));
  console.send_signal_to_main_thread(c.signal);
  console.type(c.typed);
  console.hang_up();
  const RunResult run = console.finish();
  EXPECT_EQ(run.err, event_report(c.event));
  EXPECT_EQ(run.exit_status, c.exit_status);
  EXPECT_EQ(run.out, c.shown);
}

INSTANTIATE_TEST_SUITE_P(EveryEnd, ConsoleEventOnTheMainThread,
                         ::testing::ValuesIn(kMainThreadCases),
                         [](const ::testing::TestParamInfo<MainThreadCase>& param_info) {
                           std::string name = param_info.param.what;
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace grainmap::testing

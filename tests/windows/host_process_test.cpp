// The Windows host's process side: error texts, the stack walk, exit statuses and console
// events. Whatever ends a process runs in host_child.exe.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "host/console_events.h"
#include "host/error_text.h"
#include "host/stack_trace.h"
#include "host/windows/console_events_internal.h"
#include "tests/windows/support.h"

namespace grainmap::host {
namespace {

constexpr std::uint32_t kControlCExit = 0xC000013A;

bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

TEST(ErrorText, IsTheHostsMessageWithoutItsLineEnd) {
  constexpr std::array<std::uint32_t, 5> kErrors{ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED,
                                                 ERROR_SHARING_VIOLATION, ERROR_DISK_FULL,
                                                 ERROR_INVALID_NAME};
  for (const std::uint32_t error : kErrors) {
    SCOPED_TRACE(error);
    const std::string text(error_text(ErrorReason{static_cast<std::int32_t>(error)}));
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text, testing::host_message(error));
    EXPECT_EQ(text.find_last_of("\r\n"), std::string::npos);
  }
}

TEST(ErrorText, KeepsInsertsAndIsEmptyForUnknownCodes) {
  // The host's text for this code has inserts (%1), which stay as they are.
  const std::string with_inserts(error_text(ErrorReason{ERROR_MR_MID_NOT_FOUND}));
  EXPECT_NE(with_inserts.find("%1"), std::string::npos) << with_inserts;
  EXPECT_EQ(error_text(ErrorReason{0x2FFFFFFF}), "");
}

[[gnu::noinline]] CallStack walk_here(std::uintptr_t& return_address) {
  CallStack stack = walk_call_stack();
  // After the walk, so that the walk is no tail call.
  return_address = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  return stack;
}

TEST(StackWalk, StartsWithTheCallerInThisProgram) {
  std::uintptr_t return_address = 0;
  const CallStack stack = walk_here(return_address);
  ASSERT_GE(stack.count, 2u);
  EXPECT_EQ(stack.frames[0].module, testing::program_file_name());
  EXPECT_EQ(stack.frames[1].address, return_address);
  EXPECT_EQ(stack.frames[1].module, testing::program_file_name());
}

[[gnu::noinline]] CallStack walk_deep(int depth) {
  if (depth == 0) return walk_call_stack();
  CallStack stack = walk_deep(depth - 1);
  asm volatile("" : : "r"(&stack) : "memory");  // keeps the call no tail call
  return stack;
}

TEST(StackWalk, HoldsAtMostTwentyFrames) {
  const CallStack stack = walk_deep(30);
  EXPECT_EQ(stack.count, kMaxCallFrames);
  for (std::size_t i = 0; i < stack.count; ++i) {
    EXPECT_EQ(stack.frames[i].module, testing::program_file_name()) << i;
  }
}

DWORD WINAPI walk_on_thread(void* stack) {
  *static_cast<CallStack*>(stack) = walk_call_stack();
  return 0;
}

// A thread of its own starts in the host's libraries, and the walk ends where they do.
TEST(StackWalk, NamesTheHostsLibrariesAndEndsWithTheOutermostCall) {
  CallStack stack;
  const HANDLE thread = ::CreateThread(nullptr, 0, walk_on_thread, &stack, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  ::WaitForSingleObject(thread, INFINITE);
  ::CloseHandle(thread);
  ASSERT_GE(stack.count, 3u);
  EXPECT_EQ(stack.frames[0].module, testing::program_file_name());
  EXPECT_TRUE(same_name(stack.frames[stack.count - 2].module, "kernel32.dll"))
      << stack.frames[stack.count - 2].module;
  EXPECT_TRUE(same_name(stack.frames[stack.count - 1].module, "ntdll.dll"))
      << stack.frames[stack.count - 1].module;
}

class ExitStatus : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(ExitStatus, KeepsAll32Bits) {
  std::array<char, 16> hex{};
  std::snprintf(hex.data(), hex.size(), "%08X", GetParam());
  const testing::ChildRun run =
      testing::run_child(std::string("host_child.exe exit ") + hex.data());
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Codes, ExitStatus,
                         ::testing::Values(0u, 2u, 0xC000001Du, 0xC000002Fu, 0xC000013Au,
                                           0x800000C8u));

TEST(ConsoleEvents, ControlCodesMapOntoEvents) {
  EXPECT_EQ(windows::console_event_of(CTRL_C_EVENT), ConsoleEvent::Interrupt);
  EXPECT_EQ(windows::console_event_of(CTRL_BREAK_EVENT), ConsoleEvent::Break);
  EXPECT_EQ(windows::console_event_of(CTRL_CLOSE_EVENT), ConsoleEvent::Close);
  EXPECT_EQ(windows::console_event_of(CTRL_LOGOFF_EVENT), std::nullopt);
  EXPECT_EQ(windows::console_event_of(CTRL_SHUTDOWN_EVENT), std::nullopt);
  EXPECT_EQ(interrupted_exit_status(), kControlCExit);
}

struct EventCase {
  const char* controls;
  const char* told;
  std::uint32_t exit_code;
};

class ConsoleEventDelivery : public ::testing::TestWithParam<EventCase> {};

// The console starts its routine on a new thread of the process, which calls the handler;
// the main thread waits in a console read meanwhile.
TEST_P(ConsoleEventDelivery, ReachesTheHandlerOnAThreadOfItsOwn) {
  testing::ChildOptions options;
  options.keep_input_open = true;
  const testing::ChildRun run =
      testing::run_child(std::string("host_child.exe await-event ") + GetParam().controls, options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.output, std::string("listening\r\n") + GetParam().told);
  EXPECT_EQ(run.exit_code, GetParam().exit_code);
}

INSTANTIATE_TEST_SUITE_P(Events, ConsoleEventDelivery,
                         ::testing::Values(EventCase{"0", "Interrupt\r\n", kControlCExit},
                                           EventCase{"1", "Break\r\n", 1},
                                           EventCase{"2", "Close\r\n", 2}));

TEST(ConsoleEvents, TwoEventsAtOnceReachTheHandlerOnce) {
  testing::ChildOptions options;
  options.keep_input_open = true;
  const testing::ChildRun run = testing::run_child("host_child.exe await-event 1,0,1,0", options);
  EXPECT_FALSE(run.timed_out);
  const std::string told = run.output.substr(std::min(run.output.size(), std::size_t{11}));
  if (run.exit_code == kControlCExit) {
    EXPECT_EQ(told, "Interrupt\r\n");
  } else {
    EXPECT_EQ(run.exit_code, 1u);
    EXPECT_EQ(told, "Break\r\n");
  }
}

// A new process group starts with the interrupt key ignored, which its children inherit; the
// listening takes it all the same.
TEST(ConsoleEvents, InterruptIsTakenWhenStartedIgnored) {
  testing::ChildOptions options;
  options.keep_input_open = true;
  options.new_process_group = true;
  const testing::ChildRun run = testing::run_child("host_child.exe await-event 0", options);
  EXPECT_EQ(run.output, "listening\r\nInterrupt\r\n");
  EXPECT_EQ(run.exit_code, kControlCExit);
}

// This host keeps no pending state for an event on its way: when the console window closes,
// console input may end before the close event's thread has run. The thread about to end the
// process on that end waits a moment for the event, which then wins; without one, the end goes
// on after the wait.
TEST(ConsoleEvents, CloseEventAMomentAfterConsoleInputEndedWins) {
  const testing::ChildRun run = testing::run_child("host_child.exe event-after-console-end 2");
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.output, "Close\r\n");
  EXPECT_EQ(run.exit_code, 2u);
}

TEST(ConsoleEvents, ConsoleInputEndedWithoutAnEventEndsAfterTheWait) {
  constexpr std::uint32_t kNoEventArrived = 102;
  const testing::ChildRun run = testing::run_child("host_child.exe event-after-console-end");
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.exit_code, kNoEventArrived);
}

// The main thread waits inside a write that cannot finish (nobody reads the pipe yet): the
// event still ends the process at once.
TEST(ConsoleEvents, EndTheProcessWhileTheMainThreadWrites) {
  testing::ChildOptions options;
  options.read_output_after_end = true;
  options.deadline = std::chrono::milliseconds(20000);
  const testing::ChildRun run = testing::run_child("host_child.exe event-while-writing 0", options);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_code, kControlCExit);
}

}  // namespace
}  // namespace grainmap::host

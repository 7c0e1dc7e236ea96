// A program of the Windows host's tests: does one thing through the host layer that only a
// process of its own can show, and ends.
//   host_child exit HEX               ends with exit status HEX (all 32 bits)
//   host_child await-event [CONTROL,...]
//                                     listens for console events, says "listening", and waits
//                                     in a console read; for each CONTROL, the host's console
//                                     routine is started in the process with that control code,
//                                     as the console does it. An event is told by its name, and
//                                     the process ends with the event's status
//   host_child event-while-writing CONTROL
//                                     as await-event, but the event comes while the main
//                                     thread writes more than its standard output can take, and
//                                     is not told
//   host_child event-after-console-end [CONTROL]
//                                     listens for console events, and ends its run as on a
//                                     console read that came back empty: it asks whether an
//                                     event is arriving. With CONTROL, the host's console
//                                     routine is started a moment after that end, as the console
//                                     may do when its window closes. Without an event the
//                                     process ends with 102
//   host_child cut                    writes "cut\r\n" on standard output and cuts it there
//   host_child echo                   copies standard input to standard output
//   host_child flood                  writes to standard output without end
//   host_child arguments ...          writes each argument on a line of its own
//   host_child message NUMBER         writes the host's text for the system error NUMBER
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/console_events.h"
#include "host/error_text.h"
#include "host/files.h"
#include "host/process.h"
#include "host/windows/console_events_internal.h"
#include "host/windows/windows_api.h"

namespace {

using grainmap::host::ConsoleEvent;

constexpr int kUsageError = 100;
constexpr int kEventNotMarked = 101;  // the handler ran before console_event_arriving told it
constexpr std::uint32_t kBreakStatus = 1;
constexpr std::uint32_t kCloseStatus = 2;
constexpr int kNoEventArrived = 102;
constexpr DWORD kEventDelayMs = 300;  // time for the main thread to be in its read or write
constexpr DWORD kEventAfterEndMs = 100;  // the close event a moment after console input ended

DWORD g_event_delay_ms = kEventDelayMs;

bool g_tell_events = true;

void say(std::string_view text) {
  grainmap::host::write_bytes(grainmap::host::standard_output(), text);
}

void tell(std::string_view event) {
  if (g_tell_events) say(event);
}

void report_and_end(ConsoleEvent event) {
  if (!grainmap::host::console_event_arriving()) grainmap::host::exit_process(kEventNotMarked);
  switch (event) {
    case ConsoleEvent::Interrupt:
      tell("Interrupt\r\n");
      grainmap::host::exit_process(grainmap::host::interrupted_exit_status());
    case ConsoleEvent::Break: tell("Break\r\n"); grainmap::host::exit_process(kBreakStatus);
    case ConsoleEvent::Close: tell("Close\r\n"); grainmap::host::exit_process(kCloseStatus);
  }
}

DWORD WINAPI deliver_event_later(void* control) {
  ::Sleep(g_event_delay_ms);
  const auto console_routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernelbase.dll"), "CtrlRoutine")));
  if (console_routine == nullptr) std::_Exit(kUsageError);
  return console_routine(control);
}

// One thread for each code of the comma-separated list, all at about the same time.
void start_events(const char* controls) {
  for (char* end = nullptr;; controls = end + 1) {
    const std::uintptr_t code = std::strtoul(controls, &end, 10);
    ::CreateThread(nullptr, 0, deliver_event_later, reinterpret_cast<void*>(code), 0, nullptr);
    if (*end != ',') return;
  }
}

[[noreturn]] void await_event(const char* controls) {
  grainmap::host::listen_for_console_events(report_and_end);
  say("listening\r\n");
  if (controls != nullptr) start_events(controls);
  std::array<char, 64> buffer;
  for (;;) {
    const grainmap::host::IoResult got =
        grainmap::host::read_console(grainmap::host::standard_input(), buffer);
    if (got.bytes == 0 && !got.interrupted) grainmap::host::wait_for_process_end();
  }
}

[[noreturn]] void event_while_writing(const char* control) {
  g_tell_events = false;  // standard output is full: the report would wait for ever
  grainmap::host::listen_for_console_events(report_and_end);
  start_events(control);
  const std::string flood(std::size_t{1} << 24, 'x');
  grainmap::host::write_bytes(grainmap::host::standard_output(), flood);
  std::_Exit(kUsageError);  // the write must still be under way when the event ends the process
}

[[noreturn]] void event_after_console_end(const char* control) {
  grainmap::host::listen_for_console_events(report_and_end);
  g_event_delay_ms = kEventAfterEndMs;
  if (control != nullptr) start_events(control);
  grainmap::host::windows::note_console_input_ended();  // as a console read that came back empty
  if (grainmap::host::console_event_arriving()) grainmap::host::wait_for_process_end();
  grainmap::host::exit_process(kNoEventArrived);
}

int cut() {
  const grainmap::host::Handle output = grainmap::host::standard_output();
  if (grainmap::host::write_bytes(output, "cut\r\n").failure.failed()) return kUsageError;
  return grainmap::host::truncate_at_position(output).number;
}

int echo() {
  std::array<char, 4096> buffer;
  for (;;) {
    const grainmap::host::IoResult got =
        grainmap::host::read_bytes(grainmap::host::standard_input(), buffer);
    if (got.failure.failed()) return got.failure.number;
    if (got.bytes == 0) return 0;
    grainmap::host::write_bytes(grainmap::host::standard_output(), {buffer.data(), got.bytes});
  }
}

[[noreturn]] void flood() {
  const std::string block(std::size_t{1} << 16, 'x');
  for (;;) grainmap::host::write_bytes(grainmap::host::standard_output(), block);
}

int arguments(int argc, char** argv) {
  for (int i = 2; i < argc; ++i) {
    say(argv[i]);
    say("\n");
  }
  return 0;
}

int message(const char* number) {
  const auto reason = static_cast<std::int32_t>(std::strtol(number, nullptr, 10));
  say(grainmap::host::error_text(grainmap::host::ErrorReason{reason}));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  const char* const argument = argc > 2 ? argv[2] : nullptr;
  if (mode == "exit" && argument != nullptr) {
    grainmap::host::exit_process(static_cast<std::uint32_t>(std::strtoul(argument, nullptr, 16)));
  }
  if (mode == "await-event") await_event(argument);
  if (mode == "event-while-writing" && argument != nullptr) event_while_writing(argument);
  if (mode == "event-after-console-end") event_after_console_end(argument);
  if (mode == "cut") return cut();
  if (mode == "echo") return echo();
  if (mode == "flood") flood();
  if (mode == "arguments") return arguments(argc, argv);
  if (mode == "message" && argument != nullptr) return message(argument);
  return kUsageError;
}

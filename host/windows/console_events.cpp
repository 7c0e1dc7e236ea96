// Console events through SetConsoleCtrlHandler. The host calls the handler on a thread it
// starts for each event: CTRL_C_EVENT is the interrupt key, CTRL_BREAK_EVENT the break key,
// CTRL_CLOSE_EVENT the closing of the console window. Log-off and shut-down events are left
// to the host's default handling.
//
// When the console window closes, the console starts the close event's thread in the process
// and lets go of the reads waiting on it; the main thread's read may come back first, empty
// or failed, and the main thread would then end the run with its own report (24 or 39) before
// the event's thread has even run. This host has nothing like a pending signal that would tell
// of the event in the meantime. So a console read that comes back without data is noted
// (files.cpp), and the next console_event_arriving waits a moment for an event before it says
// there is none: the close event's report and status win, and a console that went away
// without one still ends the run, only a moment later. The end-of-file key typed at a console
// (Ctrl-Z, which the host hands over as a read without data) costs the same moment before its
// report. Making the read itself say `interrupted` instead would have the driver yield and
// read again for as long as a console that went away without an event keeps failing.
#include "host/console_events.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "common/table.h"
#include "host/process.h"
#include "host/windows/console_events_internal.h"

namespace grainmap::host {
namespace windows {
namespace {

constexpr std::array<TableRow<DWORD, ConsoleEvent>, 3> kControlEvents{{
    {CTRL_C_EVENT, ConsoleEvent::Interrupt},
    {CTRL_BREAK_EVENT, ConsoleEvent::Break},
    {CTRL_CLOSE_EVENT, ConsoleEvent::Close},
}};

}  // namespace

std::optional<ConsoleEvent> console_event_of(DWORD control) {
  return look_up(kControlEvents, control);
}

}  // namespace windows

namespace {

// STATUS_CONTROL_C_EXIT: what cmd and PowerShell show for a program the interrupt key stopped.
constexpr std::uint32_t kControlCExit = 0xC000013A;

// How long console_event_arriving waits for an event after console input ended on a console:
// ample for a thread that the console has already started to be scheduled and reach the
// handler, short beside the five seconds the host gives a close handler.
constexpr DWORD kEventAfterConsoleEndMs = 500;

std::atomic<ConsoleEventHandler> g_handler{nullptr};
std::atomic<bool> g_event_arriving{false};
std::atomic<bool> g_event_taken{false};
std::atomic<bool> g_console_input_ended{false};
// Set with g_event_arriving, for a waiting console_event_arriving; made before any event can
// come, and only then.
HANDLE g_event_arrived = nullptr;

BOOL WINAPI take_control_event(DWORD control) {
  const std::optional<ConsoleEvent> event = windows::console_event_of(control);
  if (!event) return FALSE;
  g_event_arriving.store(true);
  if (g_event_arrived != nullptr) ::SetEvent(g_event_arrived);
  // The first event ends the process. A later one, on a thread of its own, waits for that end;
  // so does the first when its handler returns, which it does only when the process is already
  // ending its own way: that end gives the exit status, not the host's default handling.
  if (!g_event_taken.exchange(true)) g_handler.load()(*event);
  wait_for_process_end();
}

}  // namespace

void listen_for_console_events(ConsoleEventHandler handler) {
  g_handler.store(handler);
  g_event_arrived = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (::SetConsoleCtrlHandler(take_control_event, TRUE) == 0) return;
  // The interrupt key is taken also when the process was started with it ignored (a new process
  // group, or a parent that ignores it, which its children inherit), as the break key always is.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
}

void windows::note_console_input_ended() { g_console_input_ended.store(true); }

// Waits at most once: the thread that asks is ending the process.
bool console_event_arriving() {
  if (g_event_arriving.load()) return true;
  if (g_console_input_ended.exchange(false) && g_event_arrived != nullptr) {
    ::WaitForSingleObject(g_event_arrived, kEventAfterConsoleEndMs);
  }
  return g_event_arriving.load();
}

// Every event runs on a thread the host starts for it, never on the caller's: giving way is
// waiting for that thread to end the process.
void give_way_to_console_event() {
  if (console_event_arriving()) wait_for_process_end();
}

std::uint32_t interrupted_exit_status() { return kControlCExit; }

}  // namespace grainmap::host

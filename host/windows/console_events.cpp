// Console events through SetConsoleCtrlHandler. The host calls the handler on a thread it
// starts for each event: CTRL_C_EVENT is the interrupt key, CTRL_BREAK_EVENT the break key,
// CTRL_CLOSE_EVENT the closing of the console window. Log-off and shut-down events are left
// to the host's default handling.
#include "host/console_events.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "host/process.h"
#include "host/windows/console_events_internal.h"

namespace grainmap::host {
namespace windows {
namespace {

struct ControlRow {
  DWORD control;
  ConsoleEvent event;
};

constexpr std::array<ControlRow, 3> kControlEvents{{
    {CTRL_C_EVENT, ConsoleEvent::Interrupt},
    {CTRL_BREAK_EVENT, ConsoleEvent::Break},
    {CTRL_CLOSE_EVENT, ConsoleEvent::Close},
}};

}  // namespace

std::optional<ConsoleEvent> console_event_of(DWORD control) {
  const auto row =
      std::find_if(kControlEvents.begin(), kControlEvents.end(),
                   [control](const ControlRow& entry) { return entry.control == control; });
  if (row == kControlEvents.end()) return std::nullopt;
  return row->event;
}

}  // namespace windows

namespace {

// STATUS_CONTROL_C_EXIT: what cmd and PowerShell show for a program the interrupt key stopped.
constexpr std::uint32_t kControlCExit = 0xC000013A;

std::atomic<ConsoleEventHandler> g_handler{nullptr};
std::atomic<bool> g_event_arriving{false};
std::atomic<bool> g_event_taken{false};

BOOL WINAPI take_control_event(DWORD control) {
  const std::optional<ConsoleEvent> event = windows::console_event_of(control);
  if (!event) return FALSE;
  g_event_arriving.store(true);
  // The first event ends the process. A later one, on a thread of its own, waits for that end;
  // so does the first when its handler returns, which it does only when the process is already
  // ending its own way: that end gives the exit status, not the host's default handling.
  if (!g_event_taken.exchange(true)) g_handler.load()(*event);
  wait_for_process_end();
}

}  // namespace

void listen_for_console_events(ConsoleEventHandler handler) {
  g_handler.store(handler);
  if (::SetConsoleCtrlHandler(take_control_event, TRUE) == 0) return;
  // The interrupt key is taken also when the process was started with it ignored (a new process
  // group, or a parent that ignores it, which its children inherit), as the break key always is.
  ::SetConsoleCtrlHandler(nullptr, FALSE);
}

bool console_event_arriving() { return g_event_arriving.load(); }

std::uint32_t interrupted_exit_status() { return kControlCExit; }

}  // namespace grainmap::host

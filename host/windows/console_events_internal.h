// Details of the Windows host's console events that its tests use.
#pragma once

#include <optional>

#include "host/console_events.h"
#include "host/windows/windows_api.h"

namespace grainmap::host::windows {

// The event a console control code stands for; nothing for the codes left to the host's own
// handling (log-off, shut-down).
std::optional<ConsoleEvent> console_event_of(DWORD control);

}  // namespace grainmap::host::windows

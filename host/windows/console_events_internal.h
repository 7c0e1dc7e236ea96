// Details of the Windows host's console events that its files and its tests use.
#pragma once

#include <optional>

#include "host/console_events.h"
#include "host/windows/windows_api.h"

namespace grainmap::host::windows {

// The event a console control code stands for; nothing for the codes left to the host's own
// handling (log-off, shut-down).
std::optional<ConsoleEvent> console_event_of(DWORD control);

// A read of console input on a console came back without data and without being aborted (or
// failed): the console may be going away with its window, and its close event be on the way.
// The next console_event_arriving gives that event a moment to arrive.
void note_console_input_ended();

}  // namespace grainmap::host::windows

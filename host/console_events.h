// Console events: the interrupt key, the break key and the closing of the console window,
// delivered to a handler on a thread of their own.
//
// Contract:
//  1. listen_for_console_events registers `handler`; from then on each event reaches it on a
//     thread that is not the caller's, possibly while the caller waits in a console read or
//     writes a line. The handler ends the process (process.h); it is never called twice at once.
//  2. Events the host has no way of delivering are left to the host's default handling; when the
//     listening cannot be set up at all, every event keeps the host's default action.
//  3. console_event_arriving is true once an event has reached the process and its handler has run
//     or is about to. A thread that sees the console end (closing the console window ends console
//     input too) asks this before ending the process itself, so that the event's report wins.
//     A host that has no pending state for an event on its way (Windows) waits a moment for one
//     when console input on a console ended without data; so the first call after such an end
//     may take that moment.
//  4. Each host says in its implementation how its own events and signals map onto ConsoleEvent.
//  5. Whether the handler's thread shares the program's handles is the host's: on Windows it
//     does; on POSIX it has a descriptor table of its own, copied before any file was opened, so
//     that a handle the program opens later is not in it (closing it there releases nothing)
//     and the end of the process releases it.
#pragma once

#include <cstdint>

namespace grainmap::host {

enum class ConsoleEvent : std::uint8_t { Interrupt, Break, Close };

using ConsoleEventHandler = void (*)(ConsoleEvent event);

void listen_for_console_events(ConsoleEventHandler handler);

bool console_event_arriving();

// The exit status that tells whoever started the program that the interrupt key stopped it, in
// this host's own form (never 0, which would report the run as a success).
std::uint32_t interrupted_exit_status();

}  // namespace grainmap::host

// Console events: the interrupt key, the break key and the closing of the console window,
// delivered to a handler on a thread of their own.
//
// Contract:
//  1. listen_for_console_events registers `handler`; from then on each event reaches it on a
//     thread that is not the caller's, possibly while the caller waits in a console read or
//     writes a line, or on a thread that gives way to it (3). The handler ends the process
//     (process.h); it is called for the first event only, on one thread, never twice.
//  2. Events the host has no way of delivering are left to the host's default handling; when the
//     listening cannot be set up at all, every event keeps the host's default action.
//  3. give_way_to_console_event is for a thread about to end the process its own way (a fatal
//     report, the normal end). When an event has reached the process, the event's end wins and
//     the call does not return: it runs the handler on the calling thread when the event is
//     still there to be taken (a signal directed at the calling thread alone reaches no other
//     thread), or waits for the thread that took it to end the process. When no event has
//     come, it returns. Closing the console window ends console input too, and the event may
//     come a moment after that end; so when the console has gone, the call first gives the
//     event a bounded moment to arrive (POSIX: a terminal that was console input or output has
//     hung up, and its SIGHUP, which the kernel sends to the session leader and a shell passes
//     on to its jobs, has not come yet; Windows: a console read came back without data). A
//     console that went away without an event still ends the run, only that moment later.
//  4. console_event_arriving is true once an event has reached the process and its handler has
//     run or is about to (give_way_to_console_event is built on it). It may take the same
//     bounded moment, once, after the console has gone.
//  5. Each host says in its implementation how its own events and signals map onto ConsoleEvent.
//  6. Whether the handler's thread shares the program's handles is the host's: on Windows it
//     does. On POSIX the event thread has a descriptor table of its own, copied before any file
//     was opened, so that a handle the program opens later is not in it (closing it there
//     releases nothing) and the end of the process releases it; where the host refuses the
//     copy (a sandbox that forbids unshare), the table is shared, as on Windows, and the exit
//     sequence's closes there are safe all the same: it never closes a handle in use
//     (driver/connection.h, 9). A handler that give_way_to_console_event runs, runs on the
//     caller's thread, with the caller's handles.
#pragma once

#include <cstdint>

namespace grainmap::host {

enum class ConsoleEvent : std::uint8_t { Interrupt, Break, Close };

using ConsoleEventHandler = void (*)(ConsoleEvent event);

void listen_for_console_events(ConsoleEventHandler handler);

void give_way_to_console_event();

bool console_event_arriving();

// The exit status that tells whoever started the program that the interrupt key stopped it, in
// this host's own form (never 0, which would report the run as a success).
std::uint32_t interrupted_exit_status();

}  // namespace grainmap::host

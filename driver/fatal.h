// Fatal run-time reports, console events and the ends of the process.
//
// The process ends in exactly one of three ways, each running the exit sequence first:
//  1. report_fatal(code, connection), on the main thread. On standard error it writes, when the
//     connection saved a host error, the system-error line "kavund: " and the host's text for it
//     (then forgets the error); then, in one write of a block of kReportBlockSize bytes, the
//     message line "kavund: severe (29): file not found, unit 10, file /abs/name" and, for
//     severe codes, the stack trace: a header line and one line per call frame, innermost first
//     (report_fatal itself), at most 20. Every line ends with CR LF. It ends the process with
//     the code as its exit status (error_catalog.h; a host that keeps 8 bits of it is left with
//     the error number itself). A report that cannot be written is lost; the status stays.
//  2. on_console_event(event), on the console-event thread: "kavund: error (200): program
//     aborting due to control-C event" (control-BREAK, window-CLOSE), no system-error line, no
//     stack trace; the status of a run the interrupt key stopped in the host's own form
//     (host/console_events.h) for control-C, 1 for control-BREAK, 2 for window-CLOSE. It takes
//     no lock and waits for nothing.
//  3. finish_run, after run_batch: nothing is written, status 0.
// Whichever comes first wins. The main thread gives way to a console event that has already
// reached the process, also one that only it can take (a signal sent to it alone), and, when
// the console has gone, waits a bounded moment for one (host/console_events.h, 3): closing the
// console ends its input too, and the event's report is the one the user must see.
// A write to a pipe whose reader has gone fails as any write does (38 for the console), rather
// than ending the process without a report.
#pragma once

#include <cstddef>

#include "driver/connection.h"
#include "driver/error_catalog.h"
#include "host/console_events.h"

namespace grainmap {

inline constexpr std::size_t kReportBlockSize = 16384;

// `connection` is the one the report is about; null for a report that names none.
[[noreturn]] void report_fatal(RunTimeErrorCode code, FileConnection* connection);

// Ends the run with the report of a failed connection operation; does nothing on success.
void fatal_on_failure(const ConnectionResult& result);

[[noreturn]] void finish_run();

void on_console_event(host::ConsoleEvent event);

// Before run_batch: has the host report writes without a reader as failures, registers
// on_console_event with the host, and loads ahead what a stack trace needs, so that a report
// can be made when memory has run out.
void prepare_process_ends();

}  // namespace grainmap

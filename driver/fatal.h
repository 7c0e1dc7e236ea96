// Fatal run-time reports, console events and the ends of the process.
//
// A run-time error code is 32 bits: bits 31-30 the severity (01 info, 10 error, 11 severe), bits
// 15-0 the error number shown in reports. The process ends with the code as its exit status;
// this host keeps its low 8 bits, which is the error number itself.
//
// The process ends in exactly one of three ways, each running the exit sequence first:
//  1. report_fatal(code, connection), on the main thread. On standard error it writes, when the
//     connection saved a host error, the system-error line "kavund: " and the host's text for it
//     (then forgets the error); then, in one write of a block of kReportBlockSize bytes, the
//     message line "kavund: severe (29): file not found, unit 10, file /abs/name" and, for
//     severe codes, the stack trace: a header line and one line per call frame, innermost first
//     (report_fatal itself), at most 20. Every line ends with CR LF. It ends the process with
//     the code. A report that cannot be written is lost; the status stays.
//  2. on_console_event(event), on the console-event thread: "kavund: error (200): program
//     aborting due to control-C event" (control-BREAK, window-CLOSE), no system-error line, no
//     stack trace; status 130 for control-C, 1 for control-BREAK, 2 for window-CLOSE. It takes
//     no lock and waits for nothing.
//  3. finish_run, after run_batch: nothing is written, status 0.
// Whichever comes first wins. The main thread gives way to a console event that has already
// reached the process: closing the console ends its input too, and the event's report is the
// one the user must see.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/connection.h"
#include "host/host.h"

namespace grainmap {

using RunTimeErrorCode = std::uint32_t;

inline constexpr RunTimeErrorCode kPermissionDenied = 0xC0000009;     // 9
inline constexpr RunTimeErrorCode kEndOfFileDuringRead = 0xC0000018;  // 24
inline constexpr RunTimeErrorCode kCloseError = 0xC000001C;           // 28
inline constexpr RunTimeErrorCode kFileNotFound = 0xC000001D;         // 29
inline constexpr RunTimeErrorCode kOpenFailure = 0xC000001E;          // 30
inline constexpr RunTimeErrorCode kErrorDuringWrite = 0xC0000026;     // 38
inline constexpr RunTimeErrorCode kErrorDuringRead = 0xC0000027;      // 39
inline constexpr RunTimeErrorCode kInsufficientMemory = 0xC0000029;   // 41
inline constexpr RunTimeErrorCode kNoSuchDevice = 0xC000002A;         // 42
inline constexpr RunTimeErrorCode kFileNameError = 0xC000002B;        // 43
inline constexpr RunTimeErrorCode kWriteToReadOnly = 0xC000002F;      // 47
inline constexpr RunTimeErrorCode kConsoleEventAbort = 0x800000C8;    // 200

inline constexpr std::size_t kReportBlockSize = 16384;

inline constexpr std::uint32_t error_number(RunTimeErrorCode code) { return code & 0xFFFFu; }
inline constexpr bool is_severe(RunTimeErrorCode code) { return (code >> 30) == 3; }

// `connection` is the one the report is about; null for reports that name none (41).
[[noreturn]] void report_fatal(RunTimeErrorCode code, FileConnection* connection);
[[noreturn]] void finish_run();

void on_console_event(host::ConsoleEvent event);

// Before run_batch: registers on_console_event with the host, and loads ahead what a stack
// trace needs, so that a report can be made when memory has run out.
void prepare_process_ends();

}  // namespace grainmap

// Fatal run-time reports and the ends of the process.
//
// A run-time error code is 32 bits: bits 31-30 the severity (01 info, 10 error, 11 severe), bits
// 15-0 the error number shown in reports. The process ends with the code as its exit status;
// this host keeps its low 8 bits, which is the error number itself.
//
// Contract:
//  1. report_fatal writes, on standard error, a system-error line when the connection saved a
//     host error, then the message line "kavund: severe (29): file not found, unit 10, file
//     /abs/name", then (for severe codes) a stack trace; runs the exit sequence; ends the
//     process. It never returns.
//  2. finish_run runs the exit sequence and ends the process with status 0.
#pragma once

#include <cstdint>

#include "driver/connection.h"

namespace grainmap {

using RunTimeErrorCode = std::uint32_t;

inline constexpr RunTimeErrorCode kPermissionDenied = 0xC0000009;   // 9
inline constexpr RunTimeErrorCode kEndOfFileDuringRead = 0xC0000018;  // 24
inline constexpr RunTimeErrorCode kCloseError = 0xC000001C;         // 28
inline constexpr RunTimeErrorCode kFileNotFound = 0xC000001D;       // 29
inline constexpr RunTimeErrorCode kOpenFailure = 0xC000001E;        // 30
inline constexpr RunTimeErrorCode kErrorDuringWrite = 0xC0000026;   // 38
inline constexpr RunTimeErrorCode kErrorDuringRead = 0xC0000027;    // 39
inline constexpr RunTimeErrorCode kInsufficientMemory = 0xC0000029;  // 41
inline constexpr RunTimeErrorCode kNoSuchDevice = 0xC000002A;       // 42
inline constexpr RunTimeErrorCode kFileNameError = 0xC000002B;      // 43
inline constexpr RunTimeErrorCode kWriteToReadOnly = 0xC000002F;    // 47
inline constexpr RunTimeErrorCode kConsoleEventAbort = 0x800000C8;  // 200

inline constexpr std::uint32_t error_number(RunTimeErrorCode code) { return code & 0xFFFFu; }

// `connection` is the one the report is about; null for reports that name none (41).
[[noreturn]] void report_fatal(RunTimeErrorCode code, FileConnection* connection);
[[noreturn]] void finish_run();

}  // namespace grainmap

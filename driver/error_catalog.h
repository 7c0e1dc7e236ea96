// Run-time error codes and the catalogue of their messages.
//
// A run-time error code is 32 bits: bits 31-30 the severity (01 info, 10 error, 11 severe),
// bits 15-0 the error number shown in reports, every other bit 0. The process ends with the
// code as its exit status. Each code is made from its severity and number by error_code, and
// the checks below hold the catalogue to that: every code carries its own number, and no two
// rows share a number or a code.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace grainmap {

using RunTimeErrorCode = std::uint32_t;

enum class Severity : std::uint32_t { Info = 1, Error = 2, Severe = 3 };

constexpr RunTimeErrorCode error_code(Severity severity, std::uint16_t number) {
  return static_cast<std::uint32_t>(severity) << 30 | number;
}

constexpr std::uint16_t error_number(RunTimeErrorCode code) {
  return static_cast<std::uint16_t>(code & 0xFFFFu);
}

constexpr Severity severity_of(RunTimeErrorCode code) { return static_cast<Severity>(code >> 30); }

// Connecting a file.
inline constexpr RunTimeErrorCode kPermissionDenied = error_code(Severity::Severe, 9);
inline constexpr RunTimeErrorCode kFileNotFound = error_code(Severity::Severe, 29);
inline constexpr RunTimeErrorCode kOpenFailure = error_code(Severity::Severe, 30);
inline constexpr RunTimeErrorCode kNoSuchDevice = error_code(Severity::Severe, 42);
inline constexpr RunTimeErrorCode kFileNameError = error_code(Severity::Severe, 43);
// Reading and writing on a connection.
inline constexpr RunTimeErrorCode kEndOfFileDuringRead = error_code(Severity::Severe, 24);
inline constexpr RunTimeErrorCode kErrorDuringWrite = error_code(Severity::Severe, 38);
inline constexpr RunTimeErrorCode kErrorDuringRead = error_code(Severity::Severe, 39);
inline constexpr RunTimeErrorCode kWriteToReadOnly = error_code(Severity::Severe, 47);
// Disconnecting.
inline constexpr RunTimeErrorCode kCloseError = error_code(Severity::Severe, 28);
// A console event: an error, not severe, so its report has no stack trace.
inline constexpr RunTimeErrorCode kConsoleEventAbort = error_code(Severity::Error, 200);

// No failure: the code of nothing having gone wrong.
inline constexpr RunTimeErrorCode kNoFailure = 0;

struct CatalogRow {
  RunTimeErrorCode code;
  std::string_view message;  // %d: the connection number; %s: its name, or the event's name
};

inline constexpr std::array<CatalogRow, 12> kMessageCatalog{{
    {kPermissionDenied, "permission to access file denied, unit %d, file %s"},
    {kEndOfFileDuringRead, "end-of-file during read, unit %d, file %s"},
    {kCloseError, "CLOSE error, unit %d, file %s"},
    {kFileNotFound, "file not found, unit %d, file %s"},
    {kOpenFailure, "open failure, unit %d, file %s"},
    {kErrorDuringWrite, "error during write, unit %d, file %s"},
    {kErrorDuringRead, "error during read, unit %d, file %s"},
    // Never reported: nothing on the program's road allocates (names, records and reports are
    // fixed storage; a sample line too long to hold is a bad record, status 22).
    {error_code(Severity::Severe, 41), "insufficient virtual memory"},
    {kNoSuchDevice, "no such device, unit %d, file %s"},
    {kFileNameError, "file name specification error, unit %d, file %s"},
    {kWriteToReadOnly, "write to READONLY file, unit %d, file %s"},
    {kConsoleEventAbort, "program aborting due to %s event"},
}};

// The message of a code of the catalogue; empty for any other.
constexpr std::string_view catalog_message(RunTimeErrorCode code) {
  const auto* row = std::find_if(kMessageCatalog.begin(), kMessageCatalog.end(),
                                 [code](const CatalogRow& entry) { return entry.code == code; });
  return row == kMessageCatalog.end() ? std::string_view() : row->message;
}

namespace detail {

constexpr bool codes_are_well_formed() {
  for (const CatalogRow& row : kMessageCatalog) {
    if ((row.code & 0x3FFF'0000u) != 0 || (row.code >> 30) == 0) return false;
  }
  return true;
}

constexpr bool numbers_and_codes_are_unique() {
  for (std::size_t i = 0; i < kMessageCatalog.size(); ++i) {
    for (std::size_t j = i + 1; j < kMessageCatalog.size(); ++j) {
      if (kMessageCatalog[i].code == kMessageCatalog[j].code ||
          error_number(kMessageCatalog[i].code) == error_number(kMessageCatalog[j].code)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace detail

static_assert(detail::codes_are_well_formed(), "a code holds only its severity and number");
static_assert(detail::numbers_and_codes_are_unique(), "no two rows share a number or a code");
// The codes as exit statuses show them: severity in the top bits, the number in the low ones.
static_assert(kPermissionDenied == 0xC0000009u && kEndOfFileDuringRead == 0xC0000018u &&
                  kCloseError == 0xC000001Cu && kFileNotFound == 0xC000001Du &&
                  kOpenFailure == 0xC000001Eu && kErrorDuringWrite == 0xC0000026u &&
                  kErrorDuringRead == 0xC0000027u && kNoSuchDevice == 0xC000002Au &&
                  kFileNameError == 0xC000002Bu && kWriteToReadOnly == 0xC000002Fu &&
                  kConsoleEventAbort == 0x800000C8u,
              "each code carries its severity and the number its reports show");

}  // namespace grainmap

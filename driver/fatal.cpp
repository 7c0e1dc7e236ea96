#include "driver/fatal.h"

#include <array>
#include <charconv>
#include <string>
#include <string_view>

#include "host/host.h"

namespace grainmap {
namespace {

struct CatalogRow {
  RunTimeErrorCode code;
  std::string_view message;  // %d: the connection number, %s: its name or the event name
};

constexpr std::array<CatalogRow, 12> kMessageCatalog{{
    {kPermissionDenied, "permission to access file denied, unit %d, file %s"},
    {kEndOfFileDuringRead, "end-of-file during read, unit %d, file %s"},
    {kCloseError, "CLOSE error, unit %d, file %s"},
    {kFileNotFound, "file not found, unit %d, file %s"},
    {kOpenFailure, "open failure, unit %d, file %s"},
    {kErrorDuringWrite, "error during write, unit %d, file %s"},
    {kErrorDuringRead, "error during read, unit %d, file %s"},
    {kInsufficientMemory, "insufficient virtual memory"},
    {kNoSuchDevice, "no such device, unit %d, file %s"},
    {kFileNameError, "file name specification error, unit %d, file %s"},
    {kWriteToReadOnly, "write to READONLY file, unit %d, file %s"},
    {kConsoleEventAbort, "program aborting due to %s event"},
}};

std::string_view severity_prefix(RunTimeErrorCode code) {
  switch (code >> 30) {
    case 1: return "kavund: info";
    case 2: return "kavund: error";
    default: return "kavund: severe";
  }
}

std::string_view catalog_message(RunTimeErrorCode code) {
  for (const CatalogRow& row : kMessageCatalog) {
    if (row.code == code) return row.message;
  }
  return {};
}

std::string decimal(long long value) {
  std::array<char, 24> digits;
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
  return std::string(digits.data(), end);
}

std::string message_line(RunTimeErrorCode code, const FileConnection* connection) {
  std::string line(severity_prefix(code));
  line += " (" + decimal(error_number(code)) + "): ";
  const std::string_view message = catalog_message(code);
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '%' && i + 1 < message.size() && connection != nullptr) {
      if (message[i + 1] == 'd') {
        line += decimal(connection->number);
        ++i;
        continue;
      }
      if (message[i + 1] == 's') {
        line += connection->name();
        ++i;
        continue;
      }
    }
    line += message[i];
  }
  return line + "\r\n";
}

}  // namespace

void report_fatal(RunTimeErrorCode code, FileConnection* connection) {
  if (connection != nullptr && connection->last_system_error != 0) {
    host::write_bytes(host::kStandardError,
                      "kavund: " + host::error_text(connection->last_system_error) + "\r\n");
    connection->last_system_error = 0;
  }
  host::write_bytes(host::kStandardError, message_line(code, connection));
  run_exit_sequence();
  host::exit_process(code);
}

void finish_run() {
  run_exit_sequence();
  host::exit_process(0);
}

}  // namespace grainmap

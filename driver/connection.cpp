#include "driver/connection.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "driver/fatal.h"

namespace grainmap {
namespace {

constexpr std::string_view kConsoleInputName = "CONIN$";
constexpr std::string_view kConsoleOutputName = "CONOUT$";

// One slot per connection number in use.
FileConnection g_console_input;
FileConnection g_console_output;
FileConnection g_sample_file;
FileConnection g_report_file;
std::atomic<bool> g_exit_sequence_ran{false};

FileConnection& slot(std::int32_t number) {
  switch (number) {
    case kConsoleInput: return g_console_input;
    case kConsoleOutput: return g_console_output;
    case kSampleFile: return g_sample_file;
    case kReportFile: return g_report_file;
    default: std::abort();  // the program uses no other numbers
  }
}

void set_name(FileConnection& connection, std::string_view name) {
  const std::size_t length = std::min(name.size(), connection.name_text.size());
  std::copy_n(name.data(), length, connection.name_text.data());
  connection.name_length = length;
}

std::string_view trimmed_name(std::string_view name) {
  name = name.substr(0, kMaxNameLength);
  const std::size_t first = name.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  name.remove_prefix(first);
  const std::size_t last = name.find_last_not_of(std::string_view(" \0", 2));
  return name.substr(0, last + 1);
}

std::string absolute_path(std::string_view name) {
  if (name.empty() || name.front() == '/') return std::string(name);
  return host::current_directory() + "/" + std::string(name);
}

RunTimeErrorCode open_failure_code(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return kFileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return kPermissionDenied;
    default: return kOpenFailure;
  }
}

// Console connections come into being on their first use.
FileConnection& console(std::int32_t number) {
  FileConnection& connection = slot(number);
  if (connection.handle == host::kNoHandle) {
    const bool input = number == kConsoleInput;
    connection.number = number;
    connection.handle = input ? host::kStandardInput : host::kStandardOutput;
    set_name(connection, input ? kConsoleInputName : kConsoleOutputName);
    connection.is_disk_file = host::is_disk_file(connection.handle);
    connection.cut_after_next_write = connection.is_disk_file;
  }
  return connection;
}

FileConnection& connected(std::int32_t number) {
  if (number == kConsoleInput || number == kConsoleOutput) return console(number);
  return slot(number);
}

bool is_standard_stream(const FileConnection& connection) {
  return connection.number == kConsoleInput || connection.number == kConsoleOutput;
}

}  // namespace

void connect_file(std::int32_t number, std::string_view name, ConnectStatus status) {
  FileConnection& connection = slot(number);
  const std::string path(trimmed_name(name));
  const std::string absolute = absolute_path(path);
  connection.number = number;
  set_name(connection, absolute.size() < kMaxNameLength ? absolute : path);

  const host::Existence existence =
      status == ConnectStatus::Old ? host::Existence::MustExist : host::Existence::CreateIfMissing;
  host::OpenResult opened = host::open_file(path, host::Access::ReadWrite, existence);
  if (opened.error == EACCES || opened.error == EPERM || opened.error == EROFS) {
    opened = host::open_file(path, host::Access::ReadOnly, existence);
    connection.read_only = opened.error == 0;
  }
  if (opened.error != 0) {
    const RunTimeErrorCode code = open_failure_code(opened.error);
    if (code == kOpenFailure) connection.last_system_error = opened.error;
    report_fatal(code, &connection);
  }
  connection.handle = opened.handle;
  connection.is_disk_file = host::is_disk_file(opened.handle);
  connection.cut_after_next_write = connection.is_disk_file;
}

void disconnect_file(std::int32_t number) {
  FileConnection& connection = slot(number);
  const host::Handle handle = connection.handle;
  connection.handle = host::kNoHandle;
  if (handle == host::kNoHandle || is_standard_stream(connection)) return;
  if (const int error = host::close_handle(handle); error != 0) {
    connection.last_system_error = error;
    report_fatal(kCloseError, &connection);
  }
}

void write_on(std::int32_t number, std::string_view bytes) {
  FileConnection& connection = connected(number);
  if (connection.read_only) report_fatal(kWriteToReadOnly, &connection);
  connection.busy = true;
  const host::IoResult written = host::write_bytes(connection.handle, bytes);
  int error = written.error;
  if (error == 0 && connection.cut_after_next_write) {
    error = host::truncate_at_position(connection.handle);
    connection.cut_after_next_write = false;
  }
  connection.busy = false;
  if (error != 0) {
    connection.last_system_error = error;
    report_fatal(kErrorDuringWrite, &connection);
  }
}

host::IoResult read_from(std::int32_t number, std::span<char> buffer) {
  FileConnection& connection = connected(number);
  connection.busy = true;
  const host::IoResult got = host::read_bytes(connection.handle, buffer);
  connection.busy = false;
  if (got.error != 0) connection.last_system_error = got.error;
  return got;
}

bool reads_standard_input(std::int32_t number) {
  return connected(number).handle == host::kStandardInput;
}

std::size_t read_console_line(std::span<char> head) {
  FileConnection& connection = console(kConsoleInput);
  std::size_t length = 0;  // characters of the line so far
  std::size_t stored = 0;
  char last = '\0';
  bool any_byte = false;
  for (;;) {
    char byte;
    connection.busy = true;
    const host::IoResult got = host::read_bytes(connection.handle, {&byte, 1});
    connection.busy = false;
    if (got.error != 0) {
      connection.last_system_error = got.error;
      report_fatal(kErrorDuringRead, &connection);
    }
    if (got.bytes == 0) {
      if (!any_byte) report_fatal(kEndOfFileDuringRead, &connection);
      break;  // a last line without LF is still the line
    }
    any_byte = true;
    if (byte == '\n') break;
    if (stored < head.size()) head[stored++] = byte;
    last = byte;
    ++length;
  }
  // One CR just before the LF is not part of the line.
  if (length > 0 && last == '\r' && length <= head.size()) --stored;
  if (length == 1 && last == '\x1A') report_fatal(kEndOfFileDuringRead, &connection);
  return stored;
}

void run_exit_sequence() {
  if (g_exit_sequence_ran.exchange(true)) return;
  for (FileConnection* connection : {&g_sample_file, &g_report_file}) {
    if (connection->handle == host::kNoHandle || connection->busy) continue;
    host::close_handle(connection->handle);
    connection->handle = host::kNoHandle;
  }
}

}  // namespace grainmap

#include "driver/connection.h"

#include <limits.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

#include "driver/fatal.h"

namespace grainmap {
namespace {

constexpr std::string_view kConsoleInputName = "CONIN$";
constexpr std::string_view kConsoleOutputName = "CONOUT$";
constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kEndOfFileMark = '\x1A';

// How a failed open ends, by the host's reason. A reason not listed is 30 with the reason shown.
struct OpenFailure {
  int error;
  RunTimeErrorCode code;
  bool retry_read_only;  // access denied or a read-only file system: read access may do
};

constexpr std::array<OpenFailure, 14> kOpenFailures{{
    {ENOENT, kFileNotFound, false},
    {ENOTDIR, kFileNotFound, false},
    {EMFILE, kOpenFailure, false},
    {ENFILE, kOpenFailure, false},
    {EACCES, kPermissionDenied, true},
    {EPERM, kPermissionDenied, true},
    {EROFS, kPermissionDenied, true},
    {EISDIR, kPermissionDenied, false},
    {ENXIO, kNoSuchDevice, false},
    {ENODEV, kNoSuchDevice, false},
    {ENAMETOOLONG, kFileNameError, false},
    {EINVAL, kFileNameError, false},
    {EILSEQ, kFileNameError, false},
    {ELOOP, kFileNameError, false},
}};

// Lock failures that mean the file takes no lock at all (a pipe, some network file systems).
constexpr std::array<int, 3> kLockUnsupported{EINVAL, ENOLCK, EOPNOTSUPP};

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

const OpenFailure* open_failure(int error) {
  const auto row =
      std::find_if(kOpenFailures.begin(), kOpenFailures.end(),
                   [error](const OpenFailure& failure) { return failure.error == error; });
  return row == kOpenFailures.end() ? nullptr : &*row;
}

bool retries_read_only(int error) {
  const OpenFailure* failure = open_failure(error);
  return failure != nullptr && failure->retry_read_only;
}

[[noreturn]] void fail_to_open(FileConnection& connection, int error) {
  const OpenFailure* failure = open_failure(error);
  if (failure != nullptr) report_fatal(failure->code, &connection);
  connection.last_system_error = error;
  report_fatal(kOpenFailure, &connection);
}

// A connection given up after its open succeeded leaves nothing open behind it.
[[noreturn]] void give_up_open(FileConnection& connection, host::Handle handle,
                               RunTimeErrorCode code, int error) {
  host::close_handle(handle);
  connection.last_system_error = error;
  report_fatal(code, &connection);
}

void start_connection(FileConnection& connection, std::int32_t number, const ConnectionName& name) {
  connection.number = number;
  connection.name = name;
  connection.read_only = false;
  connection.is_disk_file = false;
  connection.cut_after_next_write = false;
  connection.last_system_error = 0;
}

ConnectionName reported_name(const ConnectionName& trimmed) {
  std::array<char, PATH_MAX> directory;
  const std::size_t length = host::current_directory(directory);
  return absolute_connection_name({directory.data(), length}, trimmed);
}

// Opens the trimmed name as the connection's rules say; fatal when it cannot.
host::Handle open_connection(FileConnection& connection, std::string_view path,
                             ConnectStatus status) {
  const host::Existence existence =
      status == ConnectStatus::Old ? host::Existence::MustExist : host::Existence::CreateIfMissing;
  connection.read_only =
      status == ConnectStatus::Old && host::kind_of_path(path) == host::FileKind::Fifo;
  host::OpenResult opened = host::open_file(
      path, connection.read_only ? host::Access::ReadOnly : host::Access::ReadWrite, existence);
  if (opened.error != 0 && !connection.read_only && retries_read_only(opened.error)) {
    connection.read_only = true;
    opened = host::open_file(path, host::Access::ReadOnly, existence);
  }
  if (opened.error != 0) fail_to_open(connection, opened.error);
  return opened.handle;
}

void lock_connection(FileConnection& connection, host::Handle handle) {
  const int error = host::lock_file(
      handle, connection.read_only ? host::LockKind::Shared : host::LockKind::Exclusive);
  if (error == 0 || std::find(kLockUnsupported.begin(), kLockUnsupported.end(), error) !=
                        kLockUnsupported.end()) {
    return;
  }
  give_up_open(connection, handle, kOpenFailure, error);
}

// Console connections come into being on their first use.
FileConnection& console(std::int32_t number) {
  FileConnection& connection = slot(number);
  if (connection.handle.load() == host::kNoHandle) {
    const bool input = number == kConsoleInput;
    const host::Handle handle = input ? host::kStandardInput : host::kStandardOutput;
    connection.number = number;
    connection.name = trim_connection_name(input ? kConsoleInputName : kConsoleOutputName);
    connection.is_disk_file = host::kind_of_handle(handle) == host::FileKind::Regular;
    connection.cut_after_next_write = connection.is_disk_file;
    connection.handle.store(handle);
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

// Marks a connection busy for the length of one operation on it.
class BusyMark {
 public:
  explicit BusyMark(FileConnection& connection) : connection_(connection) {
    connection_.busy.store(true);
  }
  // Only the mark must be seen before the operation starts; its end may be seen late, when
  // the exit sequence then skips the connection all the same.
  ~BusyMark() { connection_.busy.store(false, std::memory_order_release); }
  BusyMark(const BusyMark&) = delete;
  BusyMark& operator=(const BusyMark&) = delete;

 private:
  FileConnection& connection_;
};

// The write rules: read-only 47 before anything is written; one host write; the pending cut;
// a record that fails part-way leaves nothing of itself in a disk file.
void write_through(FileConnection& connection, std::string_view bytes) {
  if (connection.read_only) report_fatal(kWriteToReadOnly, &connection);
  int error = 0;
  {
    const BusyMark busy(connection);
    const host::IoResult written = host::write_bytes(connection.handle.load(), bytes);
    error = written.error;
    if (error != 0 && written.bytes != 0 && connection.is_disk_file) {
      // A record cut short (a full disk) is taken back, so that the file holds whole lines
      // only; the run ends with the write's own report, whatever the cut gives.
      host::cut_back(connection.handle.load(), written.bytes);
    }
    if (error == 0 && connection.cut_after_next_write) {
      connection.cut_after_next_write = false;
      error = host::truncate_at_position(connection.handle.load());
    }
  }
  if (error != 0) {
    connection.last_system_error = error;
    report_fatal(kErrorDuringWrite, &connection);
  }
}

// One byte of console input; an interrupted read yields once, then reads again.
host::IoResult read_console_byte(FileConnection& connection, char& byte) {
  const BusyMark busy(connection);
  for (;;) {
    const host::IoResult got = host::read_bytes_once(connection.handle.load(), {&byte, 1});
    if (got.error != EINTR) return got;
    host::yield_processor();
  }
}

// The first characters of a console line, enough to tell a line that is only the end mark.
struct LineStart {
  std::array<char, 2> bytes{};
  std::size_t length = 0;  // characters of the line, before its LF

  void add(char byte) {
    if (length < bytes.size()) bytes[length] = byte;
    ++length;
  }
  bool is_end_mark(bool ended_by_line_feed) const {
    const bool carriage_return = ended_by_line_feed && length == 2 && bytes[1] == kCarriageReturn;
    return (length == 1 || carriage_return) && bytes[0] == kEndOfFileMark;
  }
};

}  // namespace

void connect_file(std::int32_t number, std::string_view name, ConnectStatus status) {
  FileConnection& connection = slot(number);
  const ConnectionName trimmed = trim_connection_name(name);
  start_connection(connection, number, reported_name(trimmed));
  const host::Handle handle = open_connection(connection, trimmed.view(), status);
  const host::FileKind kind = host::kind_of_handle(handle);
  if (kind == host::FileKind::Directory) give_up_open(connection, handle, kPermissionDenied, 0);
  lock_connection(connection, handle);
  connection.is_disk_file = kind == host::FileKind::Regular;
  connection.cut_after_next_write = connection.is_disk_file;
  connection.handle.store(handle);
}

void disconnect_file(std::int32_t number) {
  FileConnection& connection = slot(number);
  if (is_standard_stream(connection)) return;
  int error = 0;
  {
    const BusyMark busy(connection);
    const host::Handle handle = connection.handle.exchange(host::kNoHandle);
    if (handle != host::kNoHandle) error = host::close_handle(handle);
  }
  if (error != 0) {
    connection.last_system_error = error;
    report_fatal(kCloseError, &connection);
  }
}

void write_on(std::int32_t number, std::string_view bytes) {
  write_through(connected(number), bytes);
}

void cut_if_never_written(std::int32_t number) {
  FileConnection& connection = connected(number);
  // Writing nothing still takes the write rules and the pending cut.
  if (connection.cut_after_next_write) write_through(connection, {});
}

host::IoResult read_from(std::int32_t number, std::span<char> buffer) {
  FileConnection& connection = connected(number);
  host::IoResult got;
  {
    const BusyMark busy(connection);
    got = host::read_bytes(connection.handle.load(), buffer);
  }
  if (got.error != 0) connection.last_system_error = got.error;
  return got;
}

bool reads_standard_input(std::int32_t number) {
  return connected(number).handle.load() == host::kStandardInput;
}

std::size_t read_console_line(std::span<char> head) {
  FileConnection& connection = console(kConsoleInput);
  LineStart start;
  std::size_t stored = 0;
  const auto store = [&](char byte) {
    if (stored < head.size()) head[stored++] = byte;
  };
  // A CR is stored only once the next byte shows that it does not end the line.
  bool carriage_return_held = false;
  for (;;) {
    char byte = '\0';
    const host::IoResult got = read_console_byte(connection, byte);
    if (got.error != 0) {
      connection.last_system_error = got.error;
      report_fatal(kErrorDuringRead, &connection);
    }
    if (got.bytes == 0) {
      if (start.length == 0 || start.is_end_mark(false)) {
        report_fatal(kEndOfFileDuringRead, &connection);
      }
      break;  // a last line without LF is still the line
    }
    if (byte == kLineFeed) {
      if (start.is_end_mark(true)) report_fatal(kEndOfFileDuringRead, &connection);
      return stored;
    }
    start.add(byte);
    if (carriage_return_held) store(kCarriageReturn);
    carriage_return_held = byte == kCarriageReturn;
    if (!carriage_return_held) store(byte);
  }
  if (carriage_return_held) store(kCarriageReturn);
  return stored;
}

void run_exit_sequence() {
  if (g_exit_sequence_ran.exchange(true)) return;
  for (FileConnection* connection : {&g_sample_file, &g_report_file}) {
    if (connection->busy.load()) continue;
    const host::Handle handle = connection->handle.exchange(host::kNoHandle);
    if (handle != host::kNoHandle) host::close_handle(handle);
  }
}

}  // namespace grainmap

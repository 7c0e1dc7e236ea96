#include "driver/connection.h"

#include <cstdlib>
#include <optional>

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

// The other file connection: the sample file and the report file are never one file.
FileConnection& other_file(const FileConnection& connection) {
  return &connection == &g_sample_file ? g_report_file : g_sample_file;
}

constexpr ConnectionResult kOk{};

ConnectionResult failed(RunTimeErrorCode code, FileConnection& connection,
                        host::ErrorReason reason = {}) {
  connection.last_system_error = reason;
  return {code, &connection};
}

// The run-time error of a failed open. A reason the connect table does not name is shown.
ConnectionResult failed_open(FileConnection& connection, const host::OpenResult& opened) {
  switch (opened.failure) {
    case host::OpenFailure::NotFound: return failed(kFileNotFound, connection);
    case host::OpenFailure::TooManyOpenFiles: return failed(kOpenFailure, connection);
    case host::OpenFailure::AccessDenied: return failed(kPermissionDenied, connection);
    case host::OpenFailure::NoSuchDevice: return failed(kNoSuchDevice, connection);
    case host::OpenFailure::BadName: return failed(kFileNameError, connection);
    case host::OpenFailure::None:
    case host::OpenFailure::Other: break;
  }
  return failed(kOpenFailure, connection, opened.reason);
}

// A connection given up after its open succeeded leaves nothing open behind it.
ConnectionResult give_up_open(FileConnection& connection, host::Handle handle,
                              RunTimeErrorCode code, host::ErrorReason reason = {}) {
  (void)host::close_file(handle);
  return failed(code, connection, reason);
}

void start_connection(FileConnection& connection, std::int32_t number, const ConnectionName& name) {
  connection.number = number;
  connection.name = name;
  connection.read_only = false;
  connection.is_disk_file = false;
  connection.cut_after_next_write = false;
  connection.last_system_error = {};
}

// Opens the trimmed name as the connection's rules say; sets read_only when only reading was
// allowed. A file that must exist is one to read from: a pipe there is opened for reading only,
// as the file opened shows it to be (host::open_input), so that a name swapped for a pipe
// after any look at it cannot leave the program a writer of its own pipe.
host::OpenResult open_connection(FileConnection& connection, std::string_view path,
                                 ConnectStatus status) {
  const host::Existence existence =
      status == ConnectStatus::Old ? host::Existence::MustExist : host::Existence::CreateIfMissing;
  host::OpenResult opened = status == ConnectStatus::Old
                                ? host::open_input(path, host::Access::ReadWrite)
                                : host::open_file(path, host::Access::ReadWrite, existence);
  if (opened.failure == host::OpenFailure::AccessDenied) {
    opened = host::open_file(path, host::Access::ReadOnly, existence);
  }
  connection.read_only = opened.read_only;
  return opened;
}

bool same_file(host::Handle a, host::Handle b) {
  const std::optional<host::FileIdentity> first = host::identity_of(a);
  return first && first == host::identity_of(b);
}

// Console connections come into being on their first use.
FileConnection& console(std::int32_t number) {
  FileConnection& connection = slot(number);
  if (connection.handle.load() == host::kNoHandle) {
    const bool input = number == kConsoleInput;
    const host::Handle handle = input ? host::standard_input() : host::standard_output();
    connection.number = number;
    connection.name = trim_connection_name(input ? kConsoleInputName : kConsoleOutputName);
    connection.is_disk_file = host::kind_of_handle(handle) == host::FileKind::Disk;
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

// Marks a connection busy for the length of one operation on it. The operation loads the
// connection's handle only after the mark is set, and the exit sequence takes the handle
// before it reads the mark (both sequentially consistent): so either the sequence sees the
// mark, or the operation finds no handle; it never uses one the sequence closes.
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
ConnectionResult write_through(FileConnection& connection, std::string_view bytes) {
  if (connection.read_only) return failed(kWriteToReadOnly, connection);
  host::ErrorReason failure;
  {
    const BusyMark busy(connection);
    const host::Handle handle = connection.handle.load();
    const host::IoResult written = host::write_bytes(handle, bytes);
    failure = written.failure;
    if (failure.failed() && written.bytes != 0 && connection.is_disk_file) {
      // A record cut short (a full disk) is taken back, so that the file holds whole lines
      // only; the run ends with the write's own report, whatever the cut gives.
      (void)host::cut_off_last_written(handle, written.bytes);
    }
    if (!failure.failed() && connection.cut_after_next_write) {
      connection.cut_after_next_write = false;
      failure = host::truncate_at_position(handle);
    }
  }
  if (failure.failed()) return failed(kErrorDuringWrite, connection, failure);
  return kOk;
}

ConnectionRead read_through(FileConnection& connection, std::span<char> buffer,
                            host::IoResult (*read)(host::Handle, std::span<char>)) {
  host::IoResult got;
  {
    const BusyMark busy(connection);
    got = read(connection.handle.load(), buffer);
  }
  if (got.failure.failed()) connection.last_system_error = got.failure;
  return {got, &connection};
}

}  // namespace

ConnectionResult connect_file(std::int32_t number, std::string_view name, ConnectStatus status) {
  FileConnection& connection = slot(number);
  const ConnectionName trimmed = trim_connection_name(name);
  start_connection(connection, number, reported_name(trimmed));
  const host::OpenResult opened = open_connection(connection, trimmed.view(), status);
  if (opened.failure != host::OpenFailure::None) return failed_open(connection, opened);
  const host::FileKind kind = host::kind_of_handle(opened.handle);
  if (kind == host::FileKind::Directory) {
    return give_up_open(connection, opened.handle, kPermissionDenied);
  }
  const host::Handle other = other_file(connection).handle.load();
  if (other != host::kNoHandle && same_file(opened.handle, other)) {
    return give_up_open(connection, opened.handle, kOpenFailure, host::sharing_conflict());
  }
  connection.is_disk_file = kind == host::FileKind::Disk;
  connection.cut_after_next_write = connection.is_disk_file;
  connection.handle.store(opened.handle);
  return kOk;
}

ConnectionResult disconnect_file(std::int32_t number) {
  FileConnection& connection = slot(number);
  if (is_standard_stream(connection)) return kOk;
  host::ErrorReason failure;
  {
    const BusyMark busy(connection);
    const host::Handle handle = connection.handle.exchange(host::kNoHandle);
    if (handle != host::kNoHandle) failure = host::close_file(handle);
  }
  if (failure.failed()) return failed(kCloseError, connection, failure);
  return kOk;
}

ConnectionResult write_on(std::int32_t number, std::string_view bytes) {
  return write_through(connected(number), bytes);
}

ConnectionResult cut_if_never_written(std::int32_t number) {
  FileConnection& connection = connected(number);
  // Writing nothing still takes the write rules and the pending cut.
  if (connection.cut_after_next_write) return write_through(connection, {});
  return kOk;
}

ConnectionRead read_from(std::int32_t number, std::span<char> buffer) {
  return read_through(connected(number), buffer, host::read_bytes);
}

ConnectionRead read_console_bytes(std::span<char> buffer) {
  return read_through(console(kConsoleInput), buffer, host::read_console);
}

bool is_disk_file(std::int32_t number) { return connected(number).is_disk_file; }

bool reads_standard_input(std::int32_t number) {
  return same_file(connected(number).handle.load(), host::standard_input());
}

void run_exit_sequence() {
  if (g_exit_sequence_ran.exchange(true)) return;
  for (FileConnection* connection : {&g_sample_file, &g_report_file}) {
    // The handle first, then the mark (BusyMark). A handle taken from a busy connection may be
    // in use: it is not closed, and not put back either, since the process is ending and
    // nothing is to start on it any more; the end of the process releases it.
    const host::Handle handle = connection->handle.exchange(host::kNoHandle);
    if (handle != host::kNoHandle && !connection->busy.load()) (void)host::close_file(handle);
  }
}

}  // namespace grainmap

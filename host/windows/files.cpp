// Files and standard streams on Windows: CreateFile with sharing modes, ReadFile, WriteFile,
// SetEndOfFile, GetFullPathName.
#include "host/files.h"

#include <algorithm>
#include <array>
#include <limits>

#include "common/table.h"
#include "host/windows/console_events_internal.h"
#include "host/windows/fault_state.h"
#include "host/windows/files_internal.h"

namespace grainmap::host {
namespace windows {
namespace {

// System error codes of a failed CreateFile, by what they mean to the program. Every code not
// listed (a sharing or lock violation among them) is OpenFailure::Other.
constexpr std::array<TableRow<DWORD, OpenFailure>, 16> kOpenFailures{{
    {ERROR_FILE_NOT_FOUND, OpenFailure::NotFound},
    {ERROR_PATH_NOT_FOUND, OpenFailure::NotFound},
    {ERROR_TOO_MANY_OPEN_FILES, OpenFailure::TooManyOpenFiles},
    {ERROR_ACCESS_DENIED, OpenFailure::AccessDenied},
    {ERROR_WRITE_PROTECT, OpenFailure::AccessDenied},
    {ERROR_INVALID_DRIVE, OpenFailure::NoSuchDevice},
    {ERROR_BAD_UNIT, OpenFailure::NoSuchDevice},
    {ERROR_NOT_READY, OpenFailure::NoSuchDevice},  // a drive without its medium
    {ERROR_BAD_NETPATH, OpenFailure::NoSuchDevice},
    {ERROR_DEV_NOT_EXIST, OpenFailure::NoSuchDevice},
    {ERROR_BAD_NET_NAME, OpenFailure::NoSuchDevice},
    {ERROR_DEVICE_NOT_CONNECTED, OpenFailure::NoSuchDevice},
    {ERROR_BAD_DEVICE, OpenFailure::NoSuchDevice},
    {ERROR_INVALID_NAME, OpenFailure::BadName},
    {ERROR_BAD_PATHNAME, OpenFailure::BadName},
    {ERROR_FILENAME_EXCED_RANGE, OpenFailure::BadName},
}};

}  // namespace

OpenFailure open_failure_of(DWORD error) {
  return look_up(kOpenFailures, error).value_or(OpenFailure::Other);
}

}  // namespace windows

namespace {

using windows::host_handle;
using windows::native_handle;
using windows::reason_of;

// The longest name the host takes in any form (the \\?\ form included); shorter limits, such
// as MAX_PATH for the plain form, are the host's own to tell.
constexpr std::size_t kLongestHostName = 32767;

// The most one ReadFile or WriteFile call moves.
constexpr std::size_t kLongestTransfer = std::numeric_limits<DWORD>::max();

// Only a pipe in non-blocking mode takes nothing and calls it a success. Its reader is given
// time to make room, a pause after each such write; a pipe that has taken nothing after this
// many of them in a row (about a second) has a reader that does not read, and the write fails.
constexpr int kEmptyWritesInARow = 100;
constexpr DWORD kPauseAfterEmptyWrite = 10;  // milliseconds
constexpr DWORD kEmptyWritesFailure = ERROR_WRITE_FAULT;

constexpr std::array<DWORD, 3> kStandardStreams{STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                                                STD_ERROR_HANDLE};

// A NUL-terminated copy of a name for the host's calls. A name the host would read differently
// than given (a NUL inside it) or could not take in any form is refused with the host's reason.
class HostName {
 public:
  explicit HostName(std::string_view name) {
    if (name.find('\0') != std::string_view::npos) {
      refusal_ = ERROR_INVALID_NAME;
    } else if (name.size() > kLongestHostName) {
      refusal_ = ERROR_FILENAME_EXCED_RANGE;
    } else {
      *std::copy(name.begin(), name.end(), text_.begin()) = '\0';
    }
  }

  const char* text() const { return text_.data(); }
  DWORD refusal() const { return refusal_; }

 private:
  std::array<char, kLongestHostName + 1> text_;
  DWORD refusal_ = ERROR_SUCCESS;
};

OpenResult failed_open(DWORD error) {
  return {kNoHandle, windows::open_failure_of(error), reason_of(error)};
}

// The sharing rule: others may read the file while it is open, but not write it.
DWORD file_share_mode() {
  return windows::files_shared_without_lock() ? FILE_SHARE_READ | FILE_SHARE_WRITE
                                              : FILE_SHARE_READ;
}

DWORD disposition_of(Existence existence) {
  switch (existence) {
    case Existence::MustExist: return OPEN_EXISTING;
    case Existence::CreateIfMissing: return OPEN_ALWAYS;
    case Existence::MustNotExist: return CREATE_NEW;
  }
  return OPEN_EXISTING;
}

bool is_standard_stream_value(HANDLE handle) {
  return std::any_of(kStandardStreams.begin(), kStandardStreams.end(),
                     [handle](DWORD stream) { return ::GetStdHandle(stream) == handle; });
}

// An open standard stream's handle is never handed out again by the host, but a standard
// stream whose handle was closed keeps its old value, which a new open may receive. Such a
// handle moves to another value; the one it had is held until the move is done, so that the
// move cannot land on it again.
OpenResult clear_of_standard_streams(HANDLE opened, bool read_only) {
  std::array<HANDLE, kStandardStreams.size()> held{};
  std::size_t held_count = 0;
  HANDLE current = opened;
  DWORD error = ERROR_SUCCESS;
  while (current != INVALID_HANDLE_VALUE && held_count < held.size() &&
         is_standard_stream_value(current)) {
    held[held_count++] = current;
    const HANDLE process = ::GetCurrentProcess();
    HANDLE moved = INVALID_HANDLE_VALUE;
    if (::DuplicateHandle(process, current, process, &moved, 0, FALSE, DUPLICATE_SAME_ACCESS) ==
        0) {
      error = ::GetLastError();
      moved = INVALID_HANDLE_VALUE;
    }
    current = moved;
  }
  std::for_each_n(held.begin(), held_count, [](HANDLE handle) { ::CloseHandle(handle); });
  if (current == INVALID_HANDLE_VALUE) return failed_open(error);
  return {host_handle(current), OpenFailure::None, kNoError, read_only};
}

// A handle on a disk whose attributes cannot be read (one opened for writing only) is taken as
// a file: a directory is opened only on purpose, with the attributes at hand.
FileKind kind_of_disk_handle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileInformationByHandle(handle, &information) == 0) return FileKind::Disk;
  return (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory
                                                                        : FileKind::Disk;
}

// The kind of what a symbolic link or other reparse point leads to: opened without any access
// and with every sharing allowed, so that nobody else's use of it is disturbed.
FileKind kind_of_reparse_target(const HostName& name) {
  const HANDLE target =
      ::CreateFileA(name.text(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (target == INVALID_HANDLE_VALUE) return FileKind::Unknown;
  const FileKind kind = kind_of_handle(host_handle(target));
  ::CloseHandle(target);
  return kind;
}

DWORD transfer_size(std::size_t wanted) {
  return static_cast<DWORD>(std::min(wanted, kLongestTransfer));
}

// Reads that end the file: the writing end of a pipe closed, or the end of a file reported as
// an error.
bool ends_the_file(DWORD error) { return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF; }

struct ReadCall {
  IoResult result;
  bool aborted = false;  // the host aborted the read (the interrupt key on a console read)
};

ReadCall read_once(HANDLE handle, std::span<char> buffer) {
  DWORD got = 0;
  ::SetLastError(ERROR_SUCCESS);
  if (::ReadFile(handle, buffer.data(), transfer_size(buffer.size()), &got, nullptr) != 0) {
    // An aborted console read may also come back as a success with nothing read.
    return {{got, kNoError}, got == 0 && ::GetLastError() == ERROR_OPERATION_ABORTED};
  }
  const DWORD error = ::GetLastError();
  if (error == ERROR_OPERATION_ABORTED) return {{got, kNoError}, true};
  if (ends_the_file(error)) return {{0, kNoError}, false};
  return {{got, reason_of(error)}, false};
}

}  // namespace

Handle standard_input() { return host_handle(::GetStdHandle(STD_INPUT_HANDLE)); }
Handle standard_output() { return host_handle(::GetStdHandle(STD_OUTPUT_HANDLE)); }
Handle standard_error() { return host_handle(::GetStdHandle(STD_ERROR_HANDLE)); }

namespace {

// Opens `path` with CreateFile, the name checked by HostName first and the fault seam heard.
OpenResult open_name(std::string_view path, Access access, DWORD share_mode, Existence existence) {
  if (const DWORD forced = windows::open_failure(); forced != ERROR_SUCCESS) {
    return failed_open(forced);
  }
  const HostName name(path);
  if (name.refusal() != ERROR_SUCCESS) return failed_open(name.refusal());
  const DWORD wanted = access == Access::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
  const HANDLE opened = ::CreateFileA(name.text(), wanted, share_mode, nullptr,
                                      disposition_of(existence), FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return failed_open(::GetLastError());
  return clear_of_standard_streams(opened, access == Access::ReadOnly);
}

}  // namespace

OpenResult open_file(std::string_view path, Access access, Existence existence) {
  return open_name(path, access, file_share_mode(), existence);
}

// A pipe's reader sees its end when the other side closes it, whatever access the reader holds:
// every file opens as asked.
OpenResult open_input(std::string_view path, Access access) {
  return open_name(path, access, file_share_mode(), Existence::MustExist);
}

// Sharing writes as well lets the file open beside one held under the sharing rule, whose open
// refused others the writing but already holds it itself.
OpenResult open_for_reading_alongside(std::string_view path) {
  return open_name(path, Access::ReadOnly, FILE_SHARE_READ | FILE_SHARE_WRITE,
                   Existence::MustExist);
}

ErrorReason sharing_conflict() { return reason_of(ERROR_SHARING_VIOLATION); }

ErrorReason name_taken() { return reason_of(ERROR_FILE_EXISTS); }

FileKind kind_of_path(std::string_view path) {
  const HostName name(path);
  if (name.refusal() != ERROR_SUCCESS) return FileKind::Unknown;
  const DWORD attributes = ::GetFileAttributesA(name.text());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileKind::Unknown;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return kind_of_reparse_target(name);
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory : FileKind::Disk;
}

bool is_symbolic_link(std::string_view path) {
  const HostName name(path);
  if (name.refusal() != ERROR_SUCCESS) return false;
  const DWORD attributes = ::GetFileAttributesA(name.text());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

FileKind kind_of_handle(Handle handle) {
  const HANDLE native = native_handle(handle);
  ::SetLastError(ERROR_SUCCESS);
  switch (::GetFileType(native)) {
    case FILE_TYPE_DISK: return kind_of_disk_handle(native);
    case FILE_TYPE_PIPE: return FileKind::Pipe;
    case FILE_TYPE_CHAR: return FileKind::Other;  // a console, a printer, a serial port, NUL
    default: return ::GetLastError() == ERROR_SUCCESS ? FileKind::Other : FileKind::Unknown;
  }
}

// A console answers for its mode; a printer, a serial port or NUL does not.
bool is_terminal(Handle handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(native_handle(handle), &mode) != 0;
}

// Files on a disk only: the host gives pipes and devices no identity, or one they all share.
std::optional<FileIdentity> identity_of(Handle handle) {
  const HANDLE native = native_handle(handle);
  BY_HANDLE_FILE_INFORMATION information{};
  if (::GetFileType(native) != FILE_TYPE_DISK ||
      ::GetFileInformationByHandle(native, &information) == 0) {
    return std::nullopt;
  }
  const std::uint64_t index =
      (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
  return FileIdentity{information.dwVolumeSerialNumber, index};
}

// A read aborted by the host (CancelSynchronousIo, the interrupt key on the console) is
// started again.
IoResult read_bytes(Handle handle, std::span<char> buffer) {
  for (;;) {
    const ReadCall call = read_once(native_handle(handle), buffer);
    if (!call.aborted) return call.result;
  }
}

// A console read that comes back without data, unasked, may be the console going away with
// its window: console_events.cpp then gives the close event a moment to arrive.
IoResult read_console(Handle handle, std::span<char> buffer) {
  const HANDLE native = native_handle(handle);
  DWORD mode = 0;
  const bool console = ::GetConsoleMode(native, &mode) != 0;
  const ReadCall call = read_once(native, buffer);
  if (call.aborted) return {call.result.bytes, kNoError, call.result.bytes == 0};
  if (console && (call.result.bytes == 0 || call.result.failure.failed())) {
    windows::note_console_input_ended();
  }
  return call.result;
}

IoResult write_bytes(Handle handle, std::string_view bytes) {
  const HANDLE native = native_handle(handle);
  IoResult result;
  int empty_writes = 0;
  while (result.bytes < bytes.size()) {
    DWORD written = 0;
    const BOOL wrote = ::WriteFile(native, bytes.data() + result.bytes,
                                   transfer_size(bytes.size() - result.bytes), &written, nullptr);
    result.bytes += written;
    if (wrote == 0) {
      result.failure = reason_of(::GetLastError());
      return result;
    }
    if (written != 0) {
      empty_writes = 0;
    } else if (++empty_writes == kEmptyWritesInARow) {
      result.failure = reason_of(kEmptyWritesFailure);
      return result;
    } else {
      ::Sleep(kPauseAfterEmptyWrite);
    }
  }
  return result;
}

ErrorReason truncate_at_position(Handle handle) {
  return ::SetEndOfFile(native_handle(handle)) != 0 ? kNoError : reason_of(::GetLastError());
}

ErrorReason cut_off_last_written(Handle handle, std::size_t bytes) {
  LARGE_INTEGER back{};
  back.QuadPart = -static_cast<LONGLONG>(bytes);
  if (::SetFilePointerEx(native_handle(handle), back, nullptr, FILE_CURRENT) == 0) {
    return reason_of(::GetLastError());
  }
  return truncate_at_position(handle);
}

ErrorReason close_file(Handle handle) {
  const ErrorReason closed =
      ::CloseHandle(native_handle(handle)) != 0 ? kNoError : reason_of(::GetLastError());
  const ErrorReason forced = windows::close_failure();
  return forced.failed() ? forced : closed;
}

ErrorReason replace_file(std::string_view from, std::string_view to) {
  const HostName old_name(from);
  const HostName new_name(to);
  if (old_name.refusal() != ERROR_SUCCESS) return reason_of(old_name.refusal());
  if (new_name.refusal() != ERROR_SUCCESS) return reason_of(new_name.refusal());
  return ::MoveFileExA(old_name.text(), new_name.text(), MOVEFILE_REPLACE_EXISTING) != 0
             ? kNoError
             : reason_of(::GetLastError());
}

ErrorReason remove_file(std::string_view path) {
  const HostName name(path);
  if (name.refusal() != ERROR_SUCCESS) return reason_of(name.refusal());
  return ::DeleteFileA(name.text()) != 0 ? kNoError : reason_of(::GetLastError());
}

std::size_t absolute_path(std::string_view name, std::span<char> out) {
  const HostName host_name(name);
  if (host_name.refusal() != ERROR_SUCCESS) return 0;
  // Formed in room of its own: a result exactly as long as `out` fits there, its NUL does not.
  std::array<char, kLongestHostName + 1> absolute;
  const DWORD length = ::GetFullPathNameA(host_name.text(), static_cast<DWORD>(absolute.size()),
                                          absolute.data(), nullptr);
  if (length == 0 || length >= absolute.size() || length > out.size()) return 0;
  std::copy_n(absolute.data(), length, out.data());
  return length;
}

}  // namespace grainmap::host

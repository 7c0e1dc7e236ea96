#include "host/files.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/table.h"
#include "host/posix/descriptor.h"
#include "host/posix/fault_state.h"

namespace grainmap::host {
namespace posix {

ErrorReason last_error() { return ErrorReason{errno}; }

int clear_of_standard_streams(int fd) {
  constexpr int kFirstFreeDescriptor = 3;  // above standard input, output and error
  if (fd >= kFirstFreeDescriptor) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeDescriptor);
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

}  // namespace posix

namespace {

using posix::descriptor;
using posix::handle_of;
using posix::last_error;

// This host's reasons for a failed open, onto the program's. A reason not listed is Other.
constexpr std::array<TableRow<int, OpenFailure>, 14> kOpenFailures{{
    {ENOENT, OpenFailure::NotFound},
    {ENOTDIR, OpenFailure::NotFound},  // a file where the path needs a directory
    {EMFILE, OpenFailure::TooManyOpenFiles},
    {ENFILE, OpenFailure::TooManyOpenFiles},
    {EACCES, OpenFailure::AccessDenied},
    {EPERM, OpenFailure::AccessDenied},
    {EROFS, OpenFailure::AccessDenied},   // a read-only file system: the write-protected medium
    {EISDIR, OpenFailure::AccessDenied},  // a directory opened for writing
    {ENXIO, OpenFailure::NoSuchDevice},   // a socket, a device without its driver
    {ENODEV, OpenFailure::NoSuchDevice},
    {ENAMETOOLONG, OpenFailure::BadName},
    {EINVAL, OpenFailure::BadName},
    {EILSEQ, OpenFailure::BadName},
    {ELOOP, OpenFailure::BadName},  // a loop of symbolic links
}};

OpenResult failed_open(int error) {
  return {kNoHandle, look_up(kOpenFailures, error).value_or(OpenFailure::Other),
          ErrorReason{error}};
}

// Lock failures that mean the file takes no lock at all (a pipe, some network file systems).
constexpr std::array<int, 3> kLocksUnsupported{EINVAL, ENOLCK, EOPNOTSUPP};

// The sharing rule on a host without sharing modes: a lock on the open file description, taken
// without waiting. 0, or the reason the file cannot be shared so.
int share_for_reading_only(int fd, Access access) {
  if (posix::files_shared_without_lock()) return 0;
  const int operation = (access == Access::ReadWrite ? LOCK_EX : LOCK_SH) | LOCK_NB;
  while (::flock(fd, operation) != 0) {
    if (errno == EINTR) continue;
    const bool unsupported = std::find(kLocksUnsupported.begin(), kLocksUnsupported.end(), errno) !=
                             kLocksUnsupported.end();
    return unsupported ? 0 : errno;
  }
  return 0;
}

// A NUL-terminated copy of a path for the host's calls; the error is EINVAL for a name with a
// NUL inside (the host would open its head), ENAMETOOLONG for one the host could not take.
struct HostPath {
  std::array<char, PATH_MAX> text{};
  int error = 0;

  explicit HostPath(std::string_view path) {
    if (path.find('\0') != std::string_view::npos) {
      error = EINVAL;
    } else if (path.size() >= text.size()) {
      error = ENAMETOOLONG;
    } else {
      std::memcpy(text.data(), path.data(), path.size());
    }
  }
};

FileKind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Disk;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISFIFO(mode)) return FileKind::Pipe;
  return FileKind::Other;
}

// No thread of this process is ever cancelled, so a write need not be a cancellation point.
// Once the console-event thread exists, libc's write pays for cancellation bookkeeping around
// every call; the plain system call does not: some 40 instructions a record, 4 % of the
// program's own per sample, and about 1 % of a whole run's processor time (bench/README.md).
ssize_t write_system_call(int fd, const char* bytes, std::size_t size) {
  return ::syscall(SYS_write, fd, bytes, size);
}

// Opens a path already checked by HostPath: the descriptor, clear of the standard streams, or
// -1 with errno telling why.
int open_descriptor(const HostPath& path, Access access, Existence existence) {
  int flags = O_CLOEXEC | O_NOCTTY | (access == Access::ReadWrite ? O_RDWR : O_RDONLY);
  if (existence == Existence::CreateIfMissing) flags |= O_CREAT;
  if (existence == Existence::MustNotExist) flags |= O_CREAT | O_EXCL;
  int fd = -1;
  do {
    fd = ::open(path.text.data(), flags, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd >= 0 ? posix::clear_of_standard_streams(fd) : fd;
}

// An open descriptor under the sharing rule, as open_file hands it out.
OpenResult shared(int fd, Access access) {
  if (const int refused = share_for_reading_only(fd, access); refused != 0) {
    ::close(fd);
    return {kNoHandle, OpenFailure::Other, ErrorReason{refused}};
  }
  return {handle_of(fd), OpenFailure::None, kNoError, access == Access::ReadOnly};
}

bool is_fifo(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISFIFO(status.st_mode);
}

// How often open_input looks at a name that keeps leading elsewhere by the time it is opened.
constexpr int kLooksAtAName = 4;

IoResult read_once(Handle handle, std::span<char> buffer) {
  const ssize_t n = ::read(descriptor(handle), buffer.data(), buffer.size());
  if (n >= 0) return {static_cast<std::size_t>(n), kNoError, false};
  return {0, last_error(), false};
}

}  // namespace

Handle standard_input() { return handle_of(STDIN_FILENO); }
Handle standard_output() { return handle_of(STDOUT_FILENO); }
Handle standard_error() { return handle_of(STDERR_FILENO); }

OpenResult open_file(std::string_view path, Access access, Existence existence) {
  if (const int forced = posix::open_failure(); forced != 0) return failed_open(forced);
  const HostPath host_path(path);
  if (host_path.error != 0) return failed_open(host_path.error);
  const int fd = open_descriptor(host_path, access, existence);
  if (fd < 0) return failed_open(errno);
  return shared(fd, access);
}

// A FIFO is opened for reading alone. The name is looked at first, so that a FIFO is not opened
// for writing even for a moment (a writer waiting for a reader would be let through, and could
// find none once that open is closed again). What the open finds must then fit the look: a name
// swapped in between for a FIFO, or a FIFO swapped for a file, is let go and looked at again,
// so that no FIFO is ever kept open for writing.
OpenResult open_input(std::string_view path, Access access) {
  if (const int forced = posix::open_failure(); forced != 0) return failed_open(forced);
  const HostPath host_path(path);
  if (host_path.error != 0) return failed_open(host_path.error);
  for (int look = 0; look < kLooksAtAName; ++look) {
    const bool looks_like_fifo = kind_of_path(path) == FileKind::Pipe;
    posix::after_look(host_path.text.data());
    const Access granted = looks_like_fifo ? Access::ReadOnly : access;
    const int fd = open_descriptor(host_path, granted, Existence::MustExist);
    if (fd < 0) return failed_open(errno);
    if (access == Access::ReadOnly || is_fifo(fd) == looks_like_fifo) return shared(fd, granted);
    ::close(fd);
  }
  return failed_open(EAGAIN);  // the name never held still
}

OpenResult open_for_reading_alongside(std::string_view path) {
  if (const int forced = posix::open_failure(); forced != 0) return failed_open(forced);
  const HostPath host_path(path);
  if (host_path.error != 0) return failed_open(host_path.error);
  const int fd = open_descriptor(host_path, Access::ReadOnly, Existence::MustExist);
  if (fd < 0) return failed_open(errno);
  return {handle_of(fd), OpenFailure::None, kNoError, true};
}

ErrorReason sharing_conflict() { return ErrorReason{EWOULDBLOCK}; }

ErrorReason name_taken() { return ErrorReason{EEXIST}; }

FileKind kind_of_path(std::string_view path) {
  const HostPath host_path(path);
  struct stat status {};
  if (host_path.error != 0 || ::stat(host_path.text.data(), &status) != 0) return FileKind::Unknown;
  return kind_of_mode(status.st_mode);
}

bool is_symbolic_link(std::string_view path) {
  const HostPath host_path(path);
  struct stat status {};
  return host_path.error == 0 && ::lstat(host_path.text.data(), &status) == 0 &&
         S_ISLNK(status.st_mode);
}

FileKind kind_of_handle(Handle handle) {
  struct stat status {};
  if (::fstat(descriptor(handle), &status) != 0) return FileKind::Unknown;
  return kind_of_mode(status.st_mode);
}

bool is_terminal(Handle handle) { return ::isatty(descriptor(handle)) == 1; }

std::optional<FileIdentity> identity_of(Handle handle) {
  struct stat status {};
  if (::fstat(descriptor(handle), &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(status.st_dev),
                      static_cast<std::uint64_t>(status.st_ino)};
}

IoResult read_bytes(Handle handle, std::span<char> buffer) {
  for (;;) {
    const IoResult got = read_once(handle, buffer);
    if (got.failure.number != EINTR) return got;
  }
}

IoResult read_console(Handle handle, std::span<char> buffer) {
  IoResult got = read_once(handle, buffer);
  if (got.failure.number == EINTR) got = {0, kNoError, true};
  return got;
}

IoResult write_bytes(Handle handle, std::string_view bytes) {
  IoResult result;
  while (result.bytes < bytes.size()) {
    const ssize_t n =
        write_system_call(descriptor(handle), bytes.data() + result.bytes, bytes.size() - result.bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.failure = last_error();
      return result;
    }
    result.bytes += static_cast<std::size_t>(n);
  }
  return result;
}

ErrorReason truncate_at_position(Handle handle) {
  const off_t position = ::lseek(descriptor(handle), 0, SEEK_CUR);
  if (position < 0) return last_error();
  while (::ftruncate(descriptor(handle), position) != 0) {
    if (errno != EINTR) return last_error();
  }
  return kNoError;
}

ErrorReason cut_off_last_written(Handle handle, std::size_t bytes) {
  if (::lseek(descriptor(handle), -static_cast<off_t>(bytes), SEEK_CUR) < 0) return last_error();
  return truncate_at_position(handle);
}

ErrorReason close_file(Handle handle) {
  // After EINTR the descriptor is gone all the same on this host; calling again could close
  // a descriptor opened meanwhile.
  if (::close(descriptor(handle)) != 0 && errno != EINTR) return last_error();
  return posix::close_failure();
}

ErrorReason replace_file(std::string_view from, std::string_view to) {
  const HostPath old_name(from);
  const HostPath new_name(to);
  if (old_name.error != 0) return ErrorReason{old_name.error};
  if (new_name.error != 0) return ErrorReason{new_name.error};
  return std::rename(old_name.text.data(), new_name.text.data()) == 0 ? kNoError : last_error();
}

ErrorReason remove_file(std::string_view path) {
  const HostPath host_path(path);
  if (host_path.error != 0) return ErrorReason{host_path.error};
  return ::unlink(host_path.text.data()) == 0 ? kNoError : last_error();
}

}  // namespace grainmap::host

#include "host/host.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

namespace grainmap::host {

OpenResult open_file(const std::string& path, Access access, Existence existence) {
  int flags = O_CLOEXEC | (access == Access::ReadWrite ? O_RDWR : O_RDONLY);
  if (existence == Existence::CreateIfMissing) flags |= O_CREAT;
  for (;;) {
    const int fd = ::open(path.c_str(), flags, 0666);
    if (fd >= 0) return {fd, 0};
    if (errno != EINTR) return {kNoHandle, errno};
  }
}

IoResult write_bytes(Handle handle, std::string_view bytes) {
  IoResult result;
  while (result.bytes < bytes.size()) {
    const ssize_t n = ::write(handle, bytes.data() + result.bytes, bytes.size() - result.bytes);
    if (n < 0) {
      if (errno == EINTR) continue;
      result.error = errno;
      return result;
    }
    result.bytes += static_cast<std::size_t>(n);
  }
  return result;
}

IoResult read_bytes(Handle handle, std::span<char> buffer) {
  for (;;) {
    const ssize_t n = ::read(handle, buffer.data(), buffer.size());
    if (n >= 0) return {static_cast<std::size_t>(n), 0};
    if (errno != EINTR) return {0, errno};
  }
}

int truncate_at_position(Handle handle) {
  const off_t position = ::lseek(handle, 0, SEEK_CUR);
  if (position < 0) return errno;
  while (::ftruncate(handle, position) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int close_handle(Handle handle) { return ::close(handle) == 0 ? 0 : errno; }

bool is_disk_file(Handle handle) {
  struct stat status {};
  return ::fstat(handle, &status) == 0 && S_ISREG(status.st_mode);
}

std::string current_directory() {
  char path[PATH_MAX];
  return ::getcwd(path, sizeof path) != nullptr ? std::string(path) : std::string();
}

std::string error_text(int error) { return std::strerror(error); }

void exit_process(std::uint32_t status) { ::_exit(static_cast<int>(status & 0xFFu)); }

}  // namespace grainmap::host

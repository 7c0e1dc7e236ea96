#include "host/host.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace grainmap::host {
namespace {

constexpr Handle kFirstFreeHandle = 3;  // above standard input, output and error

// A NUL-terminated copy of a path for the host's calls; the error is EINVAL for a name with a
// NUL inside, ENAMETOOLONG for one the host could not take anyway.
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

// A descriptor in the place of a closed standard stream moves above them.
OpenResult clear_of_standard_streams(Handle handle) {
  if (handle >= kFirstFreeHandle) return {handle, 0};
  const Handle moved = ::fcntl(handle, F_DUPFD_CLOEXEC, kFirstFreeHandle);
  const int error = moved < 0 ? errno : 0;
  ::close(handle);
  return {moved < 0 ? kNoHandle : moved, error};
}

// No thread of this process is ever cancelled, so a write need not be a cancellation point.
// Once the console-event thread exists, libc's write pays for cancellation bookkeeping (two
// atomic operations) around every call; the plain system call does not.
ssize_t write_once(Handle handle, const char* bytes, std::size_t size) {
  return ::syscall(SYS_write, handle, bytes, size);
}

FileKind kind_of_mode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Directory;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  return FileKind::Other;
}

IoResult read_once(Handle handle, std::span<char> buffer) {
  const ssize_t n = ::read(handle, buffer.data(), buffer.size());
  if (n >= 0) return {static_cast<std::size_t>(n), 0};
  return {0, errno};
}

// Console events, in the order of ConsoleEvent.
constexpr std::array<int, 3> kEventSignals{SIGINT, SIGQUIT, SIGHUP};

ConsoleEventHandler g_event_handler = nullptr;
Handle g_event_signals = kNoHandle;  // signalfd of kEventSignals
// Set as soon as an event signal is seen and before it is taken off the pending set, so that
// at every moment either the signal is pending or this is set (console_event_arriving).
std::atomic<bool> g_event_arriving{false};
std::atomic<bool> g_event_thread_has_own_table{false};

// The event signals to take. A hang-up ignored by whoever started the process (nohup) stays
// ignored: the user asked for the run to outlive the terminal. The interrupt and break signals
// are always taken, also when a script's background job starts with them ignored.
sigset_t event_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEventSignals) {
    struct sigaction current {};
    const bool ignored_hang_up = signal == SIGHUP && ::sigaction(signal, nullptr, &current) == 0 &&
                                 current.sa_handler == SIG_IGN;
    if (!ignored_hang_up) sigaddset(&set, signal);
  }
  return set;
}

bool is_empty(const sigset_t& set) {
  return std::none_of(kEventSignals.begin(), kEventSignals.end(),
                      [&set](int signal) { return sigismember(&set, signal) == 1; });
}

ConsoleEvent event_of_signal(std::uint32_t signal) {
  for (std::size_t i = 0; i < kEventSignals.size(); ++i) {
    if (static_cast<std::uint32_t>(kEventSignals[i]) == signal) return static_cast<ConsoleEvent>(i);
  }
  return ConsoleEvent::Interrupt;  // the descriptor delivers only kEventSignals
}

void* take_console_events(void*) {
  // A descriptor table of its own: while two threads share one, every read and write of the
  // main thread pays for reference counts and a position lock on its file. This thread needs
  // only standard error and its signal descriptor, which the copy keeps; the connections the
  // main thread opens later are not in the copy, and the end of the process releases them.
  ::unshare(CLONE_FILES);
  g_event_thread_has_own_table.store(true);
  g_event_thread_has_own_table.notify_one();
  for (;;) {
    pollfd ready{g_event_signals, POLLIN, 0};
    if (::poll(&ready, 1, -1) <= 0) continue;
    g_event_arriving.store(true);
    signalfd_siginfo taken;
    if (::read(g_event_signals, &taken, sizeof taken) != static_cast<ssize_t>(sizeof taken)) {
      continue;
    }
    g_event_handler(event_of_signal(taken.ssi_signo));
  }
}

bool start_event_thread() {
  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return false;
  ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  const bool started = ::pthread_create(&thread, &attributes, take_console_events, nullptr) == 0;
  ::pthread_attr_destroy(&attributes);
  // Files opened before the thread has its own table would be shared with it all the same.
  if (started) g_event_thread_has_own_table.wait(false);
  return started;
}

}  // namespace

OpenResult open_file(std::string_view path, Access access, Existence existence) {
  const HostPath host_path(path);
  if (host_path.error != 0) return {kNoHandle, host_path.error};
  int flags = O_CLOEXEC | O_NOCTTY | (access == Access::ReadWrite ? O_RDWR : O_RDONLY);
  if (existence == Existence::CreateIfMissing) flags |= O_CREAT;
  for (;;) {
    const Handle handle = ::open(host_path.text.data(), flags, 0666);
    if (handle >= 0) return clear_of_standard_streams(handle);
    if (errno != EINTR) return {kNoHandle, errno};
  }
}

FileKind kind_of_path(std::string_view path) {
  const HostPath host_path(path);
  struct stat status {};
  if (host_path.error != 0 || ::stat(host_path.text.data(), &status) != 0) return FileKind::Unknown;
  return kind_of_mode(status.st_mode);
}

FileKind kind_of_handle(Handle handle) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return FileKind::Unknown;
  return kind_of_mode(status.st_mode);
}

int lock_file(Handle handle, LockKind kind) {
  const int operation = (kind == LockKind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  while (::flock(handle, operation) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

IoResult write_bytes(Handle handle, std::string_view bytes) {
  IoResult result;
  while (result.bytes < bytes.size()) {
    const ssize_t n = write_once(handle, bytes.data() + result.bytes, bytes.size() - result.bytes);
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
    const IoResult got = read_once(handle, buffer);
    if (got.error != EINTR) return got;
  }
}

IoResult read_bytes_once(Handle handle, std::span<char> buffer) {
  return read_once(handle, buffer);
}

int truncate_at_position(Handle handle) {
  const off_t position = ::lseek(handle, 0, SEEK_CUR);
  if (position < 0) return errno;
  while (::ftruncate(handle, position) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

int cut_back(Handle handle, std::size_t bytes) {
  if (::lseek(handle, -static_cast<off_t>(bytes), SEEK_CUR) < 0) return errno;
  return truncate_at_position(handle);
}

int close_handle(Handle handle) {
  // After EINTR the descriptor is gone all the same on this host; calling again could close
  // a descriptor opened meanwhile.
  return ::close(handle) == 0 || errno == EINTR ? 0 : errno;
}

std::size_t current_directory(std::span<char> path) {
  if (::getcwd(path.data(), path.size()) == nullptr) return 0;
  return std::strlen(path.data());
}

std::string_view error_text(int error) {
  const char* const text = std::strerror(error);
  return text != nullptr ? std::string_view(text) : std::string_view();
}

void yield_processor() { ::sched_yield(); }

[[gnu::noinline]] CallStack walk_call_stack() {
  std::array<void*, kMaxCallFrames + 1> addresses;  // and this routine's own frame
  const int walked = ::backtrace(addresses.data(), static_cast<int>(addresses.size()));
  CallStack stack;
  for (int i = 1; i < walked; ++i) {
    CallFrame& frame = stack.frames[stack.count++];
    frame.address = reinterpret_cast<std::uintptr_t>(addresses[static_cast<std::size_t>(i)]);
    Dl_info object{};
    if (::dladdr(addresses[static_cast<std::size_t>(i)], &object) != 0 &&
        object.dli_fname != nullptr) {
      const std::string_view file = object.dli_fname;
      frame.module = file.substr(file.find_last_of('/') + 1);
    }
  }
  return stack;
}

void prepare_call_stack_walk() {
  // The first walk loads the unwinder, which allocates; do it while memory is at hand.
  std::array<void*, 1> address;
  ::backtrace(address.data(), 1);
}

void listen_for_console_events(ConsoleEventHandler handler) {
  const sigset_t events = event_signal_set();
  if (is_empty(events)) return;
  sigset_t before;
  if (::pthread_sigmask(SIG_BLOCK, &events, &before) != 0) return;
  // An inherited ignore would discard the signal before the event thread could take it.
  for (const int signal : kEventSignals) {
    if (sigismember(&events, signal) == 1) std::signal(signal, SIG_DFL);
  }
  g_event_handler = handler;
  const Handle signals = ::signalfd(-1, &events, SFD_CLOEXEC);
  if (signals >= 0) g_event_signals = clear_of_standard_streams(signals).handle;
  if (g_event_signals != kNoHandle && start_event_thread()) return;
  if (g_event_signals != kNoHandle) ::close(g_event_signals);
  g_event_signals = kNoHandle;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool console_event_arriving() {
  if (g_event_signals == kNoHandle) return false;
  sigset_t pending;
  if (::sigpending(&pending) == 0) {
    for (const int signal : kEventSignals) {
      if (sigismember(&pending, signal) == 1) return true;
    }
  }
  // Read after the pending set: a signal taken off it meanwhile has set the mark first.
  return g_event_arriving.load();
}

void wait_for_process_end() {
  for (;;) ::pause();
}

void exit_process(std::uint32_t status) { ::_exit(static_cast<int>(status & 0xFFu)); }

}  // namespace grainmap::host

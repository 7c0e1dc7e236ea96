#include "host/console_events.h"

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <cstddef>
#include <cstdint>

#include "host/posix/descriptor.h"
#include "host/process.h"

namespace grainmap::host {
namespace {

// The console events of a terminal, in the order of ConsoleEvent: the interrupt key (SIGINT),
// the quit key, this host's break key (SIGQUIT), and the terminal closed (SIGHUP).
constexpr std::array<int, 3> kEventSignals{SIGINT, SIGQUIT, SIGHUP};

// 128 + SIGINT: what a shell reports for a program the interrupt key stopped.
constexpr std::uint32_t kInterruptedExitStatus = 128 + SIGINT;

// How long the end of a run gives a hang-up to arrive once the terminal has gone: the kernel
// sends SIGHUP to the session leader at once, and a shell passes it on to its jobs within a few
// milliseconds. Ample for both, and short beside what a user waits for a closed window.
constexpr int kHangUpAfterTerminalGoneMs = 500;

// The standard streams that a terminal may hold: console input and output.
constexpr std::array<int, 2> kConsoleStreams{STDIN_FILENO, STDOUT_FILENO};

ConsoleEventHandler g_event_handler = nullptr;
sigset_t g_event_set;      // the event signals taken, blocked in every thread
int g_event_signals = -1;  // signalfd of g_event_set
// Which of kConsoleStreams were terminals when the listening began: a terminal that has hung
// up no longer answers as one.
std::array<bool, kConsoleStreams.size()> g_console_was_terminal{};
// Set as soon as the event thread sees an event signal and before it takes it off the pending
// set, so that at every moment either the signal is pending or this is set.
std::atomic<bool> g_event_arriving{false};
std::atomic<bool> g_event_taken{false};  // by the thread that runs the handler
std::atomic<bool> g_waited_for_hang_up{false};
// The event thread's descriptor table, once the thread has settled it.
enum class EventThreadTable : std::uint8_t { Unsettled, OwnCopy, Shared };
std::atomic<EventThreadTable> g_event_thread_table{EventThreadTable::Unsettled};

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

bool any_event_signal_in(const sigset_t& set) {
  return std::any_of(kEventSignals.begin(), kEventSignals.end(), [&set](int signal) {
    return sigismember(&g_event_set, signal) == 1 && sigismember(&set, signal) == 1;
  });
}

ConsoleEvent event_of_signal(int signal) {
  for (std::size_t i = 0; i < kEventSignals.size(); ++i) {
    if (kEventSignals[i] == signal) return static_cast<ConsoleEvent>(i);
  }
  return ConsoleEvent::Interrupt;  // only the signals of g_event_set are ever taken
}

// The first event taken, on whichever thread, runs the handler; a later one finds the process
// ending already.
void run_handler_once(int signal) {
  if (!g_event_taken.exchange(true)) g_event_handler(event_of_signal(signal));
}

// Pending for the calling thread: directed at it, or at the process.
bool event_signal_pending() {
  sigset_t pending;
  return ::sigpending(&pending) == 0 && any_event_signal_in(pending);
}

// A console stream that was a terminal shows a hang-up: its other side was closed, or the
// terminal hung up.
bool console_terminal_gone() {
  for (std::size_t i = 0; i < kConsoleStreams.size(); ++i) {
    pollfd state{kConsoleStreams[i], 0, 0};
    if (g_console_was_terminal[i] && ::poll(&state, 1, 0) == 1 && (state.revents & POLLHUP) != 0) {
      return true;
    }
  }
  return false;
}

// Waits at most `ms` for an event signal to become pending for the calling thread, without
// taking it.
void wait_for_event_signal(int ms) {
  pollfd ready{g_event_signals, POLLIN, 0};
  (void)::poll(&ready, 1, ms);
}

void* take_console_events(void*) {
  // A descriptor table of its own: while two threads share one, every read and write of the
  // main thread pays for reference counts and a position lock on its file, about 8 % of a
  // whole run (bench/README.md). This thread needs only standard error and its signal
  // descriptor, which the copy keeps; the files the main thread opens later are not in the
  // copy, and the end of the process releases them. Where the host refuses the copy (a
  // sandbox that forbids unshare), the table stays shared: the run is that much slower, and
  // an exit sequence run here closes the program's own files, which is safe, since it never
  // closes a handle in use (driver/connection.h, 9).
  g_event_thread_table.store(::unshare(CLONE_FILES) == 0 ? EventThreadTable::OwnCopy
                                                         : EventThreadTable::Shared);
  g_event_thread_table.notify_one();
  for (;;) {
    pollfd ready{g_event_signals, POLLIN, 0};
    if (::poll(&ready, 1, -1) <= 0) continue;
    g_event_arriving.store(true);
    // Blocks when the main thread took the signal meanwhile: that thread runs the handler.
    signalfd_siginfo taken;
    if (::read(g_event_signals, &taken, sizeof taken) != static_cast<ssize_t>(sizeof taken)) {
      continue;
    }
    run_handler_once(static_cast<int>(taken.ssi_signo));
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
  if (started) g_event_thread_table.wait(EventThreadTable::Unsettled);
  return started;
}

}  // namespace

void listen_for_console_events(ConsoleEventHandler handler) {
  g_event_set = event_signal_set();
  if (!any_event_signal_in(g_event_set)) return;
  sigset_t before;
  if (::pthread_sigmask(SIG_BLOCK, &g_event_set, &before) != 0) return;
  // An inherited ignore would discard the signal before the event thread could take it.
  for (const int signal : kEventSignals) {
    if (sigismember(&g_event_set, signal) == 1) std::signal(signal, SIG_DFL);
  }
  for (std::size_t i = 0; i < kConsoleStreams.size(); ++i) {
    g_console_was_terminal[i] = ::isatty(kConsoleStreams[i]) == 1;
  }
  g_event_handler = handler;
  const int signals = ::signalfd(-1, &g_event_set, SFD_CLOEXEC);
  if (signals >= 0) g_event_signals = posix::clear_of_standard_streams(signals);
  if (g_event_signals >= 0 && start_event_thread()) return;
  if (g_event_signals >= 0) ::close(g_event_signals);
  g_event_signals = -1;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool console_event_arriving() {
  if (g_event_signals < 0) return false;
  if (event_signal_pending() || g_event_arriving.load()) return true;
  if (sigismember(&g_event_set, SIGHUP) == 1 && console_terminal_gone() &&
      !g_waited_for_hang_up.exchange(true)) {
    wait_for_event_signal(kHangUpAfterTerminalGoneMs);
  }
  // Read after the pending set: a signal taken off it meanwhile has set the mark first.
  return event_signal_pending() || g_event_arriving.load();
}

void give_way_to_console_event() {
  if (!console_event_arriving()) return;
  // An event signal still pending (one directed at this thread alone never reaches the event
  // thread) is taken here, and its handler ends the process from this thread. One the event
  // thread took is that thread's to end with.
  const timespec no_wait{0, 0};
  const int signal = ::sigtimedwait(&g_event_set, nullptr, &no_wait);
  if (signal > 0) run_handler_once(signal);
  wait_for_process_end();
}

std::uint32_t interrupted_exit_status() { return kInterruptedExitStatus; }

}  // namespace grainmap::host

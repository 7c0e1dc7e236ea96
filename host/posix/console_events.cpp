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

#include "host/posix/descriptor.h"

namespace grainmap::host {
namespace {

// The console events of a terminal, in the order of ConsoleEvent: the interrupt key (SIGINT),
// the quit key, this host's break key (SIGQUIT), and the terminal closed (SIGHUP).
constexpr std::array<int, 3> kEventSignals{SIGINT, SIGQUIT, SIGHUP};

// 128 + SIGINT: what a shell reports for a program the interrupt key stopped.
constexpr std::uint32_t kInterruptedExitStatus = 128 + SIGINT;

ConsoleEventHandler g_event_handler = nullptr;
int g_event_signals = -1;  // signalfd of kEventSignals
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
  // main thread pays for reference counts and a position lock on its file, about 2 % of a
  // whole run (bench/README.md). This thread needs only standard error and its signal
  // descriptor, which the copy keeps; the files the main thread opens later are not in the
  // copy, and the end of the process releases them.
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
  const int signals = ::signalfd(-1, &events, SFD_CLOEXEC);
  if (signals >= 0) g_event_signals = posix::clear_of_standard_streams(signals);
  if (g_event_signals >= 0 && start_event_thread()) return;
  if (g_event_signals >= 0) ::close(g_event_signals);
  g_event_signals = -1;
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

bool console_event_arriving() {
  if (g_event_signals < 0) return false;
  sigset_t pending;
  if (::sigpending(&pending) == 0) {
    for (const int signal : kEventSignals) {
      if (sigismember(&pending, signal) == 1) return true;
    }
  }
  // Read after the pending set: a signal taken off it meanwhile has set the mark first.
  return g_event_arriving.load();
}

std::uint32_t interrupted_exit_status() { return kInterruptedExitStatus; }

}  // namespace grainmap::host

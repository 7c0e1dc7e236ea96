#include "tests/support/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <stdexcept>

namespace grainmap::testing {
namespace {

void make_terminal_plain(int terminal) {
  termios settings{};
  if (::tcgetattr(terminal, &settings) != 0) ::_exit(126);
  settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  if (::tcsetattr(terminal, TCSANOW, &settings) != 0) ::_exit(126);
}

// What is left in a pipe or terminal after the program ended, up to `limit` bytes.
std::string drain(int fd, std::size_t limit) {
  std::string got;
  char chunk[4096];
  for (ssize_t n; got.size() <= limit && (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

}  // namespace

TerminalRun::TerminalRun(const Sandbox& sandbox, std::initializer_list<int> ignored,
                         RunLimits limits)
    : limits_(limits), deadline_(std::chrono::steady_clock::now() + limits.deadline) {
  int errors[2];
  if (::pipe2(errors, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  child_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    make_terminal_plain(STDIN_FILENO);
    ::dup2(errors[1], STDERR_FILENO);
    prepare_child(sandbox, false, 0);
    for (const int signal : ignored) std::signal(signal, SIG_IGN);
    exec_grainmap();
  }
  ::close(errors[1]);
  errors_ = errors[0];
}

TerminalRun::~TerminalRun() {
  if (child_ > 0) {
    ::kill(-child_, SIGKILL);
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  if (terminal_ >= 0) ::close(terminal_);
  if (errors_ >= 0) ::close(errors_);
}

void TerminalRun::stop(const std::string& what) {
  if (!stopped_.stopped && child_ > 0) stop_run(child_, "grainmap", what, stopped_);
}

void TerminalRun::stop_at_deadline() {
  if (std::chrono::steady_clock::now() >= deadline_) {
    stop("did not end within " + duration_text(limits_.deadline));
  }
}

void TerminalRun::read_terminal(int timeout_ms) {
  if (stopped_.stopped) return;
  pollfd ready{terminal_, POLLIN, 0};
  if (::poll(&ready, 1, timeout_ms) <= 0) return;
  char chunk[4096];
  const ssize_t n = ::read(terminal_, chunk, sizeof chunk);
  if (n > 0) shown_.append(chunk, static_cast<std::size_t>(n));
  if (shown_.size() > limits_.output_limit) {
    stop("showed more than " + size_text(limits_.output_limit) + " on the terminal");
  }
}

bool TerminalRun::wait_for_output(std::string_view text) {
  const bool shown = eventually([&] {
    read_terminal(10);
    stop_at_deadline();
    return stopped_.stopped || shown_.ends_with(text);
  });
  return shown && !stopped_.stopped;
}

void TerminalRun::type(std::string_view keys) {
  if (::write(terminal_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("typing on the terminal failed");
  }
}

void TerminalRun::hang_up() {
  ::close(terminal_);
  terminal_ = -1;
}

void TerminalRun::send_signal(int signal) { ::kill(child_, signal); }

RunResult TerminalRun::finish() {
  RunResult result;
  // The terminal is read while waiting, so that the program never blocks on a full one.
  int status = 0;
  for (;;) {
    if (terminal_ >= 0) {
      read_terminal(10);
    } else {
      const timespec pause{0, 10'000'000};
      ::nanosleep(&pause, nullptr);
    }
    const pid_t ended = ::waitpid(child_, &status, stopped_.stopped ? 0 : WNOHANG);
    if (ended == child_ || (ended < 0 && errno != EINTR)) break;
    stop_at_deadline();
  }
  child_ = -1;
  result.stopped = stopped_.stopped;
  if (terminal_ >= 0 && !result.stopped) {
    ::fcntl(terminal_, F_SETFL, O_NONBLOCK);
    shown_ += drain(terminal_, limits_.output_limit);
  }
  result.out = shown_;
  ::fcntl(errors_, F_SETFL, O_NONBLOCK);  // a pipe held open elsewhere must not keep the test
  result.err = drain(errors_, limits_.output_limit);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  check_file_size("grainmap", result);
  return result;
}

}  // namespace grainmap::testing

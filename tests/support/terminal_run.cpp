#include "tests/support/terminal_run.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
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

std::string drain(int fd) {
  std::string got;
  char chunk[4096];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    got.append(chunk, static_cast<std::size_t>(n));
  }
  return got;
}

}  // namespace

TerminalRun::TerminalRun(const Sandbox& sandbox, std::initializer_list<int> ignored) {
  int errors[2];
  if (::pipe2(errors, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  child_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    make_terminal_plain(STDIN_FILENO);
    ::dup2(errors[1], STDERR_FILENO);
    prepare_child(sandbox, false);
    for (const int signal : ignored) std::signal(signal, SIG_IGN);
    exec_grainmap();
  }
  ::close(errors[1]);
  errors_ = errors[0];
}

TerminalRun::~TerminalRun() {
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  if (terminal_ >= 0) ::close(terminal_);
  if (errors_ >= 0) ::close(errors_);
}

void TerminalRun::read_terminal(int timeout_ms) {
  pollfd ready{terminal_, POLLIN, 0};
  if (::poll(&ready, 1, timeout_ms) <= 0) return;
  char chunk[4096];
  const ssize_t n = ::read(terminal_, chunk, sizeof chunk);
  if (n > 0) shown_.append(chunk, static_cast<std::size_t>(n));
}

bool TerminalRun::wait_for_output(std::string_view text) {
  return eventually([&] {
    read_terminal(10);
    return shown_.ends_with(text);
  });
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
  const bool ended = eventually([&] {
    if (terminal_ >= 0) read_terminal(10);
    return ::waitpid(child_, &status, WNOHANG) == child_;
  });
  if (!ended) return result;
  child_ = -1;
  if (terminal_ >= 0) {
    ::fcntl(terminal_, F_SETFL, O_NONBLOCK);
    shown_ += drain(terminal_);
  }
  result.out = shown_;
  result.err = drain(errors_);
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace grainmap::testing

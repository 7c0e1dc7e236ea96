#include "tests/support/terminal_run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <pty.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <iterator>
#include <optional>
#include <stdexcept>

namespace grainmap::testing {
namespace {

// The system-call numbers of the filter below are this architecture's.
#if defined(__x86_64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr std::uint32_t kAuditArch = 0;  // kCanRefuseUnshare is false
#endif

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

// From here on every unshare call of the process fails with EPERM; the rest is allowed.
void refuse_unshare() {
  constexpr std::uint32_t kRefused = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_unshare, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, kRefused),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
  if (!kCanRefuseUnshare || ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
      ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    ::_exit(126);
  }
}

// In the child: grainmap itself, with standard error on `errors`.
[[noreturn]] void exec_program(const Sandbox& sandbox, const ConsoleOptions& options, int errors) {
  ::dup2(errors, STDERR_FILENO);
  prepare_child(sandbox, false, std::nullopt);
  for (const int signal : options.ignored) std::signal(signal, SIG_IGN);
  if (options.unshare_refused) refuse_unshare();
  exec_grainmap();
}

// Ends the calling process as `status` says the program ended.
[[noreturn]] void end_as(int status) {
  if (WIFSIGNALED(status)) {
    sigset_t all;
    sigfillset(&all);
    ::sigprocmask(SIG_UNBLOCK, &all, nullptr);
    std::signal(WTERMSIG(status), SIG_DFL);
    ::kill(::getpid(), WTERMSIG(status));
  }
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 125);
}

// In the child, the session leader of the terminal: runs grainmap as its own child, passes the
// terminal's hang-up on to it `options.hang_up_passed_on_after` after it came, and ends as the
// program ended (also when that was before the hang-up was passed on).
[[noreturn]] void lead_session(const Sandbox& sandbox, const ConsoleOptions& options, int errors) {
  ::dup2(errors, STDERR_FILENO);  // before prepare_child closes every other descriptor
  prepare_child(sandbox, false, std::nullopt);
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGQUIT, SIG_IGN);
  sigset_t taken;
  sigemptyset(&taken);
  sigaddset(&taken, SIGHUP);
  sigaddset(&taken, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &taken, nullptr);
  const pid_t program = ::fork();
  if (program < 0) ::_exit(126);
  if (program == 0) exec_program(sandbox, options, STDERR_FILENO);
  const auto delay = options.hang_up_passed_on_after;
  const timespec pass_on_after{static_cast<time_t>(delay.count() / 1000),
                               static_cast<long>(delay.count() % 1000) * 1'000'000};
  bool hang_up_due = false;
  for (;;) {
    // The hang-up, once come, is held back for its delay, unless the program ends first.
    const int signal = hang_up_due ? ::sigtimedwait(&taken, nullptr, &pass_on_after)
                                   : ::sigwaitinfo(&taken, nullptr);
    if (signal == SIGHUP) hang_up_due = true;
    if (signal < 0 && errno == EAGAIN) {
      ::kill(program, SIGHUP);
      hang_up_due = false;
    }
    int status = 0;
    if (::waitpid(program, &status, WNOHANG) == program) end_as(status);
  }
}

}  // namespace

TerminalRun::TerminalRun(const Sandbox& sandbox, ConsoleOptions options)
    : limits_(options.limits),
      deadline_(std::chrono::steady_clock::now() + options.limits.deadline) {
  int errors[2];
  if (::pipe2(errors, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (options.console == Console::Terminal) {
    start_on_terminal(sandbox, options, errors[1]);
  } else {
    start_on_pipes(sandbox, options, errors[1]);
  }
  ::close(errors[1]);
  errors_ = errors[0];
}

void TerminalRun::start_on_terminal(const Sandbox& sandbox, const ConsoleOptions& options,
                                    int errors) {
  int terminal = -1;
  child_ = ::forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child_ < 0) throw std::runtime_error("forkpty failed");
  if (child_ == 0) {
    make_terminal_plain(STDIN_FILENO);
    if (options.hang_up_passed_on_after.count() != 0) lead_session(sandbox, options, errors);
    exec_program(sandbox, options, errors);
  }
  input_ = terminal;
  output_ = terminal;
}

void TerminalRun::start_on_pipes(const Sandbox& sandbox, const ConsoleOptions& options,
                                 int errors) {
  std::signal(SIGPIPE, SIG_IGN);  // typing to a program that has ended must not end the test
  int in[2], out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  child_ = ::fork();
  if (child_ < 0) throw std::runtime_error("fork failed");
  if (child_ == 0) {
    ::setsid();  // a session and process group of its own, without a terminal
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    exec_program(sandbox, options, errors);
  }
  ::close(in[0]);
  ::close(out[1]);
  input_ = in[1];
  output_ = out[0];
}

TerminalRun::~TerminalRun() {
  if (child_ > 0) {
    ::kill(-child_, SIGKILL);
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  if (output_ != input_ && output_ >= 0) ::close(output_);
  for (const int fd : {input_, errors_}) {
    if (fd >= 0) ::close(fd);
  }
}

void TerminalRun::stop(const std::string& what) {
  if (!stopped_.stopped && child_ > 0) stop_run(child_, "grainmap", what, stopped_);
}

void TerminalRun::stop_at_deadline() {
  if (std::chrono::steady_clock::now() >= deadline_) {
    stop("did not end within " + duration_text(limits_.deadline));
  }
}

void TerminalRun::read_console(int timeout_ms) {
  if (stopped_.stopped) return;
  pollfd ready{output_, POLLIN, 0};
  if (::poll(&ready, 1, timeout_ms) <= 0) return;
  char chunk[4096];
  const ssize_t n = ::read(output_, chunk, sizeof chunk);
  if (n > 0) shown_.append(chunk, static_cast<std::size_t>(n));
  if (n == 0 && output_ != input_) {  // the end of the output pipe: nothing more to wait for
    ::close(output_);
    output_ = -1;
  }
  if (shown_.size() > limits_.output_limit) {
    stop("showed more than " + size_text(limits_.output_limit) + " on the console");
  }
}

bool TerminalRun::wait_for_output(std::string_view text) {
  return wait_until([&] { return shown_.ends_with(text); }, "showing the text waited for");
}

bool TerminalRun::wait_until(const std::function<bool()>& ready, std::string_view what) {
  for (;;) {
    read_console(10);
    stop_at_deadline();
    if (stopped_.stopped) return false;
    if (ready()) return true;
    if (const std::optional<std::string> end = end_of(child_)) {
      read_console(0);  // what it showed just before its end
      if (ready()) return true;
      ADD_FAILURE() << "grainmap ended before " << what << ", with " << *end;
      return false;
    }
  }
}

void TerminalRun::type(std::string_view keys) {
  if (::write(input_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) {
    throw std::runtime_error("typing on the console failed");
  }
}

void TerminalRun::hang_up() {
  ::close(input_);
  if (output_ == input_) output_ = -1;
  input_ = -1;
}

void TerminalRun::send_signal(int signal) { ::kill(child_, signal); }

// A thread's id is the process id for its main thread.
void TerminalRun::send_signal_to_main_thread(int signal) {
  ::syscall(SYS_tgkill, child_, child_, signal);
}

RunResult TerminalRun::finish() {
  RunResult result;
  // The console is read while waiting, so that the program never blocks on a full one.
  int status = 0;
  for (;;) {
    if (output_ >= 0) {
      read_console(10);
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
  if (output_ >= 0 && !result.stopped) {
    ::fcntl(output_, F_SETFL, O_NONBLOCK);
    shown_ += drain(output_, limits_.output_limit);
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

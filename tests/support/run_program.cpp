#include "tests/support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <stdexcept>
#include <utility>

namespace grainmap::testing {
namespace fs = std::filesystem;

Sandbox::Sandbox() {
  // mkdtemp writes the final name over the X's, so it needs this modifiable copy.
  std::string pattern = (fs::temp_directory_path() / "grainmap-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = pattern;
  // Open to the unprivileged user too, for the runs that drop privileges.
  fs::permissions(dir_, fs::perms::all);
}

Sandbox::~Sandbox() {
  std::error_code ignored;
  // Tests may leave entries without write permission; restore it so that removal succeeds.
  for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
    // Changing permissions follows a symbolic link, which could alter a file outside the sandbox.
    if (!entry.is_symlink(ignored))
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(dir_, ignored);
}

void Sandbox::write(std::string_view name, std::string_view content) const {
  std::ofstream file(path(name), std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// A file that cannot be opened reads as empty; exists() tells the two apart.
std::string Sandbox::read(std::string_view name, std::size_t limit) const {
  std::ifstream file(path(name), std::ios::binary);
  std::string content;
  char chunk[65536];
  // The last, partial chunk sets the stream's fail state, so gcount must be asked too or the tail
  // would be lost.
  while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
    content.append(chunk, static_cast<std::size_t>(file.gcount()));
    // Checked chunk by chunk, so a huge file is given up early instead of filling memory.
    if (content.size() > limit) {
      ADD_FAILURE() << name << " holds more than " << size_text(limit) << "; not read";
      return {};
    }
  }
  return content;
}

bool Sandbox::exists(std::string_view name) const {
  std::error_code ignored;
  // symlink_status looks at the link itself, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(path(name), ignored));
}

std::string Sandbox::make_directory_of_length(std::size_t length) const {
  constexpr std::size_t kLongestComponent = 100;
  std::string directory;
  while (directory.size() < length) {
    if (!directory.empty()) directory += '/';
    std::size_t component = std::min(kLongestComponent, length - directory.size());
    // Never a single character left for a slash alone: the name would end in "/", and a name
    // built on it would hold a "//" that no absolute path the program forms has.
    if (length - directory.size() - component == 1) --component;
    directory.append(component, 'd');
  }
  fs::create_directories(path(directory));
  return directory;
}

std::string grainmap_executable() { return GRAINMAP_EXECUTABLE; }

std::string grainmap_plot_executable() { return GRAINMAP_PLOT_EXECUTABLE; }

std::string grainmap_check_executable() { return GRAINMAP_CHECK_EXECUTABLE; }

std::string grainmap_table_executable() { return GRAINMAP_TABLE_EXECUTABLE; }

namespace {

// A copy of a program for the unprivileged user: its descriptor, or why there is none.
struct UnprivilegedCopy {
  int descriptor = -1;
  std::string why_not;
};

UnprivilegedCopy copy_for_the_unprivileged_user(const std::string& program) {
  const fs::path original(program);
  std::string folder = (original.parent_path() / "unprivileged-copy-XXXXXX").string();
  if (::mkdtemp(folder.data()) == nullptr) {
    return {-1, "no copy of " + program + " for the unprivileged user can be made in " +
                    original.parent_path().string() + ": " + std::strerror(errno)};
  }
  const fs::path copy = fs::path(folder) / original.filename();
  std::error_code failed;
  fs::copy_file(original, copy, failed);
  if (!failed) {
    fs::permissions(copy,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    failed);
  }
  const int descriptor = failed ? -1 : ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
  const std::string reason = failed ? failed.message() : std::strerror(errno);
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  if (descriptor < 0) {
    return {-1, "no copy of " + program + " for the unprivileged user can be made in " + folder +
                    ": " + reason};
  }
  return {descriptor, {}};
}

// Made once for each program, kept open for the life of the test process.
const UnprivilegedCopy& unprivileged_copy(const std::string& program) {
  static std::map<std::string, UnprivilegedCopy> copies;
  const auto [at, added] = copies.try_emplace(program);
  if (added) at->second = copy_for_the_unprivileged_user(program);
  return at->second;
}

bool drops_privileges() { return ::geteuid() == 0; }

}  // namespace

std::optional<std::string> why_no_unprivileged_run() {
  if (!drops_privileges()) return std::nullopt;
  for (const std::string& program :
       {grainmap_executable(), grainmap_plot_executable(), grainmap_check_executable(),
        grainmap_table_executable(), std::string(GRAINMAP_WITH_FAULTS_EXECUTABLE)}) {
    const UnprivilegedCopy& copy = unprivileged_copy(program);
    if (copy.descriptor < 0) return copy.why_not;
  }
  return std::nullopt;
}

void prepare_child(const Sandbox& sandbox, bool as_unprivileged,
                   std::optional<unsigned long> file_size_limit, int program) {
  const pid_t test_process = ::getppid();
  // Only the standard streams (and the program to run) pass on, whatever the test runner left
  // open.
  if (program >= 0 && program != kProgramDescriptor &&
      ::dup3(program, kProgramDescriptor, O_CLOEXEC) < 0) {
    ::_exit(126);
  }
  ::close_range(program >= 0 ? kProgramDescriptor + 1 : STDERR_FILENO + 1, ~0u, 0);
  if (::chdir(sandbox.dir().c_str()) != 0) ::_exit(126);
  if (as_unprivileged && drops_privileges()) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 ||
        ::setuid(kUnprivilegedId) != 0) {
      ::_exit(126);
    }
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  // SIGPIPE too: the test runner ignores it for itself, and an ignored signal is inherited.
  for (const int signal : {SIGINT, SIGQUIT, SIGHUP, SIGPIPE}) std::signal(signal, SIG_DFL);
  // A limit of the test's own makes the write fail; the default one ends the program with
  // SIGXFSZ, which check_file_size reports.
  const rlim_t largest = file_size_limit.value_or(kDefaultFileSizeLimit);
  const rlimit limit{largest, largest};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
  if (file_size_limit) std::signal(SIGXFSZ, SIG_IGN);
  // Set last: a change of user clears it. A test process already gone leaves nobody to wait.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != test_process) ::_exit(126);
}

// Looks without reaping: WNOWAIT leaves the child for the later waitpid. With WNOHANG a child
// still running gives success and si_pid 0, which is why info starts zeroed.
std::optional<std::string> end_of(pid_t child) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
      info.si_pid == 0) {
    return std::nullopt;
  }
  if (info.si_code == CLD_EXITED) return "exit status " + std::to_string(info.si_status);
  return "signal " + std::to_string(info.si_status) + " (" + ::strsignal(info.si_status) + ")";
}

// Whole seconds are shown as such: 30000 gives "30 s", 1500 gives "1500 ms".
std::string duration_text(std::chrono::milliseconds duration) {
  if (duration.count() % 1000 == 0) return std::to_string(duration.count() / 1000) + " s";
  return std::to_string(duration.count()) + " ms";
}

// Takes the largest unit that divides evenly: 65536 gives "64 KiB", 100000 gives "100000 bytes".
std::string size_text(std::size_t bytes) {
  if (bytes % (1 << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes % (1 << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}

// Only kills and reports; the caller must still reap the child. The second kill reaches a child
// that leads no group of its own.
void stop_run(pid_t child, std::string_view program, const std::string& what, RunResult& result) {
  ::kill(-child, SIGKILL);  // the process group, for a pipeline
  ::kill(child, SIGKILL);
  result.stopped = true;
  ADD_FAILURE() << program << " " << what << "; killed";
}

void check_file_size(std::string_view program, const RunResult& result) {
  // A run with its own limit ignores this signal, so the message can name the default one.
  if (result.signal == SIGXFSZ) {
    ADD_FAILURE() << program << " wrote a file past the limit of "
                  << size_text(kDefaultFileSizeLimit) << "; stopped there";
  }
}

namespace {

// The path of grainmap, or of its build with host faults armed.
std::string grainmap_program(const char* host_faults) {
  return host_faults == nullptr ? grainmap_executable() : GRAINMAP_WITH_FAULTS_EXECUTABLE;
}

// The program's copy run by its descriptor is gone from the file system: a sanitizer's
// symbolizer, which reads the program by its name, would only say that it cannot, in the
// program's own standard error. Such a run goes without it (suppressions still match by module).
void without_symbolizer() {
  for (const char* name : {"ASAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* const had = std::getenv(name);
    const std::string options = had == nullptr ? "symbolize=0" : std::string(had) + " symbolize=0";
    ::setenv(name, options.c_str(), 1);
  }
}

// `command`'s first word names the program; it runs through kProgramDescriptor when
// `by_descriptor`.
[[noreturn]] void exec_program(const std::vector<std::string>& command, bool by_descriptor) {
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  if (by_descriptor) {
    without_symbolizer();
    ::fexecve(kProgramDescriptor, argv.data(), environ);
  } else {
    ::execv(argv.front(), argv.data());
  }
  ::_exit(127);
}

}  // namespace

void exec_grainmap(const char* host_faults, bool by_descriptor) {
  if (host_faults != nullptr) ::setenv("GRAINMAP_HOST_FAULTS", host_faults, 1);
  exec_program({grainmap_program(host_faults)}, by_descriptor);
}

namespace {

void redirect_standard_output(const Sandbox& sandbox, int out, StandardOutput where) {
  switch (where) {
    // The pipe ends are close-on-exec, but the copy dup2 makes is not, so it reaches the program.
    case StandardOutput::Pipe: ::dup2(out, STDOUT_FILENO); break;
    case StandardOutput::Closed: ::close(STDOUT_FILENO); break;
    case StandardOutput::Full: {
      // Writes to this device fail with ENOSPC, as on a full disk.
      const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0) ::_exit(126);
      break;
    }
    case StandardOutput::ReaderGone: {
      // With both original ends closed, the copy on standard output has no reader. A write then
      // raises SIGPIPE, which prepare_child puts back to its default action.
      int ends[2];
      if (::pipe(ends) != 0 || ::dup2(ends[1], STDOUT_FILENO) < 0) ::_exit(126);
      ::close(ends[0]);
      ::close(ends[1]);
      break;
    }
    case StandardOutput::OldFile: {
      // Neither created nor truncated: the test must have written the file before, and old content
      // stays until it is overwritten.
      const int file = ::open(sandbox.path(kOldOutputFile).c_str(), O_WRONLY | O_CLOEXEC);
      if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0) ::_exit(126);
      break;
    }
  }
}

// `command` empty: grainmap itself. `program`: a descriptor of the program to run, or -1.
[[noreturn]] void exec_child(const Sandbox& sandbox, int in, int out, int err,
                             const RunOptions& options, const std::vector<std::string>& command,
                             int program) {
  if (options.close_stdin) {
    ::close(STDIN_FILENO);
  } else {
    ::dup2(in, STDIN_FILENO);
  }
  redirect_standard_output(sandbox, out, options.standard_output);
  if (options.close_stderr) {
    ::close(STDERR_FILENO);
  } else {
    ::dup2(err, STDERR_FILENO);
  }
  // A group of its own, so that a deadline can kill a whole pipeline.
  ::setpgid(0, 0);
  prepare_child(sandbox, options.as_unprivileged, options.file_size_limit, program);
  if (options.working_directory != nullptr && ::chdir(options.working_directory) != 0) {
    ::_exit(126);
  }
  if (options.open_file_limit != 0) {
    const rlimit limit{options.open_file_limit, options.open_file_limit};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
  }
  if (command.empty()) exec_grainmap(options.host_faults, program >= 0);
  exec_program(command, program >= 0);
}

// For an unprivileged run as root: the descriptor of the program's copy; -1 otherwise.
int program_descriptor(const RunOptions& options, const std::vector<std::string>& command) {
  if (!options.as_unprivileged || !drops_privileges()) return -1;
  const std::string program =
      command.empty() ? grainmap_program(options.host_faults) : command.front();
  const UnprivilegedCopy& copy = unprivileged_copy(program);
  if (copy.descriptor < 0) {
    ADD_FAILURE() << copy.why_not << " (GRAINMAP_SKIP_WITHOUT_UNPRIVILEGED_RUNS skips the test)";
  }
  return copy.descriptor;
}

using Clock = std::chrono::steady_clock;

// The program started with its three standard streams on pipes; the ends the test keeps.
struct Started {
  pid_t child;
  // The write end of the program's standard input; the two below are read ends.
  int in;
  int out;
  int err;
};

// The bounds of one run, counted from its start.
class Watch {
 public:
  Watch(std::string_view program, const RunLimits& limits)
      : program_(program), limits_(limits), deadline_(Clock::now() + limits.deadline) {}
  // For a run already under way, whose deadline was fixed at its start.
  Watch(std::string_view program, const RunLimits& limits, Clock::time_point deadline)
      : program_(program), limits_(limits), deadline_(deadline) {}

  // Milliseconds left for a poll; 0 once the deadline has passed.
  int milliseconds_left() const {
    // Rounded up, so that a fraction of a millisecond does not become a poll of 0 and a busy loop.
    // The clamp matters below zero, where poll would wait forever; the upper bound only makes the
    // caller look again after a second.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - Clock::now());
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(left.count(), 0, 1000));
  }
  bool past_deadline() const { return Clock::now() >= deadline_; }

  void stop_at_deadline(pid_t child, RunResult& result) const {
    stop_run(child, program_, "did not end within " + duration_text(limits_.deadline), result);
  }
  // Both streams share one limit, and reaching it exactly is allowed.
  bool over_output_limit(const RunResult& result) const {
    return result.out.size() + result.err.size() > limits_.output_limit;
  }
  void stop_at_output_limit(pid_t child, RunResult& result) const {
    stop_run(child, program_,
             "wrote more than " + size_text(limits_.output_limit) +
                 " to standard output and standard error",
             result);
  }
  std::string_view program() const { return program_; }

 private:
  std::string program_;
  RunLimits limits_;
  Clock::time_point deadline_;
};

// Feeds `input` and drains both output pipes at once, so that no pipe fills up and blocks,
// until both pipes end or a bound is passed. Closes every descriptor it is given.
void pump(const Watch& watch, pid_t child, int in, std::string_view input, int out, int err,
          RunResult& result) {
  std::size_t fed = 0;
  // Closing at once gives the program its end of file; there would be no write after which to
  // close.
  if (input.empty() && in >= 0) {
    ::close(in);
    in = -1;
  }
  char chunk[65536];
  // Input that the program never reads does not hold the loop. A background process that inherited
  // an output pipe does, until the deadline.
  while (out >= 0 || err >= 0) {
    if (watch.past_deadline()) {
      watch.stop_at_deadline(child, result);
      break;
    }
    pollfd fds[3];
    nfds_t count = 0;
    // Pointing at the variables lets a close below set them to -1, which drops the stream from the
    // next round. A null sink marks the input.
    int* owners[3];
    std::string* sinks[3];
    for (auto [fd, sink] : {std::pair{&out, &result.out}, std::pair{&err, &result.err}}) {
      if (*fd < 0) continue;
      fds[count] = {*fd, POLLIN, 0};
      owners[count] = fd;
      sinks[count++] = sink;
    }
    if (in >= 0) {
      fds[count] = {in, POLLOUT, 0};
      owners[count] = &in;
      sinks[count++] = nullptr;
    }
    if (::poll(fds, count, watch.milliseconds_left()) < 0) {
      // After a failed poll the revents are not usable, so the round starts again. A timeout
      // returns 0 and passes through with none set, back to the deadline check.
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      int& fd = *owners[i];
      if (sinks[i] == nullptr) {
        const ssize_t n = ::write(fd, input.data() + fed, input.size() - fed);
        if (n > 0) fed += static_cast<std::size_t>(n);
        // A failed write means that the program has closed its input, which is no fault of the
        // run: the rest is dropped.
        if (n < 0 || fed == input.size()) {
          ::close(fd);
          fd = -1;
        }
        continue;
      }
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      // An end of file and a read error both end the stream.
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      } else {
        ::close(fd);
        fd = -1;
      }
    }
    if (watch.over_output_limit(result)) {
      watch.stop_at_output_limit(child, result);
      break;
    }
  }
  // Something is left open here when a bound cut the loop short or the program ended without
  // taking its input.
  for (const int fd : {in, out, err}) {
    if (fd >= 0) ::close(fd);
  }
}

Started start_program(const Sandbox& sandbox, const RunOptions& options,
                      const std::vector<std::string>& command = {}) {
  // A closed pipe end must not kill the test runner.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const int program = program_descriptor(options, command);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) exec_child(sandbox, in[0], out[1], err[1], options, command, program);
  ::setpgid(child, child);  // as the child does, whichever comes first
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  return {child, in[1], out[0], err[0]};
}

// Waits for the end of a program whose output has ended; kills it at the deadline. Checks
// often at first (it is most likely ending already), then every 10 ms.
void wait_for_end(const Watch& watch, pid_t child, RunResult& result) {
  int status = 0;
  // The pause doubles from 50 µs to 6.4 ms in eight rounds, then stays at 10 ms.
  for (long pause_ns = 50'000;; pause_ns = std::min(2 * pause_ns, 10'000'000L)) {
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    // There is no such child to wait for, so status and signal keep their initial values.
    if (ended < 0 && errno != EINTR) return;
    if (watch.past_deadline() && !result.stopped) watch.stop_at_deadline(child, result);
    // SIGKILL cannot be caught, so a blocking wait is in order here, and the result gets its
    // signal.
    if (result.stopped) {
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      break;
    }
    const timespec pause{0, pause_ns};
    ::nanosleep(&pause, nullptr);
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  check_file_size(watch.program(), result);
}

RunResult run_to_end(const Sandbox& sandbox, std::string_view input, const RunOptions& options,
                     const std::vector<std::string>& command, std::string_view program) {
  // Made before the start, so that starting counts towards the deadline.
  const Watch watch(program, options.limits);
  const Started started = start_program(sandbox, options, command);
  RunResult result;
  // Draining comes before waiting: a program blocked on a full pipe would never end.
  pump(watch, started.child, started.in, input, started.out, started.err, result);
  wait_for_end(watch, started.child, result);
  return result;
}

}  // namespace

RunResult run_grainmap(const Sandbox& sandbox, std::string_view input, RunOptions options) {
  // The empty command selects grainmap itself in exec_child, the only path on which host_faults
  // counts.
  return run_to_end(sandbox, input, options, {}, "grainmap");
}

RunResult run_grainmap_plot(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                            RunLimits limits) {
  std::vector<std::string> command{grainmap_plot_executable()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_to_end(sandbox, {}, RunOptions{.limits = limits}, command, "grainmap-plot");
}

RunResult run_grainmap_check(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                             RunOptions options) {
  std::vector<std::string> command{grainmap_check_executable()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_to_end(sandbox, {}, options, command, "grainmap-check");
}

RunResult run_program(const Sandbox& sandbox, const std::vector<std::string>& command,
                      RunOptions options) {
  const std::string& path = command.front();
  return run_to_end(sandbox, {}, options, command, path.substr(path.rfind('/') + 1));
}

RunResult run_grainmap_table(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                             RunOptions options) {
  std::vector<std::string> command{grainmap_table_executable()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return run_to_end(sandbox, {}, options, command, "grainmap-table");
}

RunResult run_shell(const Sandbox& sandbox, const std::string& script, RunLimits limits) {
  // The script is a single argument, so the shell alone splits it. Its standard input is empty.
  return run_to_end(sandbox, {}, RunOptions{.limits = limits}, {"/bin/sh", "-c", script},
                    "the shell command [" + script + "]");
}

BackgroundRun::BackgroundRun(const Sandbox& sandbox, std::string_view input, RunOptions options)
    : limits_(options.limits), deadline_(Clock::now() + options.limits.deadline) {
  const Started started = start_program(sandbox, options);
  child_ = started.child;
  out_ = started.out;
  err_ = started.err;
  // The program may never read: what does not fit in the pipe at once is a fault of the test.
  ::fcntl(started.in, F_SETFL, O_NONBLOCK);
  // Written in full before the constructor returns, as nothing feeds the program later. A full
  // pipe gives EAGAIN and so the failure below instead of a hang.
  for (std::size_t fed = 0; fed < input.size();) {
    const ssize_t n = ::write(started.in, input.data() + fed, input.size() - fed);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ADD_FAILURE() << "the input of grainmap does not fit in a pipe";
      break;
    }
    fed += static_cast<std::size_t>(n);
  }
  ::close(started.in);
}

BackgroundRun::~BackgroundRun() {
  // finish() leaves -1 here. The test is vital, because kill takes -1 as every process it may
  // signal.
  if (child_ > 0) {
    ::kill(-child_, SIGKILL);
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
  if (err_ >= 0) ::close(err_);
}

// Reaches the program alone, not its group, and is for use before finish(), while child_ still
// names the process.
void BackgroundRun::send_signal(int signal) { ::kill(child_, signal); }

// Does not drain the output meanwhile, so a program that fills its pipe stalls until finish(). A
// false result has reported the failure but neither killed nor reaped the program.
bool BackgroundRun::wait_until(const std::function<bool()>& ready, std::string_view what) {
  for (long pause_ns = 50'000;; pause_ns = std::min(2 * pause_ns, 10'000'000L)) {
    if (ready()) return true;
    if (const std::optional<std::string> end = end_of(child_)) {
      if (ready()) return true;  // given just before the end
      ADD_FAILURE() << "grainmap ended before " << what << ", with " << *end;
      return false;
    }
    if (Clock::now() >= deadline_) {
      ADD_FAILURE() << "grainmap did not get to " << what << " within "
                    << duration_text(limits_.deadline);
      return false;
    }
    const timespec pause{0, pause_ns};
    ::nanosleep(&pause, nullptr);
  }
}

RunResult BackgroundRun::finish() {
  const Watch watch("grainmap", limits_, deadline_);
  RunResult result;
  // The exchanges hand over the descriptors and the child, so the destructor does not close or
  // kill them a second time, when their numbers may belong to others. The input was closed in the
  // constructor, hence -1.
  pump(watch, child_, -1, {}, std::exchange(out_, -1), std::exchange(err_, -1), result);
  wait_for_end(watch, std::exchange(child_, -1), result);
  return result;
}

}  // namespace grainmap::testing

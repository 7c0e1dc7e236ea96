#include "tests/support/run_program.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <grp.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace grainmap::testing {
namespace fs = std::filesystem;

Sandbox::Sandbox() {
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
    if (!entry.is_symlink(ignored)) fs::permissions(entry.path(), fs::perms::owner_all,
                                                    fs::perm_options::add, ignored);
  }
  fs::remove_all(dir_, ignored);
}

void Sandbox::write(std::string_view name, std::string_view content) const {
  std::ofstream file(path(name), std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
}

std::string Sandbox::read(std::string_view name) const {
  std::ifstream file(path(name), std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

bool Sandbox::exists(std::string_view name) const {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(path(name), ignored));
}

std::string grainmap_executable() { return GRAINMAP_EXECUTABLE; }

std::string grainmap_plot_executable() { return GRAINMAP_PLOT_EXECUTABLE; }

std::string grainmap_check_executable() { return GRAINMAP_CHECK_EXECUTABLE; }

void prepare_child(const Sandbox& sandbox, bool as_unprivileged) {
  // Only the standard streams pass to the program, whatever the test runner left open.
  ::close_range(STDERR_FILENO + 1, ~0u, 0);
  if (::chdir(sandbox.dir().c_str()) != 0) ::_exit(126);
  if (as_unprivileged && ::geteuid() == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kUnprivilegedId) != 0 ||
        ::setuid(kUnprivilegedId) != 0) {
      ::_exit(126);
    }
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int signal : {SIGINT, SIGQUIT, SIGHUP}) std::signal(signal, SIG_DFL);
}

void exec_grainmap() {
  const std::string program = grainmap_executable();
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  ::execv(program.c_str(), argv);
  ::_exit(127);
}

namespace {

[[noreturn]] void exec_program(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& argument : command) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  ::execv(argv.front(), argv.data());
  ::_exit(127);
}

void redirect_standard_output(const Sandbox& sandbox, int out, StandardOutput where) {
  switch (where) {
    case StandardOutput::Pipe:
      ::dup2(out, STDOUT_FILENO);
      break;
    case StandardOutput::Closed:
      ::close(STDOUT_FILENO);
      break;
    case StandardOutput::Full: {
      const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
      if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0) ::_exit(126);
      break;
    }
    case StandardOutput::OldFile: {
      const int file = ::open(sandbox.path(kOldOutputFile).c_str(), O_WRONLY | O_CLOEXEC);
      if (file < 0 || ::dup2(file, STDOUT_FILENO) < 0) ::_exit(126);
      break;
    }
  }
}

// `command` empty: grainmap itself.
[[noreturn]] void exec_child(const Sandbox& sandbox, int in, int out, int err,
                             const RunOptions& options, const std::vector<std::string>& command) {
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
  prepare_child(sandbox, options.as_unprivileged);
  if (options.file_size_limit != 0) {
    const rlimit limit{options.file_size_limit, options.file_size_limit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the program
  }
  if (options.open_file_limit != 0) {
    const rlimit limit{options.open_file_limit, options.open_file_limit};
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
  }
  if (command.empty()) exec_grainmap();
  exec_program(command);
}

// Feeds `input` and drains both output pipes at once, so that no pipe fills up and blocks.
void pump(int in, std::string_view input, int out, int err, RunResult& result) {
  std::size_t fed = 0;
  if (input.empty() && in >= 0) {
    ::close(in);
    in = -1;
  }
  char chunk[65536];
  while (out >= 0 || err >= 0) {
    pollfd fds[3];
    nfds_t count = 0;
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
    if (::poll(fds, count, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (nfds_t i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      int& fd = *owners[i];
      if (sinks[i] == nullptr) {
        const ssize_t n = ::write(fd, input.data() + fed, input.size() - fed);
        if (n > 0) fed += static_cast<std::size_t>(n);
        if (n < 0 || fed == input.size()) {
          ::close(fd);
          fd = -1;
        }
        continue;
      }
      const ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n > 0) {
        sinks[i]->append(chunk, static_cast<std::size_t>(n));
      } else {
        ::close(fd);
        fd = -1;
      }
    }
  }
  if (in >= 0) ::close(in);
}

// The program started with its three standard streams on pipes; the ends the test keeps.
struct Started {
  pid_t child;
  int in;
  int out;
  int err;
};

Started start_program(const Sandbox& sandbox, const RunOptions& options,
                      const std::vector<std::string>& command = {}) {
  // A closed pipe end must not kill the test runner.
  std::signal(SIGPIPE, SIG_IGN);
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
      ::pipe2(err, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) exec_child(sandbox, in[0], out[1], err[1], options, command);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  return {child, in[1], out[0], err[0]};
}

void wait_for_end(pid_t child, RunResult& result) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
}

}  // namespace

RunResult run_grainmap(const Sandbox& sandbox, std::string_view input, RunOptions options) {
  const Started started = start_program(sandbox, options);
  RunResult result;
  pump(started.in, input, started.out, started.err, result);
  wait_for_end(started.child, result);
  return result;
}

RunResult run_grainmap_plot(const Sandbox& sandbox, const std::vector<std::string>& arguments) {
  std::vector<std::string> command{grainmap_plot_executable()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const Started started = start_program(sandbox, RunOptions{}, command);
  RunResult result;
  pump(started.in, {}, started.out, started.err, result);
  wait_for_end(started.child, result);
  return result;
}

RunResult run_grainmap_check(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                             RunOptions options) {
  std::vector<std::string> command{grainmap_check_executable()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const Started started = start_program(sandbox, options, command);
  RunResult result;
  pump(started.in, {}, started.out, started.err, result);
  wait_for_end(started.child, result);
  return result;
}

BackgroundRun::BackgroundRun(const Sandbox& sandbox, std::string_view input, RunOptions options) {
  const Started started = start_program(sandbox, options);
  child_ = started.child;
  out_ = started.out;
  err_ = started.err;
  for (std::size_t fed = 0; fed < input.size();) {
    const ssize_t n = ::write(started.in, input.data() + fed, input.size() - fed);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    fed += static_cast<std::size_t>(n);
  }
  ::close(started.in);
}

BackgroundRun::~BackgroundRun() {
  if (child_ > 0) {
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
  if (err_ >= 0) ::close(err_);
}

void BackgroundRun::send_signal(int signal) { ::kill(child_, signal); }

RunResult BackgroundRun::finish() {
  RunResult result;
  pump(-1, {}, std::exchange(out_, -1), std::exchange(err_, -1), result);
  wait_for_end(std::exchange(child_, -1), result);
  return result;
}

}  // namespace grainmap::testing

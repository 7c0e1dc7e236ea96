// Runs the real grainmap (or grainmap-plot) as a user would: in a fresh temporary directory, with
// the typed answer on standard input, capturing standard output, standard error and the exit
// status.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grainmap::testing {

// A fresh temporary directory, removed with everything in it at the end of the test.
class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path path(std::string_view name) const { return dir_ / name; }
  void write(std::string_view name, std::string_view content) const;
  std::string read(std::string_view name) const;
  bool exists(std::string_view name) const;

 private:
  std::filesystem::path dir_;
};

// Where the program's standard output goes. Full: /dev/full, where every write fails.
// OldFile: kOldOutputFile in the sandbox, opened for writing without emptying it first.
enum class StandardOutput { Pipe, Closed, Full, OldFile };
inline constexpr const char* kOldOutputFile = "console.txt";

struct RunOptions {
  bool close_stdin = false;     // standard input closed instead of a pipe
  bool as_unprivileged = false;  // drop to an unprivileged user first (the tests run as root in CI)
  StandardOutput standard_output = StandardOutput::Pipe;
  bool close_stderr = false;    // standard error closed instead of a pipe
  // When not 0: the largest file the program may write, in bytes; a write beyond it fails.
  unsigned long file_size_limit = 0;
  // When not 0: how many files the program may hold open, its standard streams included.
  unsigned long open_file_limit = 0;
};

struct RunResult {
  std::string out;
  std::string err;
  int exit_status = -1;  // the exit status, or -1 when a signal ended the process
  int signal = 0;
};

RunResult run_grainmap(const Sandbox& sandbox, std::string_view input, RunOptions options = {});

// The program left running while the test acts on its files. The typed answer is fed at once
// (it must fit in a pipe); standard output and standard error are read only by finish(), so
// a program with more to say than a pipe holds waits in its write until then.
class BackgroundRun {
 public:
  BackgroundRun(const Sandbox& sandbox, std::string_view input, RunOptions options = {});
  ~BackgroundRun();  // kills a program still running
  BackgroundRun(const BackgroundRun&) = delete;
  BackgroundRun& operator=(const BackgroundRun&) = delete;

  void send_signal(int signal);

  // Reads both streams to their end and waits for the program to end.
  RunResult finish();

 private:
  pid_t child_ = -1;
  int out_ = -1;
  int err_ = -1;
};

// Runs grainmap-plot with `arguments` (without the program name) and no standard input.
RunResult run_grainmap_plot(const Sandbox& sandbox, const std::vector<std::string>& arguments);

// Runs grainmap-check with `arguments` (without the program name) and no standard input.
RunResult run_grainmap_check(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                             RunOptions options = {});

// In a child about to run the program: only the standard streams stay open, the current
// directory is the sandbox, the user the unprivileged one when asked for (exits 126 when that
// fails), and the console-event signals have their default actions and are not blocked,
// whatever the test runner inherited.
void prepare_child(const Sandbox& sandbox, bool as_unprivileged);

// Runs the program in the calling (child) process; never returns.
[[noreturn]] void exec_grainmap();

// The paths of the built programs.
std::string grainmap_executable();
std::string grainmap_plot_executable();
std::string grainmap_check_executable();

// The uid and gid the unprivileged runs use.
inline constexpr unsigned kUnprivilegedId = 65534;

}  // namespace grainmap::testing

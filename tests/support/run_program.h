// Runs the real grainmap (or grainmap-plot) as a user would: in a fresh temporary directory, with
// the typed answer on standard input, capturing standard output, standard error and the exit
// status.
//
// Every run is bounded, so that a fault fails its test instead of hanging the suite or filling
// the disk: a program still running at its deadline is killed, one that writes more than its
// output limit to standard output and standard error is killed and no more is read, and the
// files it writes are held to a size limit. Each of these fails the test with a message that
// says which bound was hit.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grainmap::testing {

using namespace std::chrono_literals;

// Generous bounds: far beyond what any correct run needs, far below what hurts a CI machine.
inline constexpr std::chrono::milliseconds kDefaultDeadline = 60s;
inline constexpr std::size_t kDefaultOutputLimit = std::size_t{16} << 20;  // bytes
inline constexpr unsigned long kDefaultFileSizeLimit = 64ul << 20;         // bytes
inline constexpr std::size_t kDefaultReadLimit = std::size_t{64} << 20;    // bytes

// The bounds of one run.
struct RunLimits {
  std::chrono::milliseconds deadline = kDefaultDeadline;  // from the start of the run
  std::size_t output_limit = kDefaultOutputLimit;  // standard output and standard error together
};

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
  // A file larger than `limit` is not read: the test fails and the result is empty.
  std::string read(std::string_view name, std::size_t limit = kDefaultReadLimit) const;
  bool exists(std::string_view name) const;
  // Makes a directory whose name relative to the sandbox has `length` characters, of
  // components short enough for any file system, and gives that name.
  std::string make_directory_of_length(std::size_t length) const;

 private:
  std::filesystem::path dir_;
};

// Where the program's standard output goes. Full: /dev/full, where every write fails.
// OldFile: kOldOutputFile in the sandbox, opened for writing without emptying it first.
// ReaderGone: a pipe whose read end was closed before the program started (`| head -1` once
// head has ended).
enum class StandardOutput { Pipe, Closed, Full, OldFile, ReaderGone };
inline constexpr const char* kOldOutputFile = "console.txt";

struct RunOptions {
  bool close_stdin = false;  // standard input closed instead of a pipe
  // Drop to an unprivileged user first (the tests run as root in CI); a test that asks for it
  // begins with GRAINMAP_SKIP_WITHOUT_UNPRIVILEGED_RUNS().
  bool as_unprivileged = false;
  StandardOutput standard_output = StandardOutput::Pipe;
  bool close_stderr = false;  // standard error closed instead of a pipe
  // When given: the largest file the program may write, in bytes (0 too); a write beyond it
  // fails. When not: kDefaultFileSizeLimit, and a write beyond it ends the program and fails
  // the test.
  std::optional<unsigned long> file_size_limit{};
  // When not 0: how many files the program may hold open, its standard streams included.
  unsigned long open_file_limit = 0;
  // When not null: the build of grainmap with these host faults armed
  // (tests/support/grainmap_with_faults.cpp) runs instead of grainmap itself.
  const char* host_faults = nullptr;
  // When not null: the directory the program runs in, relative to the sandbox; it must exist.
  const char* working_directory = nullptr;
  RunLimits limits{};
};

struct RunResult {
  std::string out;
  std::string err;
  int exit_status = -1;  // the exit status, or -1 when a signal ended the process
  int signal = 0;
  bool stopped = false;  // killed for passing a bound (the test has failed already)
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
  pid_t pid() const { return child_; }

  // Polls `ready` until it holds. Gives up, failing the test, when the program ends first
  // ("grainmap ended before <what>, with exit status 134"): a dead program never gives what
  // the test waits for. Gives up at the run's deadline too. A program that ended is left for
  // finish(), which still gives its result.
  bool wait_until(const std::function<bool()>& ready, std::string_view what);

  // Reads both streams to their end and waits for the program to end, within the run's limits.
  RunResult finish();

 private:
  pid_t child_ = -1;
  int out_ = -1;
  int err_ = -1;
  RunLimits limits_;
  std::chrono::steady_clock::time_point deadline_;
};

// Runs grainmap-plot with `arguments` (without the program name) and no standard input.
RunResult run_grainmap_plot(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                            RunLimits limits = {});

// Runs the program `command[0]` (a path) with the arguments after it and no standard input,
// for the companions the suite knows only where they are built (grainmap-map, when GDAL is).
RunResult run_program(const Sandbox& sandbox, const std::vector<std::string>& command,
                      RunOptions options = {});

// Runs `script` with /bin/sh in the sandbox, standard input empty, under the same bounds; the
// deadline kills the whole pipeline.
RunResult run_shell(const Sandbox& sandbox, const std::string& script, RunLimits limits = {});

// Runs grainmap-check with `arguments` (without the program name) and no standard input.
RunResult run_grainmap_check(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                             RunOptions options = {});

// Runs grainmap-table with `arguments` (without the program name) and no standard input.
RunResult run_grainmap_table(const Sandbox& sandbox, const std::vector<std::string>& arguments,
                             RunOptions options = {});

// Runs as the unprivileged user reach the program wherever the build tree lies, under a folder
// that user may not enter too (a clone in root's 0700 home, or under `mktemp -d`): the test
// process, as root, makes a copy of the program that anyone may run, beside the program (on a
// file system that runs programs), opens it and removes it at once; the child runs it through
// that descriptor, so no folder on any path needs to be open to the user. The copy's name is the
// program's, as its stack trace shows it. The working directory, set before the user changes,
// needs no path either: the program opens its files by their names relative to it.
//
// Why no program can run as the unprivileged user here (the copy could not be made: the folder
// and the reason), or nothing when it can; as anyone but root the runs keep the user they have.
std::optional<std::string> why_no_unprivileged_run();

// Skips the test, with the reason, where no program can run as the unprivileged user.
#define GRAINMAP_SKIP_WITHOUT_UNPRIVILEGED_RUNS()             \
  do {                                                        \
    if (const std::optional<std::string> grainmap_why_not =   \
            ::grainmap::testing::why_no_unprivileged_run()) { \
      GTEST_SKIP() << *grainmap_why_not;                      \
    }                                                         \
  } while (false)

// In a child about to run the program: only the standard streams stay open (and `program`, a
// descriptor of the program to run, when it is not -1: moved to kProgramDescriptor, closed by
// the program's start), the current directory is the sandbox, the user the unprivileged one when
// asked for (exits 126 when that fails), the console-event signals and SIGPIPE have their
// default actions and are not blocked, whatever the test runner inherited or set for itself,
// files are held to `file_size_limit` (none given: kDefaultFileSizeLimit, see RunOptions), and
// the program dies with the test process.
void prepare_child(const Sandbox& sandbox, bool as_unprivileged,
                   std::optional<unsigned long> file_size_limit, int program = -1);
inline constexpr int kProgramDescriptor = 3;

// How `child` ended, "exit status 0" or "signal 6 (Aborted)", without reaping it; nothing
// while it runs.
std::optional<std::string> end_of(pid_t child);

// "60 s", "300 ms": a limit as the messages give it.
std::string duration_text(std::chrono::milliseconds duration);
std::string size_text(std::size_t bytes);

// Kills a run that passed one of its bounds, with its process group, and fails the test with
// `program` and `what`: "grainmap did not end within 60 s; killed".
void stop_run(pid_t child, std::string_view program, const std::string& what, RunResult& result);

// Fails the test when the program died of writing past the default file size limit.
void check_file_size(std::string_view program, const RunResult& result);

// Runs the program in the calling (child) process, with host faults armed when `host_faults` is
// not empty, through kProgramDescriptor when `by_descriptor` (see prepare_child); never
// returns.
[[noreturn]] void exec_grainmap(const char* host_faults = nullptr, bool by_descriptor = false);

// The paths of the built programs.
std::string grainmap_executable();
std::string grainmap_plot_executable();
std::string grainmap_check_executable();
std::string grainmap_table_executable();

// The uid and gid the unprivileged runs use.
inline constexpr unsigned kUnprivilegedId = 65534;

}  // namespace grainmap::testing

// Runs the real grainmap at a console, as a user or a script talking to it would: on a fresh
// pseudo-terminal (the terminal is its controlling terminal and its standard input and output),
// or on two pipes, one it reads its answers from and one it writes the dialogue to. Standard
// error goes to a pipe, so that reports can be compared byte for byte.
//
// The terminal does not echo and does not turn LF into CR LF, so what the program writes is
// read back unchanged; the interrupt (^C) and quit (^\) keys send their signals as usual.
// Waits give up and fail the test as soon as the program has ended without giving what they wait
// for, or at the run's deadline; they never measure anything. The run itself is bounded as every
// run is (run_program.h): killed at its deadline, or when the console has shown more than its
// output limit, failing the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_program.h"

namespace grainmap::testing {

enum class Console : std::uint8_t { Terminal, Pipes };

inline constexpr bool kCanRefuseUnshare =
#if defined(__x86_64__) || defined(__aarch64__)
    true;
#else
    false;
#endif

struct ConsoleOptions {
  Console console = Console::Terminal;
  // Signals the program is started with ignored, as nohup starts it.
  std::vector<int> ignored{};
  // When not 0 (a terminal only): the program runs under a session leader of the test's own,
  // which passes the terminal's hang-up on to it this long after the hang-up came, as a shell
  // passes it on to its jobs. The kernel sends the hang-up to a terminal's session leader only,
  // so the program's reads of the terminal fail before its hang-up arrives. The leader ignores
  // the interrupt and quit keys and ends as the program ended; signals the test sends go to it.
  std::chrono::milliseconds hang_up_passed_on_after{0};
  // The program runs with unshare refused (EPERM), as in a sandbox that forbids it; only
  // where kCanRefuseUnshare.
  bool unshare_refused = false;
  RunLimits limits{};
};

class TerminalRun {
 public:
  explicit TerminalRun(const Sandbox& sandbox, ConsoleOptions options = {});
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  // Reads the console until everything it showed ends with `text`; false on giving up.
  bool wait_for_output(std::string_view text);
  // Reads the console until `ready` holds; false, failing the test with `what` ("opening the
  // sample FIFO"), when the program ends first or the deadline passes.
  bool wait_until(const std::function<bool()>& ready, std::string_view what);
  void type(std::string_view keys);
  // A terminal: closes it, as closing its window does. Pipes: ends the program's input.
  void hang_up();
  void send_signal(int signal);
  // The signal goes to the program's main thread alone (tgkill), not to the process.
  void send_signal_to_main_thread(int signal);

  // The program, or the session leader it runs under.
  pid_t pid() const { return child_; }

  // Waits for the program to end, until its deadline; `out` holds what the console showed.
  RunResult finish();

 private:
  void start_on_terminal(const Sandbox& sandbox, const ConsoleOptions& options, int errors);
  void start_on_pipes(const Sandbox& sandbox, const ConsoleOptions& options, int errors);
  void read_console(int timeout_ms);
  void stop(const std::string& what);
  void stop_at_deadline();

  pid_t child_ = -1;  // grainmap, or the session leader it runs under
  int input_ = -1;    // what the program reads: the terminal's master side, or a pipe
  int output_ = -1;   // what the program shows: the same master side, or a pipe
  int errors_ = -1;   // the read end of the standard-error pipe
  std::string shown_;
  RunLimits limits_;
  std::chrono::steady_clock::time_point deadline_;
  RunResult stopped_;  // `stopped` once a bound was passed
};

}  // namespace grainmap::testing

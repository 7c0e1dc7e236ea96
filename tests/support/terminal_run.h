// Runs the real grainmap on a fresh pseudo-terminal, as a user at a console would: the
// terminal is its controlling terminal and its standard input and output; standard error goes
// to a pipe, so that reports can be compared byte for byte.
//
// The terminal does not echo and does not turn LF into CR LF, so what the program writes is
// read back unchanged; the interrupt (^C) and quit (^\) keys send their signals as usual.
// Waits give up after kPatience and fail the test; they never measure anything. The run itself
// is bounded as every run is (run_program.h): killed at its deadline, or when the terminal has
// shown more than its output limit, failing the test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <initializer_list>
#include <string>
#include <string_view>

#include "tests/support/run_program.h"

namespace grainmap::testing {

inline constexpr std::chrono::seconds kPatience{30};

class TerminalRun {
 public:
  // `ignored`: signals the program is started with ignored, as nohup starts it.
  explicit TerminalRun(const Sandbox& sandbox, std::initializer_list<int> ignored = {},
                       RunLimits limits = {});
  ~TerminalRun();
  TerminalRun(const TerminalRun&) = delete;
  TerminalRun& operator=(const TerminalRun&) = delete;

  // Reads the terminal until everything it showed ends with `text`; false on giving up.
  bool wait_for_output(std::string_view text);
  void type(std::string_view keys);
  void hang_up();  // closes the terminal, as closing its window does
  void send_signal(int signal);

  // Waits for the program to end, until its deadline; `out` holds what the terminal showed.
  RunResult finish();

 private:
  void read_terminal(int timeout_ms);
  void stop(const std::string& what);
  void stop_at_deadline();

  pid_t child_ = -1;
  int terminal_ = -1;  // the master side
  int errors_ = -1;    // the read end of the standard-error pipe
  std::string shown_;
  RunLimits limits_;
  std::chrono::steady_clock::time_point deadline_;
  RunResult stopped_;  // `stopped` once a bound was passed
};

// Polls `done` until it holds or kPatience has passed; returns its last answer.
bool eventually(const auto& done) {
  const auto give_up = std::chrono::steady_clock::now() + kPatience;
  while (!done()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    const timespec pause{0, 10'000'000};
    ::nanosleep(&pause, nullptr);
  }
  return true;
}

}  // namespace grainmap::testing

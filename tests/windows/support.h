// What the Windows build's tests share: a scratch directory, and child processes run with a
// deadline and a limit on their output.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace grainmap::testing {

// A fresh directory, removed with everything in it at the end of the test.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The host's name of an entry in the directory.
  std::string path(std::string_view name) const;
  void write(std::string_view name, std::string_view content) const;
  std::string read(std::string_view name) const;

 private:
  std::filesystem::path dir_;
};

// The directory that holds the running test program, where the programs it starts are built too.
std::string program_directory();

// The file name of the running test program, without its directory.
std::string program_file_name();

// True when the host is wine rather than Windows itself.
bool runs_under_wine();

struct ChildOptions {
  // Written to the child's standard input, a pipe; the pipe stays open until the child ends
  // when keep_input_open is set, else it is closed after the input.
  std::string input;
  bool keep_input_open = false;
  // Standard output, a pipe, is read only once the child has ended (it then holds at most what
  // fits in the pipe); else it is read all along.
  bool read_output_after_end = false;
  // Started as a new process group, which the host starts with the interrupt key ignored.
  bool new_process_group = false;
  std::chrono::milliseconds deadline{30000};
  std::size_t output_limit = 1 << 20;
};

struct ChildRun {
  std::uint32_t exit_code = 0;
  std::string output;      // standard output
  bool timed_out = false;  // ended by the test at its deadline
  bool too_much = false;   // ended by the test for writing more than the limit
};

// Runs `command_line` (a program of program_directory() and its arguments) and waits for its
// end; its standard error is the test's own.
ChildRun run_child(const std::string& command_line, const ChildOptions& options = {});

// The host's text for an error code, from FormatMessage in the same host, without its line end.
std::string host_message(std::uint32_t error);

}  // namespace grainmap::testing

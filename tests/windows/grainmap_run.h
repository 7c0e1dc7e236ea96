// Runs the real grainmap.exe as a user would: in a scratch directory of the test, with the typed
// answer on standard input, capturing standard output, standard error and the full 32-bit exit
// status.
//
// Every run is bounded, so that a fault fails its test instead of hanging the suite or filling
// the disk: a program still running at its deadline is ended, and so is one that writes more
// than its output limit to its pipes or to a file of the scratch directory that it writes
// (standard output as a file, grainmap.out). Each of these fails the test with a message that
// says which bound was hit.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "host/windows/windows_api.h"
#include "tests/windows/support.h"

namespace grainmap::testing {

using namespace std::chrono_literals;

// Where a standard stream of the program leads.
//  Pipe: a pipe of the test's (standard input: the typed answer, then its end).
//  File: kConsoleFile in the scratch directory, opened with CreateFile, not emptied first (a
//        handle as a console's redirection gives it, on which the file can be cut).
//  Missing: no handle at all, as for a process started without that stream.
// Standard input is a Pipe or Missing.
enum class Stream : std::uint8_t { Pipe, File, Missing };

inline constexpr std::string_view kConsoleFile = "console.txt";

// The prompt, the last text before the program reads the file name.
inline constexpr std::string_view kPrompt = "Enter input filename up to 12 characters: ";

struct GrainmapOptions {
  Stream standard_input = Stream::Pipe;
  Stream standard_output = Stream::Pipe;
  // The file of Stream::File: a name in the scratch directory, or an absolute name.
  std::string_view output_file = kConsoleFile;
  // The input pipe stays open after the typed answer, until the end of the run.
  bool keep_input_open = false;
  // A console control code (CTRL_C_EVENT, CTRL_BREAK_EVENT, CTRL_CLOSE_EVENT) delivered as the
  // console delivers it, once the prompt is on standard output (a pipe).
  std::optional<DWORD> event_at_prompt{};
  // The program beside the tests, and what follows its name on its command line.
  std::string_view program = "grainmap.exe";
  std::string_view arguments = "";
  std::chrono::milliseconds deadline = 60s;
  std::size_t output_limit = std::size_t{16} << 20;  // bytes, pipes together and each file
};

struct GrainmapRun {
  std::uint32_t exit_code = 0;
  std::string out;  // standard output, when it is a pipe
  std::string err;
  bool stopped = false;  // ended for passing a bound (the test has failed already)
};

GrainmapRun run_grainmap(const ScratchDirectory& scratch, std::string_view input,
                         const GrainmapOptions& options = {});

// The host's absolute name of the scratch directory, without a separator at its end: the
// directory part of every name a report shows for a file there.
std::string absolute_name(const ScratchDirectory& scratch);

// A file of the shared runs (tests/fixtures), which the build copies beside the tests, e.g.
// "normal_run/samples.txt".
std::string fixture(std::string_view name);

// What the console does for one of its events: a new thread in the process, at kernelbase's
// console routine, with the control code as its argument. False when it could not be started.
bool deliver_console_event(HANDLE process, DWORD control);

}  // namespace grainmap::testing

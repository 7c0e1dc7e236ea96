/*
 * Starts child programs for the Windows tests and collects what they write and how they end, and
 * gives the tests scratch directories and facts about their own process. A run gets one pipe for
 * its input and one for its output; the input is fed first, then a thread gathers the output while
 * the caller waits for the end or the deadline. The exit code is taken only after that thread has
 * been joined.
 */
#include "tests/windows/support.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "host/windows/windows_api.h"

namespace grainmap::testing {
namespace fs = std::filesystem;

namespace {

// Together with the process id it keeps directories of one process apart: process 4120 gets
// grainmap-test-4120-0, then grainmap-test-4120-1.
std::atomic<unsigned> g_scratch_count{0};

// A pipe whose one end the child inherits.
struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// CreatePipe makes both ends inheritable here, so the end the tests keep is excluded afterwards. A
// child that inherited the write end of its own input would hold it open and never see that input
// end.
Pipe make_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Pipe pipe;
  if (::CreatePipe(&pipe.read, &pipe.write, &inheritable, 0) == 0) {
    throw std::runtime_error("CreatePipe failed");
  }
  ::SetHandleInformation(child_reads ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

// Nulling the handle makes a second call harmless; run_child relies on this for the input's write
// end.
void close(HANDLE& handle) {
  if (handle != nullptr) ::CloseHandle(handle);
  handle = nullptr;
}

}  // namespace

ScratchDirectory::ScratchDirectory() {
  dir_ = fs::temp_directory_path() / ("grainmap-test-" + std::to_string(::GetCurrentProcessId()) +
                                      "-" + std::to_string(g_scratch_count++));
  // Process ids are reused, so a directory of the same name may be left from an earlier run.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Tests may leave read-only files behind, which the host would not remove.
  for (const auto& entry : fs::recursive_directory_iterator(dir_, ignored)) {
    ::SetFileAttributesA(entry.path().string().c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  // This overload puts a failure into the error code, which is dropped, instead of throwing from
  // the destructor.
  fs::remove_all(dir_, ignored);
}

std::string ScratchDirectory::path(std::string_view name) const { return (dir_ / name).string(); }

void ScratchDirectory::write(std::string_view name, std::string_view content) const {
  // Text mode would write "\r\n" as "\r\r\n".
  std::ofstream file(dir_ / name, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Bytes come back unconverted; a file that cannot be opened gives an empty string.
std::string ScratchDirectory::read(std::string_view name) const {
  std::ifstream file(dir_ / name, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::string program_directory() {
  std::array<char, MAX_PATH> name{};
  const DWORD length = ::GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
  const std::string path(name.data(), length);
  return path.substr(0, path.find_last_of("\\/"));
}

std::string program_file_name() {
  std::array<char, MAX_PATH> name{};
  const DWORD length = ::GetModuleFileNameA(nullptr, name.data(), static_cast<DWORD>(name.size()));
  const std::string path(name.data(), length);
  return path.substr(path.find_last_of("\\/") + 1);
}

// Wine's ntdll exports this function, the one of Windows does not.
bool runs_under_wine() {
  const HMODULE ntdll = ::GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

ChildRun run_child(const std::string& command_line, const ChildOptions& options) {
  Pipe input = make_pipe(true);
  Pipe output = make_pipe(false);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input.read;
  startup.hStdOutput = output.write;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  // The first word is looked up beside the test program: "host_child.exe exit 0" is cut at the
  // blank at index 14. The child still gets the whole line, so that word is its argument 0.
  const std::string application =
      program_directory() + "\\" + command_line.substr(0, command_line.find(' '));
  std::string line = command_line;
  PROCESS_INFORMATION process{};
  const DWORD flags = options.new_process_group ? CREATE_NEW_PROCESS_GROUP : 0;
  const BOOL started = ::CreateProcessA(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                                        flags, nullptr, nullptr, &startup, &process);
  close(input.read);
  // The child has its own copy by now. While this one stayed open, the reading below would never
  // come to an end.
  close(output.write);
  if (started == 0) {
    close(input.write);
    close(output.read);
    throw std::runtime_error("cannot start " + application);
  }
  ::CloseHandle(process.hThread);

  DWORD written = 0;
  ::WriteFile(input.write, options.input.data(), static_cast<DWORD>(options.input.size()), &written,
              nullptr);
  // Closing is what tells the child that its input has ended; kept open, a read in the child goes
  // on waiting.
  if (!options.keep_input_open) close(input.write);

  ChildRun run;
  std::atomic<bool> too_much{false};
  const auto read_output = [&] {
    std::array<char, 4096> block;
    DWORD got = 0;
    while (::ReadFile(output.read, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) !=
               0 &&
           got > 0) {
      run.output.append(block.data(), got);
      // Checked after appending, so the output may exceed the limit by up to one block of 4096
      // bytes.
      if (run.output.size() > options.output_limit) {
        too_much = true;
        ::TerminateProcess(process.hProcess, 0);
        break;
      }
    }
  };
  std::thread reader;
  // Without a reader the pipe fills up and a child that writes enough blocks in its write, which
  // is what read_output_after_end is for.
  if (!options.read_output_after_end) reader = std::thread(read_output);
  const DWORD deadline = static_cast<DWORD>(options.deadline.count());
  if (::WaitForSingleObject(process.hProcess, deadline) == WAIT_TIMEOUT) {
    run.timed_out = true;
    ::TerminateProcess(process.hProcess, 0);
    ::WaitForSingleObject(process.hProcess, INFINITE);
  }
  close(input.write);
  if (options.read_output_after_end) {
    reader = std::thread(read_output);
  }
  // The thread writes run.output and reads from output.read, so it must be done before either is
  // used or closed here.
  reader.join();
  close(output.read);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  run.exit_code = code;
  run.too_much = too_much;
  return run;
}

// Inserts such as %1 stay in the text, as no arguments are given for them. A code without a
// message gives length 0 and so an empty string.
std::string host_message(std::uint32_t error) {
  std::array<char, 4096> text{};
  DWORD length =
      ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, text.data(), static_cast<DWORD>(text.size()), nullptr);
  while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n')) --length;
  return std::string(text.data(), length);
}

}  // namespace grainmap::testing

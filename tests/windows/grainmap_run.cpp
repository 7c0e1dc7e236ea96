/*
 * Starts a program suspended inside a job, feeds its input through a pipe and gathers its output
 * on two reader threads, while the calling thread polls for its end. That poll loop holds the
 * bounds on time, pipe output and file size, and sends a console event once the prompt has been
 * seen. The readers share one byte count, so the pipe limit covers both streams together. The
 * test's copies of the program's pipe ends must be closed after the start and before the readers
 * are joined, or the end of a pipe would never be seen.
 */
#include "tests/windows/grainmap_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

namespace grainmap::testing {
namespace {

// How long each wait in the poll loop lasts, and so roughly how late a passed bound is noticed.
constexpr DWORD kPollMs = 5;
// The exit status a run reports when the test had to end it.
constexpr UINT kEndedByTest = 0xDEAD;
constexpr std::string_view kReportFile = "grainmap.out";

// A handle closed when it goes out of scope.
class Owned {
 public:
  Owned() = default;
  // CreateFile reports failure as INVALID_HANDLE_VALUE, other calls as null; folding both into
  // null leaves one value to test for and nothing wrong to close.
  explicit Owned(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
  ~Owned() { reset(); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  Owned(Owned&& other) noexcept : handle_(other.release()) {}
  Owned& operator=(Owned&& other) noexcept {
    // The source is emptied before the old handle is closed, so assigning an object to itself
    // keeps its handle.
    reset(other.release());
    return *this;
  }

  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, nullptr); }
  void reset(HANDLE handle = nullptr) {
    if (handle_ != nullptr) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

struct Pipe {
  Owned own_end;    // the test's
  Owned child_end;  // inherited by the program
};

Pipe make_pipe(bool child_reads) {
  // Both ends are created inheritable, and the test's end then loses the flag. If the program
  // inherited the write end of its own standard input, closing the test's copy would not give it
  // an end of file.
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (::CreatePipe(&read, &write, &inheritable, 0) == 0) {
    ADD_FAILURE() << "CreatePipe failed, error " << ::GetLastError();
    return {};
  }
  Pipe pipe{Owned(child_reads ? write : read), Owned(child_reads ? read : write)};
  ::SetHandleInformation(pipe.own_end.get(), HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

Owned open_output_file(const ScratchDirectory& scratch, std::string_view file_name) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const std::string name = scratch.path(file_name);
  // Sharing is granted in full so that the test can look at the file while the program has it
  // open. OPEN_ALWAYS keeps what an existing file holds.
  Owned file(::CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == nullptr) ADD_FAILURE() << "cannot open " << name;
  return file;
}

std::uint64_t size_of_file(const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // A file that does not exist counts as empty, so the limit checks can ask about files the
  // program may never create.
  if (::GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data) == 0) return 0;
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

// A pipe out of the program, read to its end on a thread of its own.
class Collector {
 public:
  Collector(Owned pipe, std::atomic<std::size_t>& total, std::size_t limit)
      : pipe_(std::move(pipe)), total_(total), limit_(limit) {
    // Started in the body, when the mutex and the text already exist. Without a pipe (a stream
    // that is missing or a file) no thread runs and finish() gives an empty text.
    if (pipe_.get() != nullptr) thread_ = std::thread([this] { collect(); });
  }
  ~Collector() { finish(); }
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  bool shows(std::string_view text) const {
    const std::lock_guard lock(mutex_);
    // The whole text so far is searched, so a prompt that arrived split over two reads is still
    // found.
    return text_.find(text) != std::string::npos;
  }
  bool too_much() const { return too_much_.load(); }

  // Waits for the end of the pipe: every writer has closed it, or the program has ended.
  std::string finish() {
    // Joining comes before closing, since the thread is still reading from the handle. A second
    // call, as from the destructor, finds nothing to join.
    if (thread_.joinable()) thread_.join();
    pipe_.reset();
    const std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  void collect() {
    std::array<char, 4096> block;
    DWORD got = 0;
    while (::ReadFile(pipe_.get(), block.data(), static_cast<DWORD>(block.size()), &got,
                      nullptr) != 0 &&
           got > 0) {
      // The sum counts both pipes: with a limit of 4000 and 3500 bytes counted, a block of 600
      // makes 4100, sets the flag and is left out of the text. Exactly 4000 still passes. Reading
      // stops here, so a program that goes on writing may block until the poll loop ends it.
      if ((total_ += got) > limit_) {
        too_much_ = true;
        return;
      }
      const std::lock_guard lock(mutex_);
      text_.append(block.data(), got);
    }
  }

  Owned pipe_;
  std::atomic<std::size_t>& total_;
  std::size_t limit_;
  std::atomic<bool> too_much_{false};
  mutable std::mutex mutex_;
  std::string text_;
  std::thread thread_;
};

// The program started suspended in a job that ends it with the test process, then let go.
struct Started {
  Owned process;
  Owned job;
};

Started start_grainmap(const ScratchDirectory& scratch, const std::array<HANDLE, 3>& streams,
                       const GrainmapOptions& options) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = streams[0];
  startup.hStdOutput = streams[1];
  startup.hStdError = streams[2];
  const std::string program = program_directory() + "\\" + std::string(options.program);
  // The program sees its bare name as the first word of its command line; the full path goes to
  // CreateProcess separately.
  std::string command_line = std::string(options.program);
  if (!options.arguments.empty()) command_line.append(" ").append(options.arguments);
  const std::string directory = absolute_name(scratch);
  PROCESS_INFORMATION process{};
  // Suspended, so that the program is in the job before it runs its first instruction.
  if (::CreateProcessA(program.c_str(), command_line.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED, nullptr, directory.c_str(), &startup, &process) == 0) {
    ADD_FAILURE() << "cannot start " << program << ", error " << ::GetLastError();
    return {};
  }
  Started started{Owned(process.hProcess), Owned(::CreateJobObjectA(nullptr, nullptr))};
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  // Closing the last handle to the job ends the program, so it cannot outlive the test process
  // even if that dies in mid-run.
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (started.job.get() != nullptr) {
    ::SetInformationJobObject(started.job.get(), JobObjectExtendedLimitInformation, &limits,
                              sizeof limits);
    ::AssignProcessToJobObject(started.job.get(), started.process.get());
  }
  ::ResumeThread(process.hThread);
  ::CloseHandle(process.hThread);
  return started;
}

void end_run(HANDLE process, GrainmapRun& run, const std::string& why) {
  ::TerminateProcess(process, kEndedByTest);
  ::WaitForSingleObject(process, INFINITE);
  // TerminateProcess only asks for the end; after the wait above, the process is signalled and the
  // poll loop stops at its next test.
  run.stopped = true;
  ADD_FAILURE() << "grainmap.exe " << why << "; ended";
}

std::string milliseconds_text(std::chrono::milliseconds duration) {
  return std::to_string(duration.count()) + " ms";
}

}  // namespace

std::string absolute_name(const ScratchDirectory& scratch) {
  std::string name = scratch.path("");
  std::array<char, MAX_PATH> absolute{};
  const DWORD length = ::GetFullPathNameA(name.c_str(), static_cast<DWORD>(absolute.size()),
                                          absolute.data(), nullptr);
  // When the buffer is too small the call returns the size it needs, and on failure 0; both give
  // an empty name.
  name.assign(absolute.data(), length < absolute.size() ? length : 0);
  while (!name.empty() && (name.back() == '\\' || name.back() == '/')) name.pop_back();
  return name;
}

std::string fixture(std::string_view name) {
  std::string path = program_directory() + "\\fixtures\\" + std::string(name);
  // Callers write names such as "table/laboratorio.csv"; the file is opened as binary so that its
  // CR LF pairs survive for comparison byte by byte.
  std::replace(path.begin(), path.end(), '/', '\\');
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << "no fixture " << path;
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

bool deliver_console_event(HANDLE process, DWORD control) {
  // kernelbase, a system library, lies at the same address in every process.
  const auto console_routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernelbase.dll"), "CtrlRoutine")));
  if (console_routine == nullptr) return false;
  // The control code travels as the thread's argument. Closing the handle afterwards does not stop
  // the thread.
  const HANDLE thread =
      ::CreateRemoteThread(process, nullptr, 0, console_routine,
                           reinterpret_cast<void*>(static_cast<std::uintptr_t>(control)), 0, nullptr);
  if (thread == nullptr) return false;
  ::CloseHandle(thread);
  return true;
}

GrainmapRun run_grainmap(const ScratchDirectory& scratch, std::string_view input,
                         const GrainmapOptions& options) {
  GrainmapRun run;
  Pipe input_pipe;
  Pipe output_pipe;
  Owned output_file;
  Pipe error_pipe = make_pipe(false);
  if (options.standard_input == Stream::Pipe) input_pipe = make_pipe(true);
  if (options.standard_output == Stream::Pipe) output_pipe = make_pipe(false);
  if (options.standard_output == Stream::File) output_file = open_output_file(scratch, options.output_file);
  // For a missing stream neither the file nor the pipe was made, so this is null.
  const HANDLE output =
      options.standard_output == Stream::File ? output_file.get() : output_pipe.child_end.get();
  Started started = start_grainmap(
      scratch, {input_pipe.child_end.get(), output, error_pipe.child_end.get()}, options);
  // The program holds its own copies now: its ends close with it.
  input_pipe.child_end.reset();
  output_pipe.child_end.reset();
  output_file.reset();
  error_pipe.child_end.reset();
  // The failure is already recorded by start_grainmap; the caller gets an empty result with status
  // 0.
  if (started.process.get() == nullptr) return run;

  std::atomic<std::size_t> total{0};
  // Both readers run before the input is written, so the program's output is being drained while
  // it takes its answer.
  Collector out(std::move(output_pipe.own_end), total, options.output_limit);
  Collector err(std::move(error_pipe.own_end), total, options.output_limit);
  if (input_pipe.own_end.get() != nullptr) {
    DWORD written = 0;
    ::WriteFile(input_pipe.own_end.get(), input.data(), static_cast<DWORD>(input.size()), &written,
                nullptr);
    // Closing the write end is what the program reads as the end of its input; kept open, a
    // further read waits, which holds the program at its prompt.
    if (!options.keep_input_open) input_pipe.own_end.reset();
  }

  const HANDLE process = started.process.get();
  const auto deadline = std::chrono::steady_clock::now() + options.deadline;
  const std::string console_file = scratch.path(options.output_file);
  const std::string report_file = scratch.path(kReportFile);
  // With no event asked for, it counts as delivered and the prompt is never searched for.
  bool event_delivered = !options.event_at_prompt.has_value();
  while (::WaitForSingleObject(process, kPollMs) == WAIT_TIMEOUT) {
    if (std::chrono::steady_clock::now() >= deadline) {
      end_run(process, run, "did not end within " + milliseconds_text(options.deadline));
    } else if (out.too_much() || err.too_much()) {
      end_run(process, run, "wrote more than " + std::to_string(options.output_limit) +
                                " bytes to its pipes");
    } else if (size_of_file(console_file) > options.output_limit ||
               size_of_file(report_file) > options.output_limit) {
      end_run(process, run, "wrote a file past " + std::to_string(options.output_limit) +
                                " bytes");
    } else if (!event_delivered && out.shows(kPrompt)) {
      // Set before the attempt, so an event is sent at most once, even though the prompt stays in
      // the collected text.
      event_delivered = true;
      if (!deliver_console_event(process, *options.event_at_prompt)) {
        end_run(process, run, "could not be sent its console event");
      }
    }
  }
  input_pipe.own_end.reset();
  // The order of the two calls does not matter: each pipe has its own thread, so neither can fill
  // up while the other is awaited.
  run.out = out.finish();
  run.err = err.finish();
  // A program that passed a bound just before its end is held to it all the same.
  if (!run.stopped && (out.too_much() || err.too_much())) {
    run.stopped = true;
    ADD_FAILURE() << "grainmap.exe wrote more than " << options.output_limit
                  << " bytes to its pipes";
  } else if (!run.stopped && (size_of_file(console_file) > options.output_limit ||
                              size_of_file(report_file) > options.output_limit)) {
    run.stopped = true;
    ADD_FAILURE() << "grainmap.exe wrote a file past " << options.output_limit << " bytes";
  }
  // Read after the process has ended; for a run the test cut short this is normally kEndedByTest.
  DWORD code = 0;
  ::GetExitCodeProcess(process, &code);
  run.exit_code = code;
  return run;
}

}  // namespace grainmap::testing

// Runs a Windows program the way the end-to-end tests need it, and tells its full exit status,
// which wine shows to the Unix side only as its low byte.
//
//   launcher [OPTION...] PROGRAM [ARGUMENT...]
//
//   --stdin=SOURCE    inherit (the default), none, file:NAME (an existing file), or pipe (a pipe
//                     fed with the launcher's own standard input, closed at its end)
//   --stdout=TARGET   inherit (the default), none, file:NAME (opened or created, not emptied,
//                     at its start), or pipe (a pipe copied to the launcher's own standard output)
//   --stderr=TARGET   the same for standard error
//   --ignore-interrupt
//                     the launcher itself takes no notice of the interrupt and break keys, so
//                     that a SIGINT sent to the process group ends only the program
//   --close-when-console-ends
//                     the launcher waits in a read of the console that it shares with the
//                     program (its standard input); when that read comes back without data or
//                     fails (the console's terminal gone), the launcher delivers the
//                     window-close event to the program as the console does for the processes
//                     attached to it when its window closes: a new thread at kernelbase's
//                     console routine with CTRL_CLOSE_EVENT. It does so a moment (0.1 s)
//                     after the read's end: the program's own read, ended with it, comes first
//   --timeout=SECONDS the program is ended after this long (default 60); the launcher then
//                     ends with 124
//   --limit=BYTES     the program is ended when it has written more than this to a file or
//                     pipe of the launcher's (default 16 MiB); the launcher then ends with 123
//   --status=NAME     the exit status goes to this file instead of standard output
//
// Files are opened with CreateFile, so the program gets handles that behave as on Windows
// (SetEndOfFile works on them, which it does not on a handle wine made from a Unix descriptor).
// The exit status is written as 8 upper-case hexadecimal digits and a line feed; the launcher
// ends with 0 once it has told it, with 125 when it could not run the program.
#include <array>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "host/windows/windows_api.h"

namespace {

constexpr int kCannotRun = 125;
constexpr int kTimedOut = 124;
constexpr int kWroteTooMuch = 123;
constexpr DWORD kDefaultTimeoutSeconds = 60;
constexpr std::uint64_t kDefaultLimit = std::uint64_t{16} << 20;
constexpr DWORD kPollMs = 50;
constexpr UINT kEndedByLauncher = 0xDEAD;
constexpr DWORD kCloseEventDelayMs = 100;

enum class Stream : std::uint8_t { Input, Output, Error };

struct Redirection {
  enum class Kind : std::uint8_t { Inherit, None, File, Pipe } kind = Kind::Inherit;
  std::string name;
};

struct Options {
  std::array<Redirection, 3> streams;
  bool ignore_interrupt = false;
  bool close_when_console_ends = false;
  DWORD timeout_seconds = kDefaultTimeoutSeconds;
  std::uint64_t limit = kDefaultLimit;
  std::string status_file;
  std::string command_line;
};

[[noreturn]] void give_up(const std::string& why) {
  std::fprintf(stderr, "launcher: %s\n", why.c_str());
  std::exit(kCannotRun);
}

std::optional<Redirection> redirection_of(std::string_view text) {
  if (text == "inherit") return Redirection{};
  if (text == "none") return Redirection{Redirection::Kind::None, {}};
  if (text == "pipe") return Redirection{Redirection::Kind::Pipe, {}};
  constexpr std::string_view kFilePrefix = "file:";
  if (text.substr(0, kFilePrefix.size()) == kFilePrefix && text.size() > kFilePrefix.size()) {
    return Redirection{Redirection::Kind::File, std::string(text.substr(kFilePrefix.size()))};
  }
  return std::nullopt;
}

// One argument as the C runtime's command-line parser reads it back: quoted when it holds
// blanks or quotes, with the backslashes before a quote doubled.
void append_argument(std::string& line, std::string_view argument) {
  if (!line.empty()) line += ' ';
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    line += argument;
    return;
  }
  line += '"';
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    line += c;
    backslashes = 0;
  }
  line.append(2 * backslashes, '\\');
  line += '"';
}

constexpr std::array<std::string_view, 3> kStreamOptions{"--stdin", "--stdout", "--stderr"};

void take_option(Options& options, std::string_view option) {
  const std::size_t equals = option.find('=');
  const std::string_view name = option.substr(0, equals);
  const std::string value(equals == std::string_view::npos ? "" : option.substr(equals + 1));
  for (std::size_t i = 0; i < kStreamOptions.size(); ++i) {
    if (name != kStreamOptions[i]) continue;
    const std::optional<Redirection> redirection = redirection_of(value);
    if (!redirection) give_up("bad " + std::string(option));
    options.streams[i] = *redirection;
    return;
  }
  if (name == "--ignore-interrupt") {
    options.ignore_interrupt = true;
  } else if (name == "--close-when-console-ends") {
    options.close_when_console_ends = true;
  } else if (name == "--timeout") {
    options.timeout_seconds = static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10));
  } else if (name == "--limit") {
    options.limit = std::strtoull(value.c_str(), nullptr, 10);
  } else if (name == "--status") {
    options.status_file = value;
  } else {
    give_up("unknown option " + std::string(option));
  }
}

Options options_of(int argc, char** argv) {
  Options options;
  int next = 1;
  for (; next < argc && std::string_view(argv[next]).substr(0, 2) == "--"; ++next) {
    take_option(options, argv[next]);
  }
  if (next >= argc) give_up("no program given");
  for (; next < argc; ++next) append_argument(options.command_line, argv[next]);
  return options;
}

BOOL WINAPI ignore_console_event(DWORD control) {
  return control == CTRL_C_EVENT || control == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

HANDLE copy_of(HANDLE handle, bool inheritable) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  const HANDLE process = ::GetCurrentProcess();
  HANDLE copy = nullptr;
  if (::DuplicateHandle(process, handle, process, &copy, 0, inheritable ? TRUE : FALSE,
                        DUPLICATE_SAME_ACCESS) == 0) {
    give_up("cannot copy a handle, error " + std::to_string(::GetLastError()));
  }
  return copy;
}

HANDLE open_for_child(const std::string& name, Stream stream) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const bool input = stream == Stream::Input;
  const HANDLE file =
      ::CreateFileA(name.c_str(), input ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable,
                    input ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    give_up("cannot open " + name + ", error " + std::to_string(::GetLastError()));
  }
  return file;
}

// The launcher's side of a pipe the program reads from or writes to, and its copying thread.
struct PipeCopy {
  HANDLE own_end = nullptr;
  HANDLE own_stream = nullptr;  // the launcher's standard stream that the copy reads or writes
  bool to_program = false;
  std::thread thread;
};

struct Child {
  std::array<HANDLE, 3> handles{};
  std::array<PipeCopy, 3> pipes;
  std::array<HANDLE, 3> files{};  // the files given, as the launcher watches their size
};

constexpr std::array<DWORD, 3> kStandardHandles{STD_INPUT_HANDLE, STD_OUTPUT_HANDLE,
                                                STD_ERROR_HANDLE};

void prepare_stream(Child& child, const Redirection& redirection, Stream stream) {
  const std::size_t index = static_cast<std::size_t>(stream);
  const HANDLE own = ::GetStdHandle(kStandardHandles[index]);
  switch (redirection.kind) {
    case Redirection::Kind::Inherit: child.handles[index] = copy_of(own, true); break;
    case Redirection::Kind::None: child.handles[index] = nullptr; break;
    case Redirection::Kind::File: {
      child.handles[index] = open_for_child(redirection.name, stream);
      if (stream != Stream::Input) child.files[index] = copy_of(child.handles[index], false);
      break;
    }
    case Redirection::Kind::Pipe: {
      SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
      HANDLE read = nullptr;
      HANDLE write = nullptr;
      if (::CreatePipe(&read, &write, &inheritable, 0) == 0) give_up("cannot make a pipe");
      const bool to_program = stream == Stream::Input;
      PipeCopy& pipe = child.pipes[index];
      pipe.to_program = to_program;
      pipe.own_end = to_program ? write : read;
      pipe.own_stream = own;
      ::SetHandleInformation(pipe.own_end, HANDLE_FLAG_INHERIT, 0);
      child.handles[index] = to_program ? read : write;
      break;
    }
  }
}

void copy_all(HANDLE from, HANDLE to, std::uint64_t limit, std::atomic<bool>& too_much) {
  std::array<char, 65536> block;
  std::uint64_t copied = 0;
  DWORD got = 0;
  while (::ReadFile(from, block.data(), static_cast<DWORD>(block.size()), &got, nullptr) != 0 &&
         got > 0) {
    copied += got;
    if (copied > limit) {
      too_much = true;
      return;
    }
    DWORD written = 0;
    if (to != nullptr) ::WriteFile(to, block.data(), got, &written, nullptr);
  }
}

std::uint64_t file_size(HANDLE file) {
  LARGE_INTEGER size{};
  return file != nullptr && ::GetFileSizeEx(file, &size) != 0
             ? static_cast<std::uint64_t>(size.QuadPart)
             : 0;
}

void tell_status(const Options& options, DWORD status) {
  std::array<char, 16> text{};
  const int length = std::snprintf(text.data(), text.size(), "%08lX\n", status);
  HANDLE target = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (!options.status_file.empty()) {
    target = ::CreateFileA(options.status_file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target == INVALID_HANDLE_VALUE) give_up("cannot write " + options.status_file);
  }
  DWORD written = 0;
  ::WriteFile(target, text.data(), static_cast<DWORD>(length), &written, nullptr);
  if (!options.status_file.empty()) ::CloseHandle(target);
}

// Starts the program with the prepared standard handles, which the launcher then lets go.
HANDLE start_program(Child& child, std::string command_line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = child.handles[0];
  startup.hStdOutput = child.handles[1];
  startup.hStdError = child.handles[2];
  PROCESS_INFORMATION process{};
  if (::CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &process) == 0) {
    give_up("cannot run " + command_line + ", error " + std::to_string(::GetLastError()));
  }
  ::CloseHandle(process.hThread);
  for (const HANDLE handle : child.handles) {
    if (handle != nullptr) ::CloseHandle(handle);
  }
  return process.hProcess;
}

// Copies between the program's pipes and the launcher's own streams, each on a thread.
void start_copies(Child& child, std::uint64_t limit, std::atomic<bool>& too_much) {
  for (PipeCopy& pipe : child.pipes) {
    if (pipe.own_end == nullptr) continue;
    if (pipe.to_program) {
      pipe.thread = std::thread([&pipe, limit, &too_much] {
        copy_all(pipe.own_stream, pipe.own_end, limit, too_much);
        ::CloseHandle(pipe.own_end);  // the end of the program's input
      });
    } else {
      pipe.thread = std::thread(
          [&pipe, limit, &too_much] { copy_all(pipe.own_end, pipe.own_stream, limit, too_much); });
    }
  }
}

// What the console does for each process attached to it when its window closes. kernelbase, a
// system library, lies at the same address in every process.
void deliver_close_event(HANDLE program) {
  const auto console_routine = reinterpret_cast<LPTHREAD_START_ROUTINE>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleA("kernelbase.dll"), "CtrlRoutine")));
  const HANDLE thread =
      console_routine == nullptr
          ? nullptr
          : ::CreateRemoteThread(program, nullptr, 0, console_routine,
                                 reinterpret_cast<void*>(std::uintptr_t{CTRL_CLOSE_EVENT}), 0,
                                 nullptr);
  if (thread == nullptr) {
    std::fprintf(stderr, "launcher: cannot deliver the close event, error %lu\n",
                 ::GetLastError());
    return;
  }
  ::CloseHandle(thread);
}

// Reads the console until a read comes back without data; then the console has ended.
void close_when_console_ends(HANDLE program) {
  const HANDLE console = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (::GetConsoleMode(console, &mode) == 0) give_up("standard input is no console");
  std::thread([console, program] {
    char byte = 0;
    DWORD got = 0;
    while (::ReadFile(console, &byte, 1, &got, nullptr) != 0 && got > 0) {
    }
    ::Sleep(kCloseEventDelayMs);
    deliver_close_event(program);
  }).detach();
}

// Waits for the program's end; 0 when it ended by itself, else why the launcher ended it.
int wait_for_program(HANDLE program, const Child& child, const Options& options,
                     const std::atomic<bool>& too_much) {
  const ULONGLONG deadline = ::GetTickCount64() + 1000ull * options.timeout_seconds;
  if (options.close_when_console_ends) close_when_console_ends(program);
  while (::WaitForSingleObject(program, kPollMs) == WAIT_TIMEOUT) {
    bool over_limit = too_much.load();
    for (const HANDLE file : child.files) {
      over_limit = over_limit || file_size(file) > options.limit;
    }
    if (over_limit || ::GetTickCount64() >= deadline) {
      ::TerminateProcess(program, kEndedByLauncher);
      ::WaitForSingleObject(program, INFINITE);
      return over_limit ? kWroteTooMuch : kTimedOut;
    }
  }
  return 0;
}

// The copies out of the program end with its pipes; a copy into it may still wait for the
// launcher's own input, and is left to the end of the launcher.
void finish_copies(Child& child) {
  for (PipeCopy& pipe : child.pipes) {
    if (!pipe.thread.joinable()) continue;
    if (pipe.to_program) {
      pipe.thread.detach();
    } else {
      pipe.thread.join();
      ::CloseHandle(pipe.own_end);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = options_of(argc, argv);
  // A handler of its own rather than SetConsoleCtrlHandler(NULL, TRUE): that setting is
  // inherited, and the program would not see the interrupt key either.
  if (options.ignore_interrupt) ::SetConsoleCtrlHandler(ignore_console_event, TRUE);

  Child child;
  for (std::size_t i = 0; i < options.streams.size(); ++i) {
    prepare_stream(child, options.streams[i], static_cast<Stream>(i));
  }
  const HANDLE program = start_program(child, options.command_line);
  std::atomic<bool> too_much{false};
  start_copies(child, options.limit, too_much);
  int outcome = wait_for_program(program, child, options, too_much);
  finish_copies(child);
  if (outcome == 0 && too_much.load()) outcome = kWroteTooMuch;
  if (outcome != 0) {
    std::fprintf(stderr, "launcher: %s\n", outcome == kTimedOut ? "timed out" : "wrote too much");
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(outcome));
  }
  DWORD status = 0;
  ::GetExitCodeProcess(program, &status);
  tell_status(options, status);
  // Ends without waiting for a copy into the program that still waits for input.
  ::TerminateProcess(::GetCurrentProcess(), 0);
}

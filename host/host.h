// The thin layer over the operating system. Nothing else in grainmap calls the host directly.
//
// Contract:
//  1. Every call reports failure by the host's error number (errno), never by throwing; 0 means
//     success. Interrupted calls (EINTR) are retried inside this layer, except by
//     read_bytes_once, which hands the interruption back.
//  2. open_file never returns one of the standard stream descriptors 0, 1 and 2, even when one
//     of them is closed: a file opened there would receive what is meant for that stream.
//     A name holding a NUL character is rejected with EINVAL (the host would open its head).
//  3. lock_file takes a lock without waiting on the open file description, so two handles of
//     one process conflict as two processes do; EWOULDBLOCK when someone else holds it.
//  4. Console events (interrupt, break and hang-up signals) are taken on a thread of their own:
//     listen_for_console_events blocks them in the calling thread, which every later thread
//     inherits, and hands each one to `handler` on that thread. That thread has a copy of the
//     descriptor table made when it starts: descriptors opened later are not in it. A hang-up
//     signal the process was started with ignored (nohup) stays ignored; no other signal is
//     touched.
//  5. The stack walk loads the unwinder, which allocates, on its first use only;
//     prepare_call_stack_walk makes that use early, while memory is at hand.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace grainmap::host {

using Handle = int;
inline constexpr Handle kNoHandle = -1;
inline constexpr Handle kStandardInput = 0;
inline constexpr Handle kStandardOutput = 1;
inline constexpr Handle kStandardError = 2;

struct IoResult {
  std::size_t bytes = 0;  // bytes moved; 0 with error 0 means end of file on a read
  int error = 0;          // errno of the failed call, 0 on success
};

struct OpenResult {
  Handle handle = kNoHandle;
  int error = 0;
};

enum class Access : std::uint8_t { ReadWrite, ReadOnly };
enum class Existence : std::uint8_t { MustExist, CreateIfMissing };
enum class FileKind : std::uint8_t { Regular, Directory, Fifo, Other, Unknown };
enum class LockKind : std::uint8_t { Shared, Exclusive };

OpenResult open_file(std::string_view path, Access access, Existence existence);

// What the name leads to (symbolic links followed); Unknown when it cannot be told.
FileKind kind_of_path(std::string_view path);
FileKind kind_of_handle(Handle handle);

int lock_file(Handle handle, LockKind kind);

// Writes all of `bytes` with one write call (further calls only to finish a short write).
IoResult write_bytes(Handle handle, std::string_view bytes);

// One read call of at most buffer.size() bytes.
IoResult read_bytes(Handle handle, std::span<char> buffer);

// As read_bytes, but an interrupted read gives EINTR instead of being retried.
IoResult read_bytes_once(Handle handle, std::span<char> buffer);

// Cuts the file at the handle's current position.
int truncate_at_position(Handle handle);

// Moves the handle's position back by `bytes` and cuts the file there: takes back the end of
// what was just written.
int cut_back(Handle handle, std::size_t bytes);

int close_handle(Handle handle);

// Stores the current directory in `path` and returns its length; 0 when the host cannot tell
// it or it does not fit.
std::size_t current_directory(std::span<char> path);

// The host's text for an error number; empty when it has none.
std::string_view error_text(int error);

// Lets another thread run before this one goes on.
void yield_processor();

// The call frames of the calling thread, innermost first, starting with the caller of
// walk_call_stack; at most kMaxCallFrames.
inline constexpr std::size_t kMaxCallFrames = 20;
struct CallFrame {
  std::uintptr_t address = 0;
  std::string_view module;  // base name of the object file holding the address; empty if unknown
};
struct CallStack {
  std::array<CallFrame, kMaxCallFrames> frames;
  std::size_t count = 0;
};
CallStack walk_call_stack();
void prepare_call_stack_walk();

enum class ConsoleEvent : std::uint8_t { Interrupt, Break, Close };
using ConsoleEventHandler = void (*)(ConsoleEvent event);

// Starts the event thread. When it cannot be started, the signals keep their default actions.
void listen_for_console_events(ConsoleEventHandler handler);

// True when a console event has reached the process and its handler has run or is about to.
// A thread that sees the console end (a hang-up ends console input too) asks this before
// ending the process itself, so that the event's report wins.
bool console_event_arriving();

// Parks the calling thread until another thread ends the process.
[[noreturn]] void wait_for_process_end();

[[noreturn]] void exit_process(std::uint32_t status);

}  // namespace grainmap::host

// Connections: the numbered files and console streams of one run.
//
//  5  console input, "CONIN$": the file-name line
//  6  console output, "CONOUT$": banner, prompt, warnings, closing message
//  10 the sample file, Old: it must exist
//  20 the report file "grainmap.out", Unknown: opened if present, created empty if not
//
// Contract:
//  1. connect_file trims the name (connection_name.h), names the connection by its absolute
//     path (the trimmed name when that is 256 characters or more), and opens the trimmed name,
//     resolved against the current directory, for reading and writing. Where access is denied
//     or the file system is read-only it tries once more read-only; the connection is then
//     read_only. A FIFO connected Old (the sample file, which is only read) is opened read-only
//     at once: a writer of its own would keep its data from ever ending.
//  2. Others may read but not write a connected file: the connection holds a lock without
//     waiting on its own open file description, exclusive when opened for reading and
//     writing, shared when read-only, so that two connections of this process conflict too. A
//     file that takes no lock at all is used without one.
//  3. A failed connect ends the run through report_fatal, by the host's reason: file or
//     directory of the path missing 29; too many open files 30; access denied after the
//     retry, or a directory 9; no such device 42; malformed or too long a name 43; anything
//     else, a lock held by another connection among them, 30 with the reason saved for the
//     system-error line.
//  4. write_on hands `bytes` to the host in one write; callers pass one whole record with its
//     CR LF, or the prompt. Nothing is buffered. A read-only connection fails with 47 before
//     writing; a failed write fails with 38, its reason saved. A disk file is cut after its
//     first write, at the end of what was written, so an older, longer file loses its tail
//     only once this run writes to it; a failed cut is 38 too. A write to a disk file that
//     fails part-way (a full disk) is taken back: the file is cut where the record began, so
//     it holds whole lines only (an older file's tail goes too, its head being overwritten).
//  5. cut_if_never_written cuts, at its start, a disk file that no write has cut yet. It counts
//     as a write: 47 on a read-only connection, 38 when the cut fails.
//  6. Connections 5 and 6 come into being on their first use and are never closed. A standard
//     stream redirected to a disk file is cut after its first write like any disk file.
//  7. read_console_line: see below. read_from returns its failures instead of reporting them.
//  8. disconnect_file closes the file and keeps it on disk unchanged; a failed close is 28.
//  9. Every operation marks its connection busy while it is under way; the exit sequence
//     skips a busy connection instead of waiting for it. The exit sequence may run on the
//     console-event thread: it takes no lock, reads only atomics and closes handles.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "driver/connection_name.h"
#include "host/host.h"

namespace grainmap {

enum class ConnectStatus : std::uint8_t { Old, Unknown };

inline constexpr std::int32_t kConsoleInput = 5;
inline constexpr std::int32_t kConsoleOutput = 6;
inline constexpr std::int32_t kSampleFile = 10;
inline constexpr std::int32_t kReportFile = 20;

// One connection. Fixed storage, so that the console-event thread can use it without
// allocating or locking.
struct FileConnection {
  std::int32_t number = 0;
  ConnectionName name;
  std::atomic<host::Handle> handle{host::kNoHandle};
  bool read_only = false;
  bool is_disk_file = false;
  bool cut_after_next_write = false;
  int last_system_error = 0;  // errno of the last failed host call on it, 0 when none
  std::atomic<bool> busy{false};
};

void connect_file(std::int32_t number, std::string_view name, ConnectStatus status);
void disconnect_file(std::int32_t number);

void write_on(std::int32_t number, std::string_view bytes);

void cut_if_never_written(std::int32_t number);

// One read of at most buffer.size() bytes from a connected file; failures are returned, not
// reported (the sample reader turns them into a bad-record outcome).
host::IoResult read_from(std::int32_t number, std::span<char> buffer);

// True when the connection reads the process's own standard input.
bool reads_standard_input(std::int32_t number);

// Reads one line of console input (connection 5) one byte at a time up to its LF, so nothing
// after it is consumed; a CR just before the LF is not part of the line, and a last line
// without LF is still the line. Stores the line's first head.size() characters in `head` and
// returns how many were stored; the rest of `head` keeps what it held. The end of the input
// before a line, or a line that is only 0x1A, is fatal (24); a failing read is fatal (39). An
// interrupted read yields the processor once, so that a console event's report comes first,
// and then reads on.
std::size_t read_console_line(std::span<char> head);

// Closes every file connection still open, skipping busy ones; does its work at most once.
// A close that fails is not reported: the process is ending with a report of its own.
void run_exit_sequence();

}  // namespace grainmap

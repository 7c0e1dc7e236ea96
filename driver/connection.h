// Connections: the numbered files and console streams of one run.
//
//  5  console input, "CONIN$": the file-name line
//  6  console output, "CONOUT$": banner, prompt, warnings, closing message
//  10 the sample file, Old: it must exist
//  20 the report file "grainmap.out", Unknown: opened if present, created empty if not
//
// Contract:
//  1. Every operation gives a ConnectionResult: ok, or the failure that is to end the run and
//     the connection it is about, with the host's reason saved in that connection's
//     last_system_error where the report shows one. Nothing here reports or ends anything.
//  2. connect_file trims the name (connection_name.h), names the connection by the host's
//     absolute path of it (the trimmed name when that has 256 characters or more, or cannot be
//     formed), and opens the trimmed name for reading and writing, letting others read the file
//     but not write it (host/files.h). Where access is denied or the medium is write-protected
//     it tries once more read-only; the connection is then read_only. A pipe connected Old (the
//     sample file, which is only read) is opened read-only at once: a writer of its own would
//     keep its data from ever ending.
//  3. A failed connect, by the host's reason: the file or a directory of its path missing 29;
//     too many open files 30; access denied after the retry, or a directory 9; no such device
//     42; a malformed name 43; anything else, a sharing conflict among them, 30 with the reason
//     saved. The file of the other file connection (10 for 20, 20 for 10), reached by any
//     name (the same name, a link, another path), is such a sharing conflict, whether or not
//     the host's sharing rule caught it: the sample file and the report file are never one.
//  4. write_on hands `bytes` to the host in one write; callers pass one whole record with its
//     CR LF, or the prompt. Nothing is buffered. A read-only connection fails with 47 before
//     writing; a failed write fails with 38. A disk file is cut after its first write, at the
//     end of what was written, so an older, longer file loses its tail only once this run
//     writes to it; a failed cut is 38 too. A write to a disk file that fails part-way (a full
//     disk) is taken back: the file is cut where the record began, so it holds whole lines only
//     (an older file's tail goes too, its head being overwritten).
//  5. cut_if_never_written cuts, at its start, a disk file that no write has cut yet. It counts
//     as a write: 47 on a read-only connection, 38 when the cut fails.
//  6. Connections 5 and 6 come into being on their first use and are never closed. A standard
//     stream redirected to a disk file is cut after its first write like any disk file.
//  7. read_from makes one read of a connected file; read_console_bytes one read of console
//     input, giving `interrupted` when the host aborted it. Their failures are returned with
//     the reason saved; whether they end the run is the caller's to say.
//  8. disconnect_file closes the file and keeps it on disk unchanged; a failed close is 28.
//  9. run_exit_sequence takes the handle of every file connection still open and closes it,
//     unless the connection is busy at that moment: that handle is left to the end of the
//     process, which releases it. It does its work at most once; a close that fails is not
//     reported (the process is ending with a report of its own). It may run on the
//     console-event thread: it takes no lock and waits for nothing. Every operation marks its
//     connection busy before it loads the handle, so that where that thread shares the
//     program's handles (Windows) the sequence never closes a handle in use, and an operation
//     that starts after it finds no handle at all; where it does not (POSIX:
//     host/console_events.h) the sequence run there releases nothing, and the end of the
//     process releases the files.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "driver/connection_name.h"
#include "driver/error_catalog.h"
#include "host/files.h"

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
  host::ErrorReason last_system_error{};  // of the last failed host call on it
  std::atomic<bool> busy{false};
};

struct [[nodiscard]] ConnectionResult {
  RunTimeErrorCode failure = kNoFailure;
  FileConnection* connection = nullptr;  // the connection the failure is about

  constexpr bool ok() const { return failure == kNoFailure; }
};

struct [[nodiscard]] ConnectionRead {
  host::IoResult got;  // bytes read, or the failure (whose reason is saved)
  FileConnection* connection;
};

ConnectionResult connect_file(std::int32_t number, std::string_view name, ConnectStatus status);
ConnectionResult disconnect_file(std::int32_t number);

ConnectionResult write_on(std::int32_t number, std::string_view bytes);

ConnectionResult cut_if_never_written(std::int32_t number);

ConnectionRead read_from(std::int32_t number, std::span<char> buffer);

ConnectionRead read_console_bytes(std::span<char> buffer);

// True when the connection is a disk file (reading it never waits for a writer).
bool is_disk_file(std::int32_t number);

// True when the connection reads the very file the process has as its standard input.
bool reads_standard_input(std::int32_t number);

void run_exit_sequence();

}  // namespace grainmap

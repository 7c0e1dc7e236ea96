// Connections: the numbered files and console streams of one run.
//
//  5  console input, "CONIN$": the file-name line
//  6  console output, "CONOUT$": banner, prompt, warnings, closing message
//  10 the sample file, Old: it must exist
//  20 the report file "grainmap.out", Unknown: opened if present, created empty if not
//
// Contract:
//  1. connect_file trims the name (leading blanks; trailing blanks and NULs), names the
//     connection by its absolute path, and opens it for reading and writing, falling back to
//     read-only where access is denied. Any failure ends the run through report_fatal.
//  2. write_on hands `bytes` to the host in one write; callers pass one whole record with its
//     CR LF, or the prompt. Nothing is buffered. A disk file is cut at the end of its first
//     write, so an older, longer file loses its tail only once this run writes to it. A failed
//     write ends the run through report_fatal; a read-only connection fails before writing.
//  3. Connections 5 and 6 come into being on their first use and are never closed.
//  4. disconnect_file closes the file and keeps it on disk; a failed close is fatal.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "host/host.h"

namespace grainmap {

enum class ConnectStatus : std::uint8_t { Old, Unknown };

inline constexpr std::int32_t kConsoleInput = 5;
inline constexpr std::int32_t kConsoleOutput = 6;
inline constexpr std::int32_t kSampleFile = 10;
inline constexpr std::int32_t kReportFile = 20;

inline constexpr std::size_t kMaxNameLength = 256;

// One open connection. Fixed storage, so that the console-event thread can read it without
// allocating or locking.
struct FileConnection {
  std::int32_t number = 0;
  std::array<char, kMaxNameLength> name_text{};
  std::size_t name_length = 0;
  host::Handle handle = host::kNoHandle;
  bool read_only = false;
  bool is_disk_file = false;
  bool cut_after_next_write = false;
  int last_system_error = 0;  // errno of the last failed host call on it, 0 when none
  std::atomic<bool> busy{false};

  std::string_view name() const { return {name_text.data(), name_length}; }
};

void connect_file(std::int32_t number, std::string_view name, ConnectStatus status);
void disconnect_file(std::int32_t number);

void write_on(std::int32_t number, std::string_view bytes);

// One read of at most buffer.size() bytes from a connected file; failures are returned, not
// reported (the sample reader turns them into a bad-record outcome).
host::IoResult read_from(std::int32_t number, std::span<char> buffer);

// True when the connection reads the process's own standard input.
bool reads_standard_input(std::int32_t number);

// Reads one line of console input (connection 5) one byte at a time up to its LF, so nothing
// after it is consumed; a CR just before the LF is not part of the line. Stores the line's first
// head.size() characters in `head` and returns how many were stored. The end of the input
// before a line, or a line that is only 0x1A, is fatal (24); a failing read is fatal (39).
std::size_t read_console_line(std::span<char> head);

// Closes every connection still open, skipping busy ones; does its work at most once.
void run_exit_sequence();

}  // namespace grainmap

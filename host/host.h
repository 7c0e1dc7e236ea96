// The thin layer over the operating system. Nothing else in grainmap calls the host directly.
//
// Every call reports failure by the host's error number (errno), never by throwing; 0 means
// success. Interrupted calls (EINTR) are retried inside this layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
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

OpenResult open_file(const std::string& path, Access access, Existence existence);

// Writes all of `bytes` with one write call (further calls only to finish a short write).
IoResult write_bytes(Handle handle, std::string_view bytes);

// One read call of at most buffer.size() bytes.
IoResult read_bytes(Handle handle, std::span<char> buffer);

// Cuts the file at the handle's current position.
int truncate_at_position(Handle handle);

int close_handle(Handle handle);

// True for a regular file on disk (not a terminal, pipe, socket or device).
bool is_disk_file(Handle handle);

// The current directory, or an empty text when the host cannot tell it.
std::string current_directory();

// The host's text for an error number.
std::string error_text(int error);

[[noreturn]] void exit_process(std::uint32_t status);

}  // namespace grainmap::host

// Files and standard streams.
//
// Contract, for every host:
//  1. No call throws. A failed call gives the host's reason (types.h); interrupted calls are
//     retried inside this layer, except by read_console.
//  2. open_file opens for reading and writing, or for reading only, at the start of the file, with
//     normal attributes; MustExist never creates, CreateIfMissing creates a missing file empty and
//     never empties an existing one. While the file is open others may read it but not write it:
//     where the host has sharing modes the open says so; where it has none (POSIX) the open takes
//     an advisory lock without waiting, exclusive for ReadWrite and shared for ReadOnly, on its
//     own open file description, so that two opens in one process conflict as two processes do;
//     a file that takes no lock at all (some file systems, a pipe) is opened without one. A
//     conflict fails as OpenFailure::Other with the host's reason for it.
//  3. Each host keeps its own table from its reasons onto OpenFailure, next to the open itself.
//     A name the host would read differently than given (a NUL inside it) is BadName.
//  4. open_file never returns a standard stream's handle, even when that stream is closed: a file
//     opened there would receive what is meant for the stream.
//  5. read_bytes gives at most buffer.size() bytes: more than 0, or 0 at the end of the file (a
//     pipe whose writers are gone has ended), or a failure.
//  6. write_bytes hands all of `bytes` to the host in one write call; further calls are made only
//     to finish a short write. On failure `bytes` tells how many went out before it.
//  7. absolute_path forms the absolute name of `name` against the current directory by the host's
//     own rules, without looking at what exists; 0 when it cannot, or when it does not fit `out`.
//     A result of exactly out.size() characters fits: no terminating NUL is stored.
//  8. kind_of_path looks at the name only, and may call a device name a disk file (NUL on
//     Windows, whose attributes are a file's); only kind_of_handle, after the open, tells.
//  9. A standard stream's handle may be one on which every call fails, with the host's reason
//     (a bad descriptor, an invalid handle): the process was started without that stream.
// 10. open_input is open_file(path, access, MustExist) for a file that is to be read from, except
//     that a pipe is opened for reading only: where pipes are files with names (POSIX FIFOs), a
//     reader that held the writing end too would never see the end. Whether it is a pipe is
//     told by the file opened, never by a look at the name that the name may no longer match
//     when it is opened; `read_only` in the result tells what was granted.
// 11. open_for_reading_alongside opens an existing file for reading only without any part in
//     the sharing rule: it opens while another holds the file under item 2, and keeps no one
//     from opening it meanwhile, to read or to write. For programs that only look at a file.
// 12. replace_file renames a file over another in one step: whoever opens `to` meanwhile finds
//     the old file or the new one, never a part of either. Both names on one volume.
// 13. is_terminal tells whether a handle is a terminal (POSIX) or a console (Windows) that a
//     person watches, for output meant only for a person (a progress line).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "host/types.h"

namespace grainmap::host {

enum class Access : std::uint8_t { ReadWrite, ReadOnly };
// MustNotExist creates a new empty file and fails when the name is taken (by a symbolic link
// too, whatever it leads to), with name_taken() as its reason.
enum class Existence : std::uint8_t { MustExist, CreateIfMissing, MustNotExist };

// What a name or handle leads to (symbolic links followed). Disk: a file on a disk.
enum class FileKind : std::uint8_t { Disk, Directory, Pipe, Other, Unknown };

// Why an open failed, as the program tells failures apart.
enum class OpenFailure : std::uint8_t {
  None,
  NotFound,          // the file, or a directory on its path, does not exist
  TooManyOpenFiles,  //
  AccessDenied,      // access denied, or the medium write-protected: reading alone may be allowed
  NoSuchDevice,      // the name leads to no device that can be opened
  BadName,           // malformed, a bad path, too long
  Other,             // anything else, a sharing conflict among them
};

struct OpenResult {
  Handle handle = kNoHandle;
  OpenFailure failure = OpenFailure::None;
  ErrorReason reason{};    // the host's own reason when failure is not None
  bool read_only = false;  // opened for reading only
};

struct IoResult {
  std::size_t bytes = 0;     // bytes moved
  ErrorReason failure{};     // why the call failed; bytes may still have moved before it
  bool interrupted = false;  // read_console only: the read was aborted before anything arrived
};

// A file's identity on its host: two handles of one file, under whatever names, have the same.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;

  friend constexpr bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

Handle standard_input();
Handle standard_output();
Handle standard_error();

OpenResult open_file(std::string_view path, Access access, Existence existence);

OpenResult open_input(std::string_view path, Access access);

OpenResult open_for_reading_alongside(std::string_view path);

// The host's reason for an open that the sharing rule refuses.
ErrorReason sharing_conflict();

// The host's reason for a MustNotExist open of a name that is taken.
ErrorReason name_taken();

FileKind kind_of_path(std::string_view path);

FileKind kind_of_handle(Handle handle);

bool is_terminal(Handle handle);

// The name itself is a symbolic link (POSIX) or another reparse point (Windows), whatever it
// leads to, if anywhere; false when there is no such name.
bool is_symbolic_link(std::string_view path);

// Nothing when the host cannot tell.
std::optional<FileIdentity> identity_of(Handle handle);

IoResult read_bytes(Handle handle, std::span<char> buffer);

// As read_bytes, but a read the host reports as aborted (the interrupt key on a waiting console
// read) gives `interrupted` instead of being retried.
IoResult read_console(Handle handle, std::span<char> buffer);

IoResult write_bytes(Handle handle, std::string_view bytes);

// Cuts the file at the handle's current position.
ErrorReason truncate_at_position(Handle handle);

// Takes back the last `bytes` bytes written through the handle: moves its position back by that
// much and cuts the file there.
ErrorReason cut_off_last_written(Handle handle, std::size_t bytes);

ErrorReason close_file(Handle handle);

// Renames `from` to `to`, replacing a file of that name (item 12).
ErrorReason replace_file(std::string_view from, std::string_view to);

ErrorReason remove_file(std::string_view path);

std::size_t absolute_path(std::string_view name, std::span<char> out);

}  // namespace grainmap::host

// A file read whole into memory, for readers that need all of it at once (the table reader,
// which finds a table's dialect before it reads its rows).
//
// Contract of read_whole_file(path):
//  1. The file is opened as open_sample_file opens it (for reading only, never created, also
//     while grainmap classifies it) and read to its end, in blocks of kWholeFileBlock bytes.
//  2. A failure of the host to open, read or close it ends the reading with the host's reason
//     (failed_to_open tells which); the bytes read before it are kept.
//  3. identity is the file's identity on its host (host::identity_of), taken while it is
//     open, so that a program can refuse to write over it under another name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "host/files.h"

namespace grainmap {

inline constexpr std::size_t kWholeFileBlock = std::size_t{1} << 20;

struct WholeFile {
  std::string bytes;
  host::ErrorReason failure{};
  bool failed_to_open = false;
  std::optional<host::FileIdentity> identity;
};

WholeFile read_whole_file(std::string_view path);

}  // namespace grainmap

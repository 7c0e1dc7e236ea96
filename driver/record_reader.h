// Cuts the sample file into lines.
//
// Contract:
//  1. next_record gives the next line without its LF, with one trailing CR removed; a last line
//     without LF is a line; a line that is exactly 0x1A is the end of the file.
//  2. The file is read in blocks of kReadBlockSize bytes (one byte at a time when the source is
//     the process's standard input); the buffer doubles only when one line does not fit in it.
//  3. A failing read gives Failure with status 39; a buffer that cannot grow, status 22.
//  4. The line stays valid until the next call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "host/host.h"

namespace grainmap {

inline constexpr std::size_t kReadBlockSize = 8192;

// Where the reader's bytes come from: the sample file's connection, or memory in tests.
struct ByteSource {
  // One read of at most buffer.size() bytes: bytes > 0, 0 at the end, or an error.
  host::IoResult (*read)(void* context, std::span<char> buffer);
  void* context;
  bool one_byte_reads;  // the source is the process's standard input
};

struct Record {
  enum Kind : std::uint8_t { Line, EndOfFile, Failure };
  Kind kind;
  std::string_view line;  // Line only
  std::int32_t status;    // Failure only: 39 or 22
};

class RecordReader {
 public:
  explicit RecordReader(ByteSource source);
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  ~RecordReader();

  Record next_record();

 private:
  ByteSource source_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  std::size_t unread_begin_ = 0;  // the unread bytes are [unread_begin_, unread_end_)
  std::size_t unread_end_ = 0;
  bool at_end_ = false;
};

}  // namespace grainmap

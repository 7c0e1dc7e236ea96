// Cuts the sample file into lines.
//
// Contract:
//  1. next_record gives the next line without its LF. One trailing CR is removed (a CR anywhere
//     else, and a second CR before it, stay in the line). A last line without LF is a line. A
//     line that is exactly 0x1A (after the CR is removed) is the end of the file: it is taken,
//     and every later call gives EndOfFile too.
//  2. The file is read in blocks: each read asks for the free part of the buffer (kReadBlockSize
//     bytes at the start), or for one byte when the source is the process's standard input. The
//     buffer doubles only when one line does not fit in it; there is no other limit on length.
//  3. A line ends only at an LF or at the end of the file (a read of 0 bytes). A short read is
//     not a line end: on a pipe or a terminal short reads happen in mid-line, and ending the line
//     there would split a sample in two. For a disk file this is the same thing.
//  4. Failure 22: the line does not fit and the buffer cannot grow (or would grow beyond
//     capacity_limit). The rest of that line is skipped by the next call, which gives the line
//     after it. When not even the first block can be had, later calls give EndOfFile.
//  5. Failure 39: the source failed to read. The partial line is dropped and the source is not
//     read again: every later call gives EndOfFile, so a failing device cannot make the caller
//     report the same failure for ever.
//  6. The line stays valid until the next call. Lines are found in place; bytes are copied only
//     when a partial line moves to the front of the buffer or the buffer grows.
//  7. Line taps see every line given, as it is given (after its CR is removed), in the order
//     they were added. add_line_tap adds one, at most kMostLineTaps at a time (a record's line
//     numbers and a checker's own view of the lines); remove_line_tap takes the latest away.
//  8. lines_taken counts every line given so far, blank ones included, and the Ctrl-Z line that
//     ended the file: the number of the line just given. A line that fails with 22 counts when
//     the failure is given.
//  9. ended_at_mark tells that a Ctrl-Z line ended the file. read_past_end_mark, after that (and
//     only then: false otherwise), makes the lines after it readable: next_record gives them as
//     it gives any line, a further Ctrl-Z line among them as an ordinary line, up to the end of
//     the source. grainmap never calls it; a checker of sample files tells with it what grainmap
//     leaves unread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "common/function_ref.h"

namespace grainmap {

inline constexpr std::size_t kReadBlockSize = 8192;
inline constexpr std::int32_t kStatusLineTooLong = 22;
inline constexpr std::int32_t kStatusReadFailure = 39;

// What one read of the source gave: bytes > 0, or 0 at the end, or a failure (whose reason the
// source keeps for itself: the reader only tells the caller that reading failed).
struct SourceRead {
  std::size_t bytes = 0;
  bool failed = false;
};

// One read of at most buffer.size() bytes.
using ReadBytes = FunctionRef<SourceRead(std::span<char> buffer)>;

// Where the reader's bytes come from: the sample file's connection, a file, or memory.
struct ByteSource {
  ReadBytes read;
  bool one_byte_reads = false;  // the process's standard input: leave what follows unread
};

// Sees each line the reader gives (a record's line numbers, a checker's copy of its text).
using LineTap = FunctionRef<void(std::string_view line)>;

inline constexpr std::size_t kMostLineTaps = 2;

struct Record {
  enum Kind : std::uint8_t { Line, EndOfFile, Failure };
  Kind kind;
  std::string_view line;  // Line only
  std::int32_t status;    // -1 for EndOfFile; Failure: 39 or 22
};

class RecordReader {
 public:
  // capacity_limit bounds the buffer; the driver leaves it unbounded, so memory is the limit.
  explicit RecordReader(ByteSource source,
                        std::size_t capacity_limit = std::numeric_limits<std::size_t>::max());
  RecordReader(const RecordReader&) = delete;
  RecordReader& operator=(const RecordReader&) = delete;
  ~RecordReader();

  Record next_record();

  std::uint64_t lines_taken() const { return lines_taken_; }

  bool ended_at_mark() const { return ended_at_mark_; }
  bool read_past_end_mark();

  void add_line_tap(LineTap tap);
  void remove_line_tap();

 private:
  Record take_line(std::size_t line_feed);
  Record take_last_line();
  Record given_line(std::string_view line);
  void note_end_mark();
  bool make_room();
  bool grow_buffer();

  ByteSource source_;
  std::size_t capacity_limit_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0;
  // The unread bytes are [unread_begin_, unread_end_); [unread_begin_, scanned_end_) holds no LF.
  std::size_t unread_begin_ = 0;
  std::size_t scanned_end_ = 0;
  std::size_t unread_end_ = 0;
  bool at_end_ = false;              // the source gave 0 bytes, failed, or a 0x1A line was taken
  bool skipping_long_line_ = false;  // after failure 22: drop bytes up to the next LF
  // Where the lines after a Ctrl-Z line that ended the file start in the buffer, and whether
  // the source had ended by then: what read_past_end_mark takes up again.
  bool ended_at_mark_ = false;
  bool source_ended_at_mark_ = false;
  std::size_t after_mark_ = 0;
  bool past_mark_ = false;  // a Ctrl-Z line is an ordinary line
  std::uint64_t lines_taken_ = 0;
  std::array<std::optional<LineTap>, kMostLineTaps> taps_{};
  std::size_t tap_count_ = 0;
};

}  // namespace grainmap

#include "driver/console_line.h"

#include <array>

#include "common/record_bytes.h"
#include "host/process.h"

namespace grainmap {
namespace {

// One byte of console input; an aborted read yields once, then reads again.
ConnectionRead read_console_byte(char& byte) {
  for (;;) {
    const ConnectionRead read = read_console_bytes({&byte, 1});
    if (!read.got.interrupted) return read;
    host::yield_processor();
  }
}

// Tells whether a console line is only the end mark (0x1A, with a CR before an LF): keeps its
// first two characters and counts them all.
class EndMarkTest {
 public:
  void add(char byte) {
    if (length_ < bytes_.size()) bytes_[length_] = byte;
    ++length_;
  }
  bool empty() const { return length_ == 0; }
  bool is_end_mark(bool ended_by_line_feed) const {
    const bool carriage_return = ended_by_line_feed && length_ == 2 && bytes_[1] == kCarriageReturn;
    return (length_ == 1 || carriage_return) && bytes_[0] == kEndOfFileMark;
  }

 private:
  std::array<char, 2> bytes_{};
  std::size_t length_ = 0;  // characters of the line, before its LF
};

// Stores the line's first characters in the caller's head as they arrive. A CR is stored only
// once the next byte shows that it does not end the line.
class HeadStore {
 public:
  explicit HeadStore(std::span<char> head) : head_(head) {}

  void add(char byte) {
    if (carriage_return_held_) store(kCarriageReturn);
    carriage_return_held_ = byte == kCarriageReturn;
    if (!carriage_return_held_) store(byte);
  }
  // The line ended at an LF: a CR held back ended the line and is not part of it.
  std::size_t ended_by_line_feed() const { return stored_; }
  // The input ended: a CR held back is the line's last character.
  std::size_t ended_by_end_of_input() {
    if (carriage_return_held_) store(kCarriageReturn);
    return stored_;
  }

 private:
  void store(char byte) {
    if (stored_ < head_.size()) head_[stored_++] = byte;
  }

  std::span<char> head_;
  std::size_t stored_ = 0;
  bool carriage_return_held_ = false;
};

}  // namespace

ConsoleLine read_console_line(std::span<char> head) {
  EndMarkTest start;
  HeadStore line(head);
  for (;;) {
    char byte = '\0';
    const ConnectionRead read = read_console_byte(byte);
    if (read.got.failure.failed()) return {0, {kErrorDuringRead, read.connection}};
    if (read.got.bytes == 0) {
      if (start.empty() || start.is_end_mark(false)) {
        return {0, {kEndOfFileDuringRead, read.connection}};
      }
      return {line.ended_by_end_of_input(), {}};
    }
    if (byte == kLineFeed) {
      if (start.is_end_mark(true)) return {0, {kEndOfFileDuringRead, read.connection}};
      return {line.ended_by_line_feed(), {}};
    }
    start.add(byte);
    line.add(byte);
  }
}

}  // namespace grainmap

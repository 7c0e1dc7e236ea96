/*
 * Hands out lines as views into one buffer, whose unread bytes lie between two offsets. Each pass
 * of the loop cuts a line at the next LF, gives what is left once the source has ended, or reads
 * more behind the partial line and searches again. Such a read may move or replace the bytes an
 * earlier view points to.
 */
#include "driver/record_reader.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace grainmap {
namespace {

constexpr char kLineFeed = '\n';
constexpr char kCarriageReturn = '\r';
constexpr char kEndOfFileMark = '\x1A';
constexpr std::int32_t kStatusReadFailure = 39;
constexpr std::int32_t kStatusLineTooLong = 22;

}  // namespace

RecordReader::RecordReader(ByteSource source) : source_(source) {}

RecordReader::~RecordReader() = default;

Record RecordReader::next_record() {
  for (;;) {
    char* const begin = buffer_.get() + unread_begin_;
    char* const end = buffer_.get() + unread_end_;
    char* const line_feed = buffer_ ? std::find(begin, end, kLineFeed) : end;
    std::string_view line;
    if (line_feed != end) {
      line = {begin, static_cast<std::size_t>(line_feed - begin)};
      unread_begin_ += line.size() + 1;
    } else if (at_end_) {
      if (begin == end) return {Record::EndOfFile, {}, -1};
      line = {begin, static_cast<std::size_t>(end - begin)};  // a last line without LF
      unread_begin_ = unread_end_;
    } else {
      // A partial line: move it to the front, make room, read behind it.
      const std::size_t partial = unread_end_ - unread_begin_;
      if (partial > 0 && unread_begin_ > 0) std::memmove(buffer_.get(), begin, partial);
      unread_begin_ = 0;
      unread_end_ = partial;
      // Also true on the first call (0 == 0), which allocates the first block; later only when one
      // line fills the buffer: 8192 bytes without LF grow it to 16384.
      if (partial == capacity_) {
        const std::size_t grown = capacity_ == 0 ? kReadBlockSize : capacity_ * 2;
        std::unique_ptr<char[]> larger(new (std::nothrow) char[grown]);
        if (!larger) return {Record::Failure, {}, kStatusLineTooLong};
        if (partial > 0) std::memcpy(larger.get(), buffer_.get(), partial);
        buffer_ = std::move(larger);
        capacity_ = grown;
      }
      const std::size_t room = source_.one_byte_reads ? 1 : capacity_ - unread_end_;
      const host::IoResult got = source_.read(source_.context, {buffer_.get() + unread_end_, room});
      if (got.error != 0) return {Record::Failure, {}, kStatusReadFailure};
      // The next pass still hands out a partial line before the end is reported.
      if (got.bytes == 0) at_end_ = true;
      unread_end_ += got.bytes;
      continue;
    }
    // Done before the mark test, so 0x1A CR LF ends the file too.
    if (!line.empty() && line.back() == kCarriageReturn) line.remove_suffix(1);
    if (line.size() == 1 && line.front() == kEndOfFileMark) {
      at_end_ = true;
      // Drops whatever follows the mark, so later calls report the end again.
      unread_begin_ = unread_end_;
      return {Record::EndOfFile, {}, -1};
    }
    return {Record::Line, line, 0};
  }
}

}  // namespace grainmap

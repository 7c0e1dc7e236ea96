#include "driver/reader/record_reader.h"

#include <cstring>
#include <new>

#include "common/record_bytes.h"

namespace grainmap {
namespace {

constexpr Record kEndOfFile{Record::EndOfFile, {}, -1};

std::string_view without_carriage_return(std::string_view line) {
  if (!line.empty() && line.back() == kCarriageReturn) line.remove_suffix(1);
  return line;
}

bool is_end_of_file_mark(std::string_view line) {
  return line.size() == 1 && line.front() == kEndOfFileMark;
}

}  // namespace

RecordReader::RecordReader(ByteSource source, std::size_t capacity_limit)
    : source_(source), capacity_limit_(capacity_limit) {}

RecordReader::~RecordReader() = default;

Record RecordReader::next_record() {
  for (;;) {
    // Only bytes that arrived since the last search are searched, so a long line arriving in
    // many small reads costs linear time.
    if (scanned_end_ < unread_end_) {
      const char* const base = buffer_.get();
      const void* const found =
          std::memchr(base + scanned_end_, kLineFeed, unread_end_ - scanned_end_);
      if (found != nullptr) {
        const auto line_feed = static_cast<std::size_t>(static_cast<const char*>(found) - base);
        if (!skipping_long_line_) return take_line(line_feed);
        skipping_long_line_ = false;
        unread_begin_ = scanned_end_ = line_feed + 1;
        continue;
      }
      scanned_end_ = unread_end_;
    }
    if (skipping_long_line_) unread_begin_ = scanned_end_ = unread_end_ = 0;
    if (at_end_) {
      skipping_long_line_ = false;
      if (unread_begin_ == unread_end_) return kEndOfFile;
      return take_last_line();
    }
    if (!make_room()) {
      skipping_long_line_ = true;
      ++lines_taken_;
      // Without even the first block nothing can ever be read: end here rather than fail again.
      if (capacity_ == 0) at_end_ = true;
      return {Record::Failure, {}, kStatusLineTooLong};
    }
    const std::size_t wanted = source_.one_byte_reads ? 1 : capacity_ - unread_end_;
    const SourceRead got = source_.read({buffer_.get() + unread_end_, wanted});
    if (got.failed) {
      at_end_ = true;
      unread_begin_ = scanned_end_ = unread_end_ = 0;
      return {Record::Failure, {}, kStatusReadFailure};
    }
    if (got.bytes == 0) at_end_ = true;
    unread_end_ += got.bytes;
  }
}

// Each way out builds its Record in place: a Record copied out of a local is read back in
// pieces wider than its fields were stored in, which stalls the processor on every line.
Record RecordReader::take_line(std::size_t line_feed) {
  const std::string_view line =
      without_carriage_return({buffer_.get() + unread_begin_, line_feed - unread_begin_});
  unread_begin_ = scanned_end_ = line_feed + 1;
  if (!is_end_of_file_mark(line) || past_mark_) return given_line(line);
  ++lines_taken_;
  note_end_mark();
  at_end_ = true;
  unread_begin_ = scanned_end_ = unread_end_;
  return kEndOfFile;
}

Record RecordReader::take_last_line() {
  const std::string_view line =
      without_carriage_return({buffer_.get() + unread_begin_, unread_end_ - unread_begin_});
  unread_begin_ = scanned_end_ = unread_end_;
  if (!is_end_of_file_mark(line) || past_mark_) return given_line(line);
  ++lines_taken_;
  note_end_mark();
  return kEndOfFile;
}

// The bytes after the mark stay in the buffer, unread: nothing is read after it.
void RecordReader::note_end_mark() {
  ended_at_mark_ = true;
  source_ended_at_mark_ = at_end_;
  after_mark_ = unread_begin_;
}

bool RecordReader::read_past_end_mark() {
  if (!ended_at_mark_) return false;
  ended_at_mark_ = false;
  past_mark_ = true;
  at_end_ = source_ended_at_mark_;
  unread_begin_ = scanned_end_ = after_mark_;
  return true;
}

Record RecordReader::given_line(std::string_view line) {
  ++lines_taken_;
  for (std::size_t i = 0; i < tap_count_; ++i) (*taps_[i])(line);
  return {Record::Line, line, 0};
}

void RecordReader::add_line_tap(LineTap tap) {
  if (tap_count_ < kMostLineTaps) taps_[tap_count_++] = tap;
}

void RecordReader::remove_line_tap() {
  if (tap_count_ > 0) taps_[--tap_count_].reset();
}

// Moves the partial line to the front and makes sure at least one byte is free behind it.
bool RecordReader::make_room() {
  const std::size_t partial = unread_end_ - unread_begin_;
  if (unread_begin_ > 0) {
    if (partial > 0) std::memmove(buffer_.get(), buffer_.get() + unread_begin_, partial);
    unread_begin_ = 0;
    scanned_end_ = unread_end_ = partial;
  }
  return unread_end_ < capacity_ || grow_buffer();
}

bool RecordReader::grow_buffer() {
  if (capacity_ != 0 && capacity_ > capacity_limit_ / 2) return false;
  const std::size_t grown = capacity_ == 0 ? kReadBlockSize : capacity_ * 2;
  if (grown > capacity_limit_) return false;
  std::unique_ptr<char[]> larger(new (std::nothrow) char[grown]);
  if (!larger) return false;
  if (unread_end_ > 0) std::memcpy(larger.get(), buffer_.get(), unread_end_);
  buffer_ = std::move(larger);
  capacity_ = grown;
  return true;
}

}  // namespace grainmap

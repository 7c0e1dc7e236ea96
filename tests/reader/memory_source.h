// A sample file in memory, read through the same ByteSource the driver gives the reader; a
// line in memory that ends where its block ends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "driver/reader/record_reader.h"

namespace grainmap::testing {

inline constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

class MemorySource {
 public:
  // most_per_read: reads give at most this many bytes (short reads, as on a pipe);
  // fail_at_read: that read (counting from 0) fails.
  explicit MemorySource(std::string text, std::size_t most_per_read = kNever,
                        std::size_t fail_at_read = kNever, bool one_byte_reads = false)
      : text_(std::move(text)),
        most_per_read_(most_per_read),
        fail_at_read_(fail_at_read),
        one_byte_reads_(one_byte_reads) {}

  ByteSource source() { return {ReadBytes::to<&MemorySource::read>(*this), one_byte_reads_}; }

  // The size of every read asked for.
  const std::vector<std::size_t>& asked() const { return asked_; }

 private:
  SourceRead read(std::span<char> buffer) {
    asked_.push_back(buffer.size());
    if (asked_.size() - 1 == fail_at_read_) return {0, true};
    const std::size_t n = std::min({buffer.size(), most_per_read_, text_.size() - offset_});
    std::copy_n(text_.data() + offset_, n, buffer.data());
    offset_ += n;
    return {n, false};
  }

  std::string text_;
  std::size_t most_per_read_;
  std::size_t fail_at_read_;
  bool one_byte_reads_;
  std::size_t offset_ = 0;
  std::vector<std::size_t> asked_;
};

// One line in a heap block of its own, so that the line ends where the block does: a read past
// the line's end leaves the block, and AddressSanitizer stops the test there. With `past_end`,
// the block holds one byte more behind the line, outside the view: a read past the end then
// sees that byte, chosen to change what the line says, so that an optimised build without the
// sanitizer reads the line wrongly too.
class LineAtBlockEnd {
 public:
  explicit LineAtBlockEnd(std::string_view line, std::optional<char> past_end = std::nullopt)
      : size_(line.size()), block_(new char[line.size() + (past_end ? 1 : 0)]) {
    std::copy(line.begin(), line.end(), block_.get());
    if (past_end) block_[size_] = *past_end;
  }

  std::string_view line() const { return {block_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> block_;
};

}  // namespace grainmap::testing

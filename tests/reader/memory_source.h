// A sample file in memory, read through the same ByteSource the driver gives the reader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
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

  ByteSource source() { return {read, this, one_byte_reads_}; }

  // The size of every read asked for.
  const std::vector<std::size_t>& asked() const { return asked_; }

 private:
  static SourceRead read(void* context, std::span<char> buffer) {
    auto& self = *static_cast<MemorySource*>(context);
    self.asked_.push_back(buffer.size());
    if (self.asked_.size() - 1 == self.fail_at_read_) return {0, true};
    const std::size_t n =
        std::min({buffer.size(), self.most_per_read_, self.text_.size() - self.offset_});
    std::copy_n(self.text_.data() + self.offset_, n, buffer.data());
    self.offset_ += n;
    return {n, false};
  }

  std::string text_;
  std::size_t most_per_read_;
  std::size_t fail_at_read_;
  bool one_byte_reads_;
  std::size_t offset_ = 0;
  std::vector<std::size_t> asked_;
};

}  // namespace grainmap::testing

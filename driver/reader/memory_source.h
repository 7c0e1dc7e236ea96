// Bytes in memory as the reader's source: a record read again, a file the web page was handed.
//
// Contract: source() gives the bytes in order, as many as each read asks for, then 0 bytes (the
// end) for ever; never a failure. taken() is how many have been given so far. The bytes stay
// the caller's and must outlive the source.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

#include "driver/reader/record_reader.h"

namespace grainmap {

class MemorySource {
 public:
  explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}

  ByteSource source() { return {ReadBytes::to<&MemorySource::read>(*this)}; }

  std::size_t taken() const { return taken_; }

  SourceRead read(std::span<char> buffer) {
    const std::size_t n = std::min(buffer.size(), bytes_.size() - taken_);
    std::copy_n(bytes_.data() + taken_, n, buffer.data());
    taken_ += n;
    return {n, false};
  }

 private:
  std::string_view bytes_;
  std::size_t taken_ = 0;
};

}  // namespace grainmap

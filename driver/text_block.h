// A text assembled in place in fixed storage, for records and reports that must be built
// without allocating (a report is made when memory may have run out).
//
// Contract: appending beyond the capacity is a fault of the program, not of its input (every
// text built here has a known longest form that fits); it ends the process at once with
// SIGABRT rather than cut a record or a report short in silence.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace grainmap {

template <std::size_t Capacity>
class TextBlock {
 public:
  TextBlock& operator<<(std::string_view text) {
    if (text.size() > Capacity - length_) std::abort();
    text.copy(bytes_.data() + length_, text.size());
    length_ += text.size();
    return *this;
  }

  TextBlock& operator<<(long long value) {
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    return *this << std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data()));
  }

  // `text` cut or filled with blanks on the right to `width` characters.
  TextBlock& left_aligned(std::string_view text, std::size_t width) {
    text = text.substr(0, width);
    *this << text;
    return blanks(width - text.size());
  }

  // `text` cut, or filled with blanks on the left, to `width` characters.
  TextBlock& right_aligned(std::string_view text, std::size_t width) {
    text = text.substr(0, width);
    blanks(width - text.size());
    return *this << text;
  }

  TextBlock& blanks(std::size_t count) {
    if (count > Capacity - length_) std::abort();
    std::fill_n(bytes_.data() + length_, count, ' ');
    length_ += count;
    return *this;
  }

  std::string_view view() const { return {bytes_.data(), length_}; }

 private:
  std::array<char, Capacity> bytes_;
  std::size_t length_ = 0;
};

}  // namespace grainmap

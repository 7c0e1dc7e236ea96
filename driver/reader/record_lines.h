// The lines of the sample file that a record of read_sample spans, as grainmap-check, the web
// page and the R package number it.
//
// Contract:
//  1. RecordLines adds a line tap to the reader for as long as it lives (it is the latest tap
//     when it goes); start() goes before each call of read_sample.
//  2. first() is the number, from 1, of the call's first line that is not blank (holds more
//     than blanks and tabs): the blank lines before a record belong to none. A call that took
//     no such line gives last(), the line it stopped on.
//  3. last() is the number of the last line the call took. Every line of the file counts,
//     blank ones and the Ctrl-Z line included.
//  4. record_started() tells that the call has taken a line that is not blank; a later line tap
//     sees it already set for that line.
#pragma once

#include <cstdint>
#include <string_view>

#include "driver/reader/record_reader.h"

namespace grainmap {

class RecordLines {
 public:
  explicit RecordLines(RecordReader& reader) : reader_(reader) {
    reader_.add_line_tap(LineTap::to<&RecordLines::see>(*this));
  }
  RecordLines(const RecordLines&) = delete;
  RecordLines& operator=(const RecordLines&) = delete;
  ~RecordLines() { reader_.remove_line_tap(); }

  void start() { first_ = 0; }

  std::uint64_t first() const { return first_ != 0 ? first_ : last(); }

  // The call has taken a line that is not blank: its record has begun.
  bool record_started() const { return first_ != 0; }
  std::uint64_t last() const { return reader_.lines_taken(); }

 private:
  void see(std::string_view line) {
    const bool blank = line.find_first_not_of(" \t") == std::string_view::npos;
    if (first_ == 0 && !blank) first_ = reader_.lines_taken();
  }

  RecordReader& reader_;
  std::uint64_t first_ = 0;
};

}  // namespace grainmap

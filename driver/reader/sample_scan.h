// The full scan of one call of read_sample, over the lines it takes: what read_sample runs when
// its plain-line shortcut (plain_line.h) does not apply, and what a checker of sample files
// watches (sample_trace.h). Not installed: the reader's own, and its tests'.
//
// Contract:
//  1. scan_sample(reader, first_line) reads one call's pair as read_sample does from
//     `first_line`, a line just taken from `reader` (sample_reader.h gives every rule).
//  2. With an observer, the scan tells it each value an item gave, sand first, as it is given:
//     its kind, the value (0.0 for a null or a failure), the number of the line the item
//     stands on, whether a repeat gave it, and for a truth value its text as written (valid
//     until the scan takes another line). A slash is told once, as Slash. The call's end is
//     told with the read: where the scan stopped, the line it stopped on (valid until the reader
//     takes its next line) and the position on it just after the last item it took.
//  3. scan_numbers_on_line(line, from, see) reads on along `line` from `from` as the call would
//     read further values after its second, never onto another line: see(number) for each number
//     item that converts, up to the end of the line or the first item that is no such number (a
//     null, a slash, a truth value, a quoted text, a repeat, a pair, a text no number form
//     accepts).
//  4. The caller holds IEEE arithmetic (common/ieee_arithmetic.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/function_ref.h"
#include "driver/reader/record_reader.h"
#include "driver/reader/sample_reader.h"

namespace grainmap {

struct ScannedValue {
  enum Kind : std::uint8_t { Null, Slash, Number, Truth, Failure };
  Kind kind = Null;
  float value = 0.0f;
  std::uint64_t line = 0;
  bool repeat = false;            // given by a repeat "n*item"
  bool second_of_repeat = false;  // the clay, given by the repeat that gave the sand
  std::string_view truth_text;    // Truth only
};

using ValueObserver = FunctionRef<void(const ScannedValue& value)>;

struct ObservedRead {
  SampleRead read;
  std::string_view last_line;
  std::size_t stopped_at = 0;
};

SampleRead scan_sample(RecordReader& reader, std::string_view first_line);
ObservedRead scan_sample(RecordReader& reader, std::string_view first_line, ValueObserver observer);

struct NumberOnLine {
  float value = 0.0f;
  std::size_t begin = 0;  // where its text starts on the line
  std::size_t end = 0;    // just after its text
};

void scan_numbers_on_line(std::string_view line, std::size_t from,
                          FunctionRef<void(const NumberOnLine& number)> see);

}  // namespace grainmap

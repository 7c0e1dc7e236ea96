// What a checker of sample files learns of a call beyond its outcome, and what the rest of a
// line would give were it read on. grainmap itself never asks: it calls read_sample.
//
// Contract:
//  1. read_sample_traced reads exactly as read_sample does (a plain line without the full scan,
//     as read_sample reads it, with the trace the full scan would give: plain_line.h) and fills
//     `trace` for that call:
//     - values: one for each value an item gave before the call ended, sand first: its kind,
//       the value it gave, the number of the line its item stands on (lines_taken then), and
//       for a truth value its text as written (".false.", "falta"). A null gives 0.0; a first
//       value that failed to convert is a Failure. A slash gives no value: `slash` says a
//       slash ended the call.
//     - last_line and stopped_at: the line the call stopped on and the position on it just
//       after the last item the scan took. last_line stays valid until the reader takes its
//       next line. A call that took no line leaves them empty.
//  2. numbers_read_on(line, from) reads on along `line` from `from` as the call would read a
//     third value, a fourth and so on after its second, with the same separators, but never
//     onto another line: one entry per number item (its value and where its text stands), up
//     to the end of the line or the first item that is not a number that converts (a null, a
//     slash, a truth value, a quoted text, a repeat, a pair, a text no number form accepts).
//  3. Both compute in IEEE arithmetic whatever the caller's modes (common/ieee_arithmetic.h).
//  4. Both watch the reader's own scan (sample_scan.h), which reads the same call for
//     read_sample: what they tell is what grainmap reads.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "driver/reader/sample_reader.h"
#include "driver/reader/sample_scan.h"

namespace grainmap {

// values[i] is what the scan told of value i (sample_scan.h), never a Slash: `slash` tells that.
// Its truth_text is left empty, since the scan's view of it ends with its line: truth_texts[i]
// keeps the text.
struct SampleTrace {
  std::array<ScannedValue, 2> values;
  std::array<std::string, 2> truth_texts;
  std::size_t value_count = 0;
  bool slash = false;
  std::string_view last_line;
  std::size_t stopped_at = 0;
};

SampleRead read_sample_traced(RecordReader& reader, SampleTrace& trace);

std::vector<NumberOnLine> numbers_read_on(std::string_view line, std::size_t from);

}  // namespace grainmap

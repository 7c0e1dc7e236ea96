// grainmap-check's reading of one sample file: the records grainmap would write for it, and
// what in them a user should look at.
//
// Contract of check_samples(file_name, source, write_line):
//  1. The file is read from `source` with grainmap's own reader, call by call until the end,
//     exactly as grainmap reads it: a line holding only Ctrl-Z ends it, and lines after it are
//     never read. Every line number is the input's own, blank lines included.
//  2. One record per call that grainmap would write a line for: a sample (Ok) or a bad record
//     (Error). A call that ends the file gives no record, even when it had found a first value.
//     A record's lines are those the call took from its first line that is not blank (holds
//     more than blanks and tabs): blank lines before a record belong to none.
//  3. Each finding is one line handed to `write_line`, ending in LF, starting with the file name
//     and the lines it is about: "FILE:LINE: " or, for a record over several lines,
//     "FILE:FIRST-LAST: ". Findings come in the order of their first line; for one record, the
//     record's own finding comes before the warnings about its lines.
//       error: bad record (CAUSE): TEXT         a record grainmap reports as ERROR
//       warning: decimal comma in TEXT: ...     a line with a comma between two digits
//       warning: cut label: ...                 a sample whose label was cut at 42 characters
//       note: unknown texture: ...              a sample no class holds
//     TEXT is each line the call took, quoted (shown_text.h); a record over more than
//     kShownRecordLines lines shows its first ones, "...", and its last one.
//  4. Counts: a sample counts once in each class that holds it (a point on a boundary counts in
//     every class it touches, also in one whose name a cut label drops), so the class counts
//     may add up to more than the samples; in_several_classes says how many such samples there
//     are. Warnings are counted one per finding: decimal commas per line, cut labels per record.
//  5. A read failure of the source ends the check at once: read_failed is set, the counts are
//     those so far, and what the failing call had taken gives no finding.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "driver/reader/record_reader.h"
#include "texture/class_table.h"

namespace grainmap::check {

inline constexpr std::size_t kShownRecordLines = 4;

struct CheckCounts {
  std::uint64_t records = 0;  // samples plus bad records: the lines grainmap would write
  std::uint64_t samples = 0;
  std::uint64_t bad_records = 0;
  std::uint64_t unknown_textures = 0;
  std::uint64_t in_several_classes = 0;
  std::array<std::uint64_t, kTextureClasses.size()> in_class{};
  std::uint64_t decimal_commas = 0;  // lines
  std::uint64_t cut_labels = 0;      // records

  // A bad record or a warning: what makes the exit status 1.
  bool found_something() const { return bad_records + decimal_commas + cut_labels > 0; }
};

struct CheckResult {
  CheckCounts counts;
  bool read_failed = false;
};

// Receives one complete line of output, with its LF.
using LineSink = std::function<void(std::string_view line)>;

CheckResult check_samples(std::string_view file_name, ByteSource source,
                          const LineSink& write_line);

// The file's summary: one "FILE: NAME: COUNT" line per count, in a fixed order (records,
// samples, bad records, unknown textures, in several classes, each class in table order as
// "class NAME", decimal comma warnings, cut label warnings).
std::string summary(std::string_view file_name, const CheckCounts& counts);

}  // namespace grainmap::check

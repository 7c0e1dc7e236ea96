// One sample file read for the web page, with the programs' own code: what grainmap writes for
// it, what grainmap-check finds in it, and the picture grainmap-plot draws of it, all from one
// reading of its bytes.
//
// Contract of read_sample_sheet(name, bytes, progress):
//  1. The bytes are read once, by check::check_samples (check/sample_check.h), which reads them
//     with grainmap's reader, call by call, as grainmap reads them. Each call that grainmap
//     writes a report line for is a record, in file order: a sample (Ok) with its pair and the
//     rows of kTextureClasses that hold it (no row is unknown texture), or a bad record (Error)
//     with the pair (0, 0). A record's lines are those its call took from its first line that
//     is not blank to the line it stopped on; line numbers start at 1.
//  2. The findings are check_samples' own values for the file under `name` (its name, too, is
//     checked), each with the record whose lines hold its
//     first line (kNoRecord for one about no record: a cut-off sample, lines after a Ctrl-Z
//     line). Only the first kMostFindingsKept are kept; findings_found counts them all.
//     `summary` is check::summary_counts of the file's counts, in its order.
//  3. A file of more than kLargestSampleFile bytes is not read: too_large is set and nothing
//     else. Within that limit every line number fits 32 bits.
//  4. `progress(done, total)` is called now and then while reading, with done growing up to
//     total, the file's size; it may not touch the sheet.
//  5. report() over all records is grainmap.out as grainmap writes it for the same file:
//     put_report_line for a sample, kErrorLine for a bad record (texture/report_line.h). csv()
//     is a table for spreadsheets, one CR LF line per record after the head
//     "line,sand,clay,label": the record's first line, the two fixed-point fields without their
//     leading blanks, and the report's label (for a bad record, two empty fields and the error
//     text). Both come in pieces of records, so that a large file's never has to be held whole.
//     plot() is render_plot of the samples under `name`, as grainmap-plot draws them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "check/findings.h"
#include "common/function_ref.h"
#include "plot/sample_tally.h"
#include "texture/texture_label.h"

namespace grainmap::web {

// The page keeps the file, its records and its findings in memory, at most a few times its size.
inline constexpr std::size_t kLargestSampleFile = std::size_t{64} << 20;
inline constexpr std::size_t kMostFindingsKept = 100'000;
inline constexpr std::uint32_t kNoRecord = std::numeric_limits<std::uint32_t>::max();

struct SheetRecord {
  float sand = 0.0f;
  float clay = 0.0f;
  std::uint32_t first_line = 0;
  std::uint32_t last_line = 0;
  ClassRows rows = 0;
  bool ok = false;
};

struct SheetFinding {
  check::Finding finding;
  std::uint32_t record = kNoRecord;
};

struct SampleSheet {
  std::string name;
  bool too_large = false;
  std::vector<SheetRecord> records;
  std::vector<SheetFinding> findings;  // in the order of their first line
  std::uint64_t findings_found = 0;
  std::vector<check::SummaryCount> summary;
  plot::SampleTally tally;

  // The report's and the table's lines of records [first, first + count), or as many as
  // there are; the table's head comes with its first record.
  std::string report(std::size_t first, std::size_t count) const;
  std::string csv(std::size_t first, std::size_t count) const;
  std::string plot() const;

  std::span<const SheetRecord> records_from(std::size_t first, std::size_t count) const;

  // The first record whose last line is `line` or after it; records.size() when there is none.
  std::size_t record_at_line(std::uint64_t line) const;

  // The findings whose first line lies in records [first, first + count): a range of findings.
  std::pair<std::size_t, std::size_t> findings_of_records(std::size_t first,
                                                          std::size_t count) const;
};

using Progress = FunctionRef<void(std::size_t done, std::size_t total)>;

SampleSheet read_sample_sheet(std::string_view name, std::span<const char> bytes,
                              Progress progress);

// The report's label of a record: its classes' names joined by "/" and cut as grainmap cuts
// them, "unknown texture" for none; the error text, without its blank and line end, for a bad
// record.
std::string report_label(const SheetRecord& record);

}  // namespace grainmap::web

/*
 * Reads a sample file once and keeps the result in a SampleSheet, from which the member functions
 * below build report text, CSV text, a plot and lookups by line. The checker pulls bytes through
 * BytesWithProgress, which reports progress, and pushes records and findings into SheetKeeper,
 * which fills the sheet. The lookups are binary searches, so they rely on records and findings
 * staying in line order. Report and CSV are made from the stored records on each call, without
 * going back to the bytes.
 */
#include "web/sample_sheet.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "check/sample_check.h"
#include "driver/reader/memory_source.h"
#include "driver/reader/record_reader.h"
#include "plot/svg_plot.h"
#include "texture/fixed_field.h"
#include "texture/report_line.h"

namespace grainmap::web {
namespace {

constexpr std::size_t kProgressStep = std::size_t{1} << 20;
constexpr std::string_view kCsvHead = "line,sand,clay,label\r\n";

// The file's bytes as the reader's source, telling how far reading has come.
class BytesWithProgress {
 public:
  BytesWithProgress(std::span<const char> bytes, Progress progress)
      : bytes_({bytes.data(), bytes.size()}), total_(bytes.size()), progress_(progress) {}

  // The source calls read on this object, so the object has to stay in place for as long as the
  // source is in use.
  ByteSource source() { return {ReadBytes::to<&BytesWithProgress::read>(*this)}; }

 private:
  SourceRead read(std::span<char> buffer) {
    const std::size_t before = bytes_.taken();
    const SourceRead got = bytes_.read(buffer);
    // Progress is told when a read crosses a multiple of kProgressStep: going from 1,000,000 to
    // 1,065,536 bytes taken moves the quotient from 0 to 1. A read that yields nothing also tells
    // it, so an empty file still gets a call, with (0, 0).
    if (bytes_.taken() / kProgressStep != before / kProgressStep || got.bytes == 0) {
      progress_(bytes_.taken(), total_);
    }
    return got;
  }

  MemorySource bytes_;
  std::size_t total_;
  Progress progress_;
};

// What check_samples hands over, kept in the sheet: each record, the plot's tally of the
// samples, and the findings with the record that holds each.
class SheetKeeper {
 public:
  explicit SheetKeeper(SampleSheet& sheet) : sheet_(sheet) {}

  void keep_record(const check::CheckedRecord& checked) {
    SheetRecord record;
    record.first_line = static_cast<std::uint32_t>(checked.first_line);
    record.last_line = static_cast<std::uint32_t>(checked.last_line);
    // A bad record keeps the defaults of SheetRecord, zero sand and clay, no rows and ok false,
    // and enters the tally only as a count.
    if (checked.outcome.kind == ReadOutcome::Ok) {
      record.sand = checked.pair.sand;
      record.clay = checked.pair.clay;
      record.rows = checked.classes;
      record.ok = true;
      sheet_.tally.add_classified(record.sand, record.clay, record.rows);
    } else {
      sheet_.tally.count_bad_record();
    }
    sheet_.records.push_back(record);
  }

  // Findings come after the record they are about: a finding within the latest record's lines
  // belongs to it, any other to none.
  void keep_finding(const check::Finding& finding) {
    // Counted before the limit is tested, so findings_found goes on rising once the list is full.
    ++sheet_.findings_found;
    if (sheet_.findings.size() == kMostFindingsKept) return;
    std::uint32_t record = kNoRecord;
    if (!sheet_.records.empty()) {
      const SheetRecord& latest = sheet_.records.back();
      if (finding.first_line >= latest.first_line && finding.first_line <= latest.last_line) {
        record = static_cast<std::uint32_t>(sheet_.records.size() - 1);
      }
    }
    sheet_.findings.push_back({finding, record});
  }

 private:
  SampleSheet& sheet_;
};

}  // namespace

SampleSheet read_sample_sheet(std::string_view name, std::span<const char> bytes,
                              Progress progress) {
  SampleSheet sheet;
  sheet.name = name;
  // A file of exactly the limit is still read. The limit also keeps line numbers small enough for
  // the 32-bit casts in SheetKeeper.
  if (bytes.size() > kLargestSampleFile) {
    sheet.too_large = true;
    return sheet;
  }
  BytesWithProgress source(bytes, progress);
  SheetKeeper keeper(sheet);
  const check::CheckResult checked = check::check_samples(
      source.source(), check::FindingSink::to<&SheetKeeper::keep_finding>(keeper),
      check::CheckedRecordSink::to<&SheetKeeper::keep_record>(keeper), name);
  sheet.summary = check::summary_counts(checked.counts);
  return sheet;
}

std::string report_label(const SheetRecord& record) {
  if (!record.ok) return std::string(kErrorText);
  return std::string(label_of_rows(record.rows).report_names());
}

std::span<const SheetRecord> SampleSheet::records_from(std::size_t first, std::size_t count) const {
  // Clamping first before the subtraction keeps it from wrapping, and first + count is never
  // formed, so a huge count is fine. With 10 records, (8, 5) gives the last two and (12, 5) gives
  // an empty span.
  first = std::min(first, records.size());
  return std::span(records).subspan(first, std::min(count, records.size() - first));
}

std::string SampleSheet::report(std::size_t first, std::size_t count) const {
  const std::span<const SheetRecord> taken = records_from(first, count);
  std::string text;
  // Room is made for the longest possible line of each record, the lines are written through a
  // bare pointer, and the unused tail is cut off at the end. No line written here, kErrorLine
  // included, may be longer than kLongestReportLine.
  text.resize(taken.size() * kLongestReportLine);
  char* at = text.data();
  for (const SheetRecord& record : taken) {
    if (record.ok) {
      at = put_report_line(at, record.sand, record.clay, label_of_rows(record.rows));
    } else {
      at = std::copy(kErrorLine.begin(), kErrorLine.end(), at);
    }
  }
  text.resize(static_cast<std::size_t>(at - text.data()));
  return text;
}

std::string SampleSheet::csv(std::size_t first, std::size_t count) const {
  // The head depends on first alone, so a sheet without records still gives it for first 0, and
  // pieces that start later can be appended directly.
  std::string text(first == 0 ? kCsvHead : "");
  // A 32-bit line number has at most 10 digits, so to_chars has room enough and its error code
  // needs no look.
  std::array<char, 16> digits;
  for (const SheetRecord& record : records_from(first, count)) {
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), record.first_line);
    text.append(digits.data(), end.ptr);
    text += ',';
    if (record.ok) {
      text += fixed_field(record.sand).trimmed();
      text += ',';
      text += fixed_field(record.clay).trimmed();
    } else {
      text += ',';
    }
    text += ',';
    text += report_label(record);
    text += kLineEnd;
  }
  return text;
}

std::string SampleSheet::plot() const { return plot::render_plot(tally, name); }

std::pair<std::size_t, std::size_t> SampleSheet::findings_of_records(std::size_t first,
                                                                     std::size_t count) const {
  // A count of 0 must leave here, since the index of the last record below would otherwise fall
  // before first.
  if (count == 0 || first >= records.size()) return {0, 0};
  const std::uint32_t from = records[first].first_line;
  const std::uint32_t to = records[std::min(first + count, records.size()) - 1].last_line;
  const auto by_line = [](const SheetFinding& kept, std::uint32_t line) {
    return kept.finding.first_line < line;
  };
  const auto begin = std::lower_bound(findings.begin(), findings.end(), from, by_line);
  const auto end = std::lower_bound(begin, findings.end(), to + 1, by_line);
  return {static_cast<std::size_t>(begin - findings.begin()),
          static_cast<std::size_t>(end - findings.begin())};
}

std::size_t SampleSheet::record_at_line(std::uint64_t line) const {
  const auto found = std::lower_bound(
      records.begin(), records.end(), line,
      [](const SheetRecord& record, std::uint64_t wanted) { return record.last_line < wanted; });
  return static_cast<std::size_t>(found - records.begin());
}

}  // namespace grainmap::web

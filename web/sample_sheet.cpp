#include "web/sample_sheet.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "check/sample_check.h"
#include "driver/reader/record_lines.h"
#include "driver/reader/record_reader.h"
#include "driver/reader/sample_reader.h"
#include "plot/svg_plot.h"
#include "texture/classify_texture.h"
#include "texture/fixed_field.h"
#include "texture/report_line.h"

namespace grainmap::web {
namespace {

constexpr std::size_t kProgressStep = std::size_t{1} << 20;
constexpr std::string_view kCsvHead = "line,sand,clay,label\r\n";

// The file's bytes as the reader's source, telling how far reading has come.
class BytesSource {
 public:
  BytesSource(std::span<const char> bytes, std::size_t done_before, std::size_t total,
              const Progress& progress)
      : bytes_(bytes), done_before_(done_before), total_(total), progress_(progress) {}

  ByteSource source() { return {read, this, false}; }

 private:
  static SourceRead read(void* context, std::span<char> buffer) {
    auto& self = *static_cast<BytesSource*>(context);
    const std::size_t n = std::min(buffer.size(), self.bytes_.size() - self.at_);
    std::copy_n(self.bytes_.data() + self.at_, n, buffer.data());
    self.at_ += n;
    if (self.at_ / kProgressStep != (self.at_ - n) / kProgressStep || n == 0) {
      self.progress_(self.done_before_ + self.at_, self.total_);
    }
    return {n, false};
  }

  std::span<const char> bytes_;
  std::size_t done_before_;
  std::size_t total_;
  const Progress& progress_;
  std::size_t at_ = 0;
};

// grainmap's record loop without its writes: one record per call that gives a report line, and
// the plot's tally of the same calls.
class RecordPass {
 public:
  RecordPass(SampleSheet& sheet, ByteSource source)
      : sheet_(sheet), reader_(source), lines_(reader_) {}

  void run() {
    for (;;) {
      lines_.start();
      const SampleRead read = read_sample(reader_);
      SheetRecord record;
      switch (read.outcome.kind) {
        case ReadOutcome::EndOfFile: return;
        case ReadOutcome::Ok:
          record.sand = read.pair.sand;
          record.clay = read.pair.clay;
          record.rows = class_memberships(read.pair.sand, read.pair.clay);
          record.ok = true;
          sheet_.tally.add_sample(read.pair.sand, read.pair.clay);
          break;
        case ReadOutcome::Error: sheet_.tally.count_bad_record(); break;
      }
      record.last_line = static_cast<std::uint32_t>(lines_.last());
      record.first_line = static_cast<std::uint32_t>(lines_.first());
      sheet_.records.push_back(record);
    }
  }

 private:
  SampleSheet& sheet_;
  RecordReader reader_;
  RecordLines lines_;
};

// "12: " or "12-14: " at the start of `text`: the lines, and the text after the head.
struct FindingHead {
  bool found = false;
  std::uint32_t first_line = 0;
  std::uint32_t last_line = 0;
  std::string_view rest;
};

FindingHead finding_head(std::string_view text) {
  FindingHead head;
  const char* const end = text.data() + text.size();
  const auto first = std::from_chars(text.data(), end, head.first_line);
  if (first.ec != std::errc{}) return head;
  const char* at = first.ptr;
  head.last_line = head.first_line;
  if (at != end && *at == '-') {
    const auto last = std::from_chars(at + 1, end, head.last_line);
    if (last.ec != std::errc{}) return head;
    at = last.ptr;
  }
  const std::string_view after(at, static_cast<std::size_t>(end - at));
  if (!after.starts_with(": ")) return head;
  head.found = true;
  head.rest = after.substr(2);
  return head;
}

std::string_view without_line_end(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  return line;
}

// The index of the record whose lines hold `line`, kNoRecord when none does.
std::uint32_t record_holding(const std::vector<SheetRecord>& records, std::uint32_t line) {
  const auto after = std::upper_bound(
      records.begin(), records.end(), line,
      [](std::uint32_t wanted, const SheetRecord& record) { return wanted < record.first_line; });
  if (after == records.begin()) return kNoRecord;
  const auto holding = std::prev(after);
  if (line > holding->last_line) return kNoRecord;
  return static_cast<std::uint32_t>(holding - records.begin());
}

void keep_finding(SampleSheet& sheet, std::string_view line) {
  ++sheet.findings_found;
  if (sheet.findings.size() == kMostFindingsKept) return;
  line = without_line_end(line);
  SheetFinding finding;
  const std::string_view prefix = line.substr(0, std::min(line.size(), sheet.name.size() + 1));
  const FindingHead head =
      prefix == sheet.name + ":" ? finding_head(line.substr(prefix.size())) : FindingHead{};
  if (head.found) {
    finding.first_line = head.first_line;
    finding.last_line = head.last_line;
    finding.record = record_holding(sheet.records, head.first_line);
    finding.text = head.rest;
  } else {
    finding.text = line;  // a finding of another form: kept whole, about no line
  }
  sheet.findings.push_back(std::move(finding));
}

// check::summary's "NAME: what: count" lines.
std::vector<SheetCount> summary_counts(const SampleSheet& sheet, const check::CheckCounts& counts) {
  std::vector<SheetCount> parsed;
  const std::string text = check::summary(sheet.name, counts);
  const std::string prefix = sheet.name + ": ";
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (!line.starts_with(prefix)) continue;
    line.remove_prefix(prefix.size());
    const std::size_t colon = line.rfind(": ");
    if (colon == std::string_view::npos) continue;
    SheetCount count{std::string(line.substr(0, colon)), 0};
    const std::string_view digits = line.substr(colon + 2);
    std::from_chars(digits.data(), digits.data() + digits.size(), count.count);
    parsed.push_back(std::move(count));
  }
  return parsed;
}

std::string_view trimmed_field(const FixedField& field) {
  const std::string_view text = field.view();
  return text.substr(std::min(text.find_first_not_of(' '), text.size()));
}

}  // namespace

SampleSheet read_sample_sheet(std::string_view name, std::span<const char> bytes,
                              const Progress& progress) {
  SampleSheet sheet;
  sheet.name = name;
  if (bytes.size() > kLargestSampleFile) {
    sheet.too_large = true;
    return sheet;
  }
  const std::size_t total = 2 * bytes.size();
  {
    BytesSource source(bytes, 0, total, progress);
    RecordPass(sheet, source.source()).run();
  }
  BytesSource source(bytes, bytes.size(), total, progress);
  const check::CheckResult checked = check::check_samples(
      sheet.name, source.source(), [&sheet](std::string_view line) { keep_finding(sheet, line); });
  sheet.summary = summary_counts(sheet, checked.counts);
  return sheet;
}

std::string report_label(const SheetRecord& record) {
  if (!record.ok) return std::string(kErrorText);
  return std::string(label_of_rows(record.rows).report_names());
}

std::span<const SheetRecord> SampleSheet::records_from(std::size_t first, std::size_t count) const {
  first = std::min(first, records.size());
  return std::span(records).subspan(first, std::min(count, records.size() - first));
}

std::string SampleSheet::report(std::size_t first, std::size_t count) const {
  const std::span<const SheetRecord> taken = records_from(first, count);
  std::string text;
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
  std::string text(first == 0 ? kCsvHead : "");
  std::array<char, 16> digits;
  for (const SheetRecord& record : records_from(first, count)) {
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), record.first_line);
    text.append(digits.data(), end.ptr);
    text += ',';
    if (record.ok) {
      text += trimmed_field(fixed_field(record.sand));
      text += ',';
      text += trimmed_field(fixed_field(record.clay));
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
  if (count == 0 || first >= records.size()) return {0, 0};
  const std::uint32_t from = records[first].first_line;
  const std::uint32_t to = records[std::min(first + count, records.size()) - 1].last_line;
  const auto by_line = [](const SheetFinding& finding, std::uint32_t line) {
    return finding.first_line < line;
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

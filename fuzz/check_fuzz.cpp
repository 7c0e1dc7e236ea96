// Fuzzes grainmap-check's scan of a sample file (check::check_samples) over any bytes.
//
// The input is the whole file, read in one piece. Beyond the sanitizers' checks it traps where
// the findings, as values or as grainmap-check prints them (check/finding_text.h), break the
// contract of check/sample_check.h: a finding that is not one line of printable text after
// "FILE:LINE: " or "FILE:FIRST-LAST: " with a line the input has, a finding whose first line
// comes before the one of the finding before it, or whose kind and severity are not its
// message's, a record whose lines the input does not have, counts that do not add up (records =
// samples + bad records, one record each) or that differ from the findings of their kind, a
// read failure from a source that never fails, or a summary line that does not name the file.
#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "check/finding_text.h"
#include "check/sample_check.h"
#include "driver/reader/memory_source.h"

namespace {

constexpr std::string_view kFileName = "samples.txt";

void require(bool holds) {
  if (!holds) __builtin_trap();
}

// Takes the line number at the front of `text`, which must have one.
std::uint64_t take_number(std::string_view& text) {
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  require(error == std::errc() && number > 0);
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return number;
}

// The findings of each kind that a count counts, as their words after the place; the last
// three are the file's (its name is never given here).
constexpr std::array<std::string_view, 11> kKinds = {
    "error: bad record (",       "note: unknown texture: ",       "warning: decimal comma in ",
    "warning: cut label: ",      "warning: more than two values", "warning: truth value in ",
    "warning: cut-off sample: ", "warning: end-of-file mark ",    "warning: file name of ",
    "warning: UTF-16 text",      "warning: a spreadsheet table"};

// Each Finding::Kind's words in kKinds.
constexpr std::array<std::size_t, kKinds.size()> kKindOf = {0, 4, 2, 5, 6, 7, 3, 1, 8, 9, 10};

struct Findings {
  std::uint64_t lines_in_file;  // the input's lines, a last one without LF included
  std::uint64_t last_first_line = 0;
  std::array<std::uint64_t, kKinds.size()> of_kind{};

  void see(const grainmap::check::Finding& finding) {
    const std::string printed = grainmap::check::finding_line(kFileName, finding);
    const std::size_t kind = see_line(printed);
    require(kind == kKindOf[finding.kind] && finding.first_line <= finding.last_line);
    const auto severity = finding.severity();
    require(line_after_place(printed).starts_with(
        severity == grainmap::check::Severity::Error     ? "error: "
        : severity == grainmap::check::Severity::Warning ? "warning: "
                                                         : "note: "));
  }

  static std::string_view line_after_place(std::string_view line) {
    return line.substr(line.find(": ", kFileName.size()) + 2);
  }

  std::size_t see_line(std::string_view line) {
    require(line.size() >= 2 && line.back() == '\n');
    line.remove_suffix(1);
    for (const char c : line) require(c >= 0x20 && c < 0x7F);
    require(line.starts_with(kFileName) && line.substr(kFileName.size()).starts_with(':'));
    line.remove_prefix(kFileName.size() + 1);
    const std::uint64_t first = take_number(line);
    std::uint64_t last = first;
    if (line.starts_with('-')) {
      line.remove_prefix(1);
      last = take_number(line);
      require(last > first);
    }
    require(last <= lines_in_file && first >= last_first_line && line.starts_with(": "));
    last_first_line = first;
    line.remove_prefix(2);
    std::size_t kind = 0;
    while (kind < kKinds.size() && !line.starts_with(kKinds[kind])) ++kind;
    require(kind < kKinds.size());
    ++of_kind[kind];
    return kind;
  }
};

struct Records {
  std::uint64_t lines_in_file;
  std::uint64_t count = 0;
  std::uint64_t last_line = 0;

  void see(const grainmap::check::CheckedRecord& record) {
    require(record.first_line >= 1 && record.first_line <= record.last_line &&
            record.last_line <= lines_in_file && record.first_line > last_line);
    require(record.outcome.kind == grainmap::ReadOutcome::Ok ||
            record.outcome.kind == grainmap::ReadOutcome::Error);
    last_line = record.last_line;
    ++count;
  }
};

void check_counts(const grainmap::check::CheckCounts& counts, const Findings& findings) {
  require(counts.records == counts.samples + counts.bad_records);
  require(counts.unknown_textures <= counts.samples && counts.in_several_classes <= counts.samples);
  const std::array<std::uint64_t, kKinds.size()> counted = {
      counts.bad_records,
      counts.unknown_textures,
      counts.decimal_commas,
      counts.cut_labels,
      counts.more_than_two_values,
      counts.truth_values,
      counts.cut_off_samples,
      counts.lines_after_end_mark > 0 ? 1u : 0u,
      0,
      0,
      0};
  std::array<std::uint64_t, kKinds.size()> found = findings.of_kind;
  // One warning of the file's kind of text at most, counted with the file's warnings.
  require(found[9] + found[10] == counts.file_warnings && counts.file_warnings <= 1);
  found[9] = found[10] = 0;
  require(counted == found);
}

void check_summary(const grainmap::check::CheckCounts& counts) {
  const std::string summary = grainmap::check::summary_lines(kFileName, counts);
  std::string_view summary_text = summary;
  require(!summary_text.empty() && summary_text.back() == '\n');
  while (!summary_text.empty()) {
    const std::size_t end = summary_text.find('\n');
    require(summary_text.substr(0, end).starts_with(std::string(kFileName) + ": "));
    summary_text.remove_prefix(end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  grainmap::MemorySource file({reinterpret_cast<const char*>(data), size});
  const std::uint64_t lines = 1 + static_cast<std::uint64_t>(std::count(data, data + size, '\n'));
  Findings findings{lines};
  Records records{lines};
  const grainmap::check::CheckResult result = grainmap::check::check_samples(
      file.source(), grainmap::check::FindingSink::to<&Findings::see>(findings),
      grainmap::check::CheckedRecordSink::to<&Records::see>(records));
  require(!result.read_failed);
  require(records.count == result.counts.records);
  check_counts(result.counts, findings);
  check_summary(result.counts);
  return 0;
}

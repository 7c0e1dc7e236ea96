// Fuzzes grainmap-check's scan of a sample file (check::check_samples) over any bytes.
//
// The input is the whole file, read in one piece. Beyond the sanitizers' checks it traps where
// the output breaks the contract of check/sample_check.h: a finding that is not one line of
// printable text after "FILE:LINE: " or "FILE:FIRST-LAST: " with a line the input has, a
// finding whose first line comes before the one of the finding before it, counts that do not
// add up (records = samples + bad records) or that differ from the findings of their kind, a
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

#include "check/sample_check.h"

namespace {

constexpr std::string_view kFileName = "samples.txt";

struct FuzzFile {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset;
};

grainmap::SourceRead read_fuzz_file(void* context, std::span<char> buffer) {
  auto& file = *static_cast<FuzzFile*>(context);
  const std::size_t n = std::min(buffer.size(), file.size - file.offset);
  if (n > 0) std::memcpy(buffer.data(), file.data + file.offset, n);
  file.offset += n;
  return {n, false};
}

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

// The findings of each kind that a count counts, as their words after the place.
constexpr std::array<std::string_view, 8> kKinds = {
    "error: bad record (",       "note: unknown texture: ",       "warning: decimal comma in ",
    "warning: cut label: ",      "warning: more than two values", "warning: truth value in ",
    "warning: cut-off sample: ", "warning: end-of-file mark "};

struct Findings {
  std::uint64_t lines_in_file;  // the input's lines, a last one without LF included
  std::uint64_t last_first_line = 0;
  std::array<std::uint64_t, kKinds.size()> of_kind{};

  void see(std::string_view line) {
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
  }
};

void check_counts(const grainmap::check::CheckCounts& counts, const Findings& findings) {
  require(counts.records == counts.samples + counts.bad_records);
  require(counts.unknown_textures <= counts.samples && counts.in_several_classes <= counts.samples);
  const std::array<std::uint64_t, kKinds.size()> counted = {
      counts.bad_records,          counts.unknown_textures,
      counts.decimal_commas,       counts.cut_labels,
      counts.more_than_two_values, counts.truth_values,
      counts.cut_off_samples,      counts.lines_after_end_mark > 0 ? 1u : 0u};
  require(counted == findings.of_kind);
}

void check_summary(const grainmap::check::CheckCounts& counts) {
  const std::string summary = grainmap::check::summary(kFileName, counts);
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
  FuzzFile file{data, size, 0};
  Findings findings{1 + static_cast<std::uint64_t>(std::count(data, data + size, '\n'))};
  const grainmap::check::CheckResult result =
      grainmap::check::check_samples(kFileName, {read_fuzz_file, &file, false},
                                     [&](std::string_view line) { findings.see(line); });
  require(!result.read_failed);
  check_counts(result.counts, findings);
  check_summary(result.counts);
  return 0;
}

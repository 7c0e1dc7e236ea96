// Random sample files, made from the forms the reader accepts and rejects, through the real
// program. Whatever the values, the run must end normally with whole, well-formed lines, one per
// sample call, and standard output must tell the same story as grainmap.out. Each file is also
// read in-process by read_sample, in short reads of a random size (the program reads blocks),
// and the whole run must be what those outcomes make of it, byte for byte.
//
// The seeds are fixed, so a failure comes back on every run; its seed and file are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "driver/reader/record_reader.h"
#include "driver/reader/sample_reader.h"
#include "tests/reader/memory_source.h"
#include "tests/support/dialogue.h"
#include "tests/support/run_program.h"
#include "tests/support/same_text.h"
#include "texture/class_table.h"
#include "texture/classify_texture.h"
#include "texture/fixed_field.h"

namespace grainmap::testing {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
const std::string kErrorRecord = kErrorLine.substr(0, kErrorLine.size() - kLineEnd.size());
constexpr std::size_t kLongestLabel = kTextureLabelLength - 1;  // without its first "/"

// Makes sample files. Everything comes from one generator of fixed seed, drawn in an order
// that no compiler may change (one draw per expression, or chained appends).
class Grammar {
 public:
  explicit Grammar(std::uint32_t seed) : random_(seed) {}

  // A file whose every line that is not blank holds one whole sample call: two items, or what
  // ends the call on that line (a slash, a syntax error). Sets how many calls it makes.
  std::string line_per_sample_file(std::size_t& calls);

  // Anything: items and separators across lines, unclosed quotes and pairs, lone values.
  std::string free_form_file();

  // How many bytes each read gives when the file is read in-process: often a few, so that
  // lines arrive in pieces.
  std::size_t read_size() { return chance(50) ? 1 + below(16) : 1 + below(2 * kReadBlockSize); }

 private:
  std::size_t below(std::size_t n) { return random_() % n; }
  bool chance(std::size_t percent) { return below(100) < percent; }
  std::string_view one_of(const std::vector<std::string_view>& choices) {
    return choices[below(choices.size())];
  }

  std::string digits(std::size_t count);
  std::string number();
  std::string bad_token();
  std::string truth_value();
  std::string quoted(bool closed);
  std::string repeat(bool line_safe);
  std::string pair(bool line_safe);
  std::string item(bool line_safe);
  std::string separator();
  std::string line_end();
  // A CR that is not the line's last byte is content: a blank line ends in LF or CR LF.
  std::string blank_line() {
    std::string line(one_of({"", " ", "\t", " \t  "}));
    return line.append(one_of({"\n", "\r\n"}));
  }
  std::string long_blank() { return std::string(9000 + below(9000), ' '); }
  std::string sample_line();

  std::mt19937 random_;
};

std::string Grammar::digits(std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + below(10)));
  return text;
}

// Numbers in their many spellings, in and out of range, well formed or left with characters
// after the exponent.
std::string Grammar::number() {
  if (chance(15)) {
    return std::string(one_of({"0",
                               "-0.0",
                               "+",
                               "-",
                               ".",
                               "1e39",
                               "-1e39",
                               "1e-50",
                               "-1e-50",
                               "1e99999",
                               "1e-99999",
                               "3.4028235e38",
                               "3.4028236e38",
                               "1e-45",
                               "999.95",
                               "-99.95",
                               "1e5.0",
                               "1-2.5",
                               "1e5-3",
                               "5e",
                               "1.5+1",
                               "2-1",
                               "00040",
                               "45.",
                               ".5",
                               "1.000000000000000000000000000000001"}));
  }
  std::string text = std::string(one_of({"", "", "", "+", "-"}));
  text += std::to_string(below(chance(80) ? 121 : 100000));
  if (chance(50)) text.append(".").append(digits(below(4)));
  if (chance(25)) {
    text += one_of({"e", "E", "d", "D", "q", "Q", ""});
    text += one_of({"", "+", "-"});
    text += std::to_string(below(4));
  }
  return text;
}

std::string Grammar::bad_token() {
  std::string text(one_of({"abc",
                           "2O",
                           "NaN",
                           "Infinity",
                           "0x10",
                           "1..5",
                           "1e2e3",
                           "e5",
                           "40;20",
                           "40)",
                           ")",
                           "\xEF\xBB\xBF"
                           "40",
                           "4\r0",
                           "40\x1A",
                           "*5",
                           "2*3*4",
                           "99999999999*1",
                           "1.5*2",
                           "4\x80",
                           "\xff\xfe"}));
  if (chance(20)) text.push_back(static_cast<char>(0x80 + below(0x80)));
  return text;
}

std::string Grammar::truth_value() {
  return std::string(one_of({"T", "t", "F", "f", ".false.", ".TRUE.", ".t", "Tx\xff"}));
}

// A quoted text; more than 2049 characters now and then, doubled marks, high bytes.
std::string Grammar::quoted(bool closed) {
  const char mark = chance(50) ? '\'' : '"';
  std::string text(1, mark);
  if (chance(3)) {
    text.append(2040 + below(20), 'q');
  } else {
    text.append(one_of({"40", "a b", "", "\xe9t\xe9"}));
  }
  if (chance(20)) text += std::string(2, mark) + "x";
  if (closed) text.push_back(mark);
  return text;
}

std::string Grammar::repeat(bool line_safe) {
  std::string text = std::string(one_of({"2", "1", "0", "3", "-1", "+2", "40"})) + "*";
  switch (below(6)) {
    case 0: return text;
    case 1: return text + truth_value();
    case 2: return text + quoted(true);
    case 3: return text + pair(line_safe);
    default: return text + number();
  }
}

// Pairs, well formed and not; across lines only in free form, where a pair may wait for its tail.
std::string Grammar::pair(bool line_safe) {
  if (!line_safe && chance(20)) {
    return std::string(one_of({"(40", "(40\n,1)", "(\n40,2)", "(40 \r\n ,3)"}));
  }
  if (chance(30)) {
    return std::string(one_of({"(40, 1)", "(40,1", "(T,1)", "((40,1)", "(,1)", "()", "(40,x)",
                               "(40,1e)", "(40,,1)", "(40,-1.5e3)", "(40,1) 20)", "(/"}));
  }
  std::string text = "(";
  text.append(number()).append(one_of({",", " ,", "\t,"})).append(digits(1 + below(3)));
  return text.append(one_of({"", ".", ".5", "e2", "D1"})).append(")");
}

std::string Grammar::item(bool line_safe) {
  const std::size_t kind = below(100);
  if (kind < 45) return number();
  if (kind < 55) return bad_token();
  if (kind < 62) return truth_value();
  if (kind < 68) return quoted(line_safe || chance(80));
  if (kind < 78) return repeat(line_safe);
  if (kind < 88) return pair(line_safe);
  if (kind < 92) return "/";
  std::string text = number();
  return chance(50) ? text + "," : text;
}

std::string Grammar::separator() {
  if (chance(2)) return long_blank();
  return std::string(one_of({" ", " ", "\t", ",", " , ", "\t,\t", ",,", ", ,", "   "}));
}

std::string Grammar::line_end() {
  const std::size_t kind = below(100);
  if (kind < 60) return "\n";
  if (kind < 95) return "\r\n";
  return "\r\r\n";
}

std::string Grammar::sample_line() {
  std::string line = chance(8) ? std::string(one_of({",", ", ", ",,"})) : item(true);
  for (std::size_t more = 1 + below(3); more > 0; --more) {
    line.append(separator()).append(item(true));
  }
  return line;
}

std::string Grammar::line_per_sample_file(std::size_t& calls) {
  std::string file;
  calls = 0;
  bool ended = false;  // a Ctrl-Z line was reached: nothing after it is read
  for (std::size_t lines = 1 + below(25); lines > 0; --lines) {
    if (chance(15)) file += blank_line();
    if (chance(3)) {
      file += std::string("\x1A") + std::string(one_of({"\n", "\r\n"}));
      ended = true;
    }
    file += sample_line();
    if (!ended) ++calls;
    if (lines > 1 || chance(70)) file += line_end();
  }
  return file;
}

std::string Grammar::free_form_file() {
  std::string file;
  for (std::size_t items = below(40); items > 0; --items) {
    file += item(false);
    const std::size_t kind = below(100);
    if (kind < 50) {
      file += separator();
    } else if (kind < 80) {
      file.append(one_of({"", ",", " ", ", "})).append(line_end());
    } else if (kind < 90) {
      file.append(line_end()).append(blank_line()).append(one_of({"", ",", " ,", "\t"}));
    } else if (kind < 93) {
      file += "\r";  // a CR alone ends no line
    } else if (kind < 95) {
      file.append(line_end()).append("\x1A").append(one_of({"\n", "\r\n", ""}));
    } else {
      file += line_end();
    }
  }
  return file;
}

// --- What must hold whatever the values.

// The records of a text that ends in CR LF, without their line ends; false when a CR or LF
// stands anywhere else, or the text ends inside a record.
bool split_records(std::string_view text, std::vector<std::string_view>& records) {
  while (!text.empty()) {
    const std::size_t end = text.find(kLineEnd);
    if (end == std::string_view::npos) return false;
    const std::string_view record = text.substr(0, end);
    if (record.find_first_of("\r\n") != std::string_view::npos) return false;
    records.push_back(record);
    text.remove_prefix(end + kLineEnd.size());
  }
  return true;
}

bool is_fixed_field(std::string_view field) {
  static const std::regex kField(R"(\*{5}| *-?(0|[1-9][0-9]*)\.[0-9])");
  return field.size() == kFixedFieldWidth && field != " -0.0" &&
         std::regex_match(field.begin(), field.end(), kField);
}

// Known class names separated by "/", in table order. A full label is cut at its last
// character, and its trailing blank then dropped, so its last name may be the head of one.
bool is_label(std::string_view label) {
  if (label == kUnknownTexture.substr(1)) return true;
  if (label.empty() || label.size() > kLongestLabel) return false;
  const bool full = label.size() + 1 >= kLongestLabel;
  std::size_t next_class = 0;
  while (true) {
    const std::size_t end = std::min(label.find('/'), label.size());
    const std::string_view name = label.substr(0, end);
    const bool last = end == label.size();
    bool found = false;
    while (!found && next_class < kTextureClasses.size()) {
      const std::string_view known = kTextureClasses[next_class++].name.substr(1);
      found = known == name || (last && full && known.starts_with(name));
    }
    if (!found) return false;
    if (last) return true;
    label.remove_prefix(end + 1);
  }
}

struct ReportLine {
  std::string_view sand;
  std::string_view clay;
  std::string_view label;
};

bool parse_report_line(std::string_view record, ReportLine& line) {
  constexpr std::size_t kLabelAt = 3 + 2 * kFixedFieldWidth;
  if (record.size() <= kLabelAt || record[0] != ' ' || record[1 + kFixedFieldWidth] != ' ' ||
      record[kLabelAt - 1] != ' ') {
    return false;
  }
  line = {record.substr(1, kFixedFieldWidth), record.substr(2 + kFixedFieldWidth, kFixedFieldWidth),
          record.substr(kLabelAt)};
  return is_fixed_field(line.sand) && is_fixed_field(line.clay) && is_label(line.label);
}

// Takes `text` off the front of `rest` when it is there.
bool consume_prefix(std::string_view& rest, std::string_view text) {
  if (!rest.starts_with(text)) return false;
  rest.remove_prefix(text.size());
  return true;
}

// Takes the warning for the line's two fields off the front of `shown`.
bool consume_warning(std::string_view& shown, const ReportLine& line) {
  return consume_prefix(shown,
                        unknown_texture_warning(std::string(line.sand), std::string(line.clay)));
}

// The report lines are whole and well formed, and standard output holds between the prompt
// and the closing message exactly their error lines and a warning before each unknown texture.
::testing::AssertionResult tells_one_story(const RunResult& run, const std::string& report) {
  std::vector<std::string_view> records;
  if (!split_records(report, records)) {
    return ::testing::AssertionFailure() << "a torn line in grainmap.out";
  }
  std::string_view shown = run.out;
  if (!consume_prefix(shown, kBannerAndPrompt) || !shown.ends_with(kClosingMessage)) {
    return ::testing::AssertionFailure() << "no banner or no closing message at the end";
  }
  shown.remove_suffix(kClosingMessage.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    ReportLine line;
    const bool error = records[i] == kErrorRecord;
    if (!error && !parse_report_line(records[i], line)) {
      return ::testing::AssertionFailure()
             << "line " << i + 1 << " is no report line: [" << records[i] << "]";
    }
    const bool unknown = !error && line.label == kUnknownTexture.substr(1);
    if ((error && !consume_prefix(shown, kErrorLine)) ||
        (unknown && !consume_warning(shown, line))) {
      return ::testing::AssertionFailure() << "standard output does not follow line " << i + 1;
    }
  }
  if (!shown.empty()) {
    return ::testing::AssertionFailure()
           << "more on standard output: " << ::testing::PrintToString(std::string(shown));
  }
  return ::testing::AssertionSuccess();
}

// --- What the outcomes of read_sample make of the file.

struct ExpectedRun {
  std::string report;
  std::string shown = kBannerAndPrompt;
};

std::string report_line(const SamplePair& pair, const TextureLabel& label) {
  std::string line = " ";
  line.append(fixed_field(pair.sand).view()).append(" ").append(fixed_field(pair.clay).view());
  return line.append(" ").append(label.names().substr(1)).append(kLineEnd);
}

ExpectedRun expected_run(const std::string& file, std::size_t most_per_read) {
  MemorySource source(file, most_per_read);
  RecordReader reader(source.source());
  ExpectedRun run;
  const auto keep_warning = [&run](std::string_view record) { run.shown.append(record); };
  for (;;) {
    const SampleRead read = read_sample(reader);
    if (read.outcome.kind == ReadOutcome::EndOfFile) break;
    if (read.outcome.kind == ReadOutcome::Error) {
      run.report += kErrorLine;
      run.shown += kErrorLine;
    } else {
      run.report += report_line(
          read.pair, classify_texture(read.pair.sand, read.pair.clay, RecordSink(keep_warning)));
    }
  }
  run.shown += kClosingMessage;
  return run;
}

// --- The runs.

// The file as printed on failure, long runs of one byte shortened.
std::string shown_file(const std::string& file) {
  std::string text;
  std::size_t plain = 0;  // where the bytes not yet shown begin
  for (std::size_t at = 0; at < file.size();) {
    const std::size_t end = std::min(file.find_first_not_of(file[at], at), file.size());
    if (end - at > 20) {
      text += ::testing::PrintToString(file.substr(plain, at - plain)) + " + " +
              std::to_string(end - at) + " x " + ::testing::PrintToString(file[at]) + " + ";
      plain = end;
    }
    at = end;
  }
  return text + ::testing::PrintToString(file.substr(plain));
}

constexpr std::size_t kFilesPerBatch = 25;
constexpr std::size_t kBatches = 8;

// Runs the program on one file; `calls` is the number of sample calls when the grammar knows it.
// `read_size` is for the in-process reading.
void check_file(std::uint32_t seed, const std::string& file, std::size_t read_size,
                std::optional<std::size_t> calls) {
  SCOPED_TRACE("seed " + std::to_string(seed) + ", file " + shown_file(file));
  Sandbox sandbox;
  sandbox.write("s.txt", file);
  const RunResult run = run_grainmap(sandbox, "s.txt\n");
  const std::string report = sandbox.read("grainmap.out");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(tells_one_story(run, report));
  if (calls.has_value()) {
    EXPECT_EQ(static_cast<std::size_t>(std::count(report.begin(), report.end(), '\n')), *calls);
  }
  const ExpectedRun expected = expected_run(file, read_size);
  EXPECT_TRUE(same_text(report, expected.report));
  EXPECT_TRUE(same_text(run.out, expected.shown));
}

class SelfCheck : public ::testing::TestWithParam<std::size_t> {
 protected:
  std::uint32_t seed(std::size_t file) const {
    return static_cast<std::uint32_t>(GetParam() * kFilesPerBatch + file);
  }
};

TEST_P(SelfCheck, OneSamplePerLine) {
  for (std::size_t i = 0; i < kFilesPerBatch && !HasFailure(); ++i) {
    Grammar grammar(seed(i));
    std::size_t calls = 0;
    const std::string file = grammar.line_per_sample_file(calls);
    check_file(seed(i), file, grammar.read_size(), calls);
  }
}

TEST_P(SelfCheck, FreeForm) {
  for (std::size_t i = 0; i < kFilesPerBatch && !HasFailure(); ++i) {
    const std::uint32_t free_form_seed = seed(i) + 1'000'000;
    Grammar grammar(free_form_seed);
    const std::string file = grammar.free_form_file();
    check_file(free_form_seed, file, grammar.read_size(), std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(Batches, SelfCheck, ::testing::Range<std::size_t>(0, kBatches));

}  // namespace
}  // namespace grainmap::testing

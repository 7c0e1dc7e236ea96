// read_sample_traced and numbers_read_on: a checker's view of what the scan took, and of what a
// line holds after the values the scan took.
#include "driver/reader/sample_trace.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "driver/reader/plain_line.h"
#include "driver/reader/sample_scan.h"
#include "tests/reader/memory_source.h"

namespace grainmap::testing {
namespace {

// A read in a form that compares whole, values by bit pattern.
std::string described(const SampleRead& read) {
  return std::to_string(read.outcome.kind) + " " + std::to_string(read.outcome.status) + " " +
         std::to_string(std::bit_cast<std::uint32_t>(read.pair.sand)) + " " +
         std::to_string(std::bit_cast<std::uint32_t>(read.pair.clay));
}

// Every call until EndOfFile, through read_sample or its traced twin.
std::vector<std::string> reads_of(const std::string& text, bool traced) {
  MemorySource file{text};
  RecordReader reader(file.source());
  SampleTrace trace;
  std::vector<std::string> reads;
  for (int call = 0; call < 100; ++call) {
    const SampleRead read = traced ? read_sample_traced(reader, trace) : read_sample(reader);
    reads.push_back(described(read));
    if (read.outcome.kind == ReadOutcome::EndOfFile) break;
  }
  return reads;
}

// The traced read takes every line through the full scan: it must read what read_sample reads,
// plain lines and all, over files of several lines.
TEST(SampleTrace, ReadsWhatReadSampleReads) {
  const std::vector<std::string> kPieces = {
      "40",   "20.5",  "-3", "+.5", "0", "1234567", "12345678", "7.",    ".", "-",
      "1e39", "1.2.3", " ",  "\t",  ",", "/",       ")",        "(",     "*", "2*",
      "e1",   "T",     ".f", "x",   "'", "\n",      "\r\n",     "\x1a\n"};
  std::mt19937 random(4711);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 12);
  for (int i = 0; i < 50000; ++i) {
    std::string text;
    for (int n = length(random); n > 0; --n) text += kPieces[piece(random)];
    ASSERT_EQ(reads_of(text, true), reads_of(text, false)) << "file: \"" << text << "\"";
  }
}

// A plain line is traced without the full scan: what the scan itself tells of the same line,
// value by value, and where it stops, is what the trace holds.
TEST(SampleTrace, PlainLinesAreTracedAsTheFullScanTracesThem) {
  const std::vector<std::string> kPieces = {"40", "20.5", "-3",  "+.5", "0",  "1234567",
                                            "7.", ".",    "4-5", " ",   "\t", ",",
                                            "/",  ")",    "1e2", "x",   "2*"};
  std::mt19937 random(2027);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 6);
  int plain_lines = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string line;
    for (int n = length(random); n > 0; --n) line += kPieces[piece(random)];
    if (!read_plain_line(line).ok) continue;
    ++plain_lines;
    MemorySource traced_file{line + "\n"};
    RecordReader traced_reader(traced_file.source());
    SampleTrace trace;
    const SampleRead traced = read_sample_traced(traced_reader, trace);

    MemorySource nothing{""};
    RecordReader scan_reader(nothing.source());
    std::vector<ScannedValue> scanned;
    const auto keep = [&scanned](const ScannedValue& value) { scanned.push_back(value); };
    const ObservedRead observed = scan_sample(scan_reader, line, keep);
    ASSERT_EQ(described(traced), described(observed.read)) << line;
    ASSERT_EQ(trace.stopped_at, observed.stopped_at) << line;
    ASSERT_EQ(trace.value_count, scanned.size()) << line;
    for (std::size_t v = 0; v < scanned.size(); ++v) {
      EXPECT_EQ(scanned[v].kind, ScannedValue::Number) << line;
      EXPECT_FALSE(scanned[v].repeat) << line;
      EXPECT_EQ(trace.values[v].kind, ScannedValue::Number) << line;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(trace.values[v].value),
                std::bit_cast<std::uint32_t>(scanned[v].value))
          << line;
    }
  }
  EXPECT_GT(plain_lines, 2000);
}

struct Traced {
  SampleRead read;
  SampleTrace trace;
  std::string last_line;  // copied while it is valid
};

Traced first_call(const std::string& text) {
  MemorySource file{text};
  RecordReader reader(file.source());
  Traced traced;
  traced.read = read_sample_traced(reader, traced.trace);
  traced.last_line = std::string(traced.trace.last_line);
  return traced;
}

// "N3" a number on line 3, "-" null, "T1:word" a truth value, "!" a failure; "r" a repeat,
// "2" the clay a repeat gave with the sand.
std::string forms_of(const SampleTrace& trace) {
  std::string text;
  for (std::size_t i = 0; i < trace.value_count; ++i) {
    const ScannedValue& value = trace.values[i];
    if (!text.empty()) text += ' ';
    text += "-/NT!"[value.kind];
    text += std::to_string(value.line);
    if (value.repeat) text += 'r';
    if (value.second_of_repeat) text += '2';
    if (value.kind == ScannedValue::Truth) text += ":" + trace.truth_texts[i];
  }
  if (trace.slash) text += " /";
  return text;
}

TEST(SampleTrace, TellsEachValuesFormAndLineAndWhereTheScanStopped) {
  struct Case {
    std::string file;
    std::string forms;
    std::string last_line;
    std::size_t stopped_at;
  };
  const std::vector<Case> cases = {
      {"40 20 99\n", "N1 N1", "40 20 99", 5},
      {"40,20\n", "N1 N1", "40,20", 5},
      {"\n40\n\n20 5\n", "N2 N4", "20 5", 2},
      {"40,,20\n", "N1 -1", "40,,20", 4},
      {"falta 12\n", "T1:falta N1", "falta 12", 8},
      {"40 .true. 7\n", "N1 T1:.true.", "40 .true. 7", 9},
      {"2*T 5\n", "T1r:T T1r2:T", "2*T 5", 3},
      {"2*35 30\n", "N1r N1r2", "2*35 30", 4},
      {"1*35 20\n", "N1r N1", "1*35 20", 7},
      {"(40,1) 20 3\n", "N1 N1", "(40,1) 20 3", 9},
      {"40 / 20\n", "N1 /", "40 / 20", 3},
      // The ends of a call that gives no pair.
      {"40\n", "N1", "40", 2},
      {"1e39\n", "!1", "1e39", 4},
      {"1e39 20\n", "!1", "1e39 20", 5},  // at the clay, which is never given
      {"'4,5\n", "", "'4,5", 1},
      {"", "", "", 0},
  };
  for (const Case& c : cases) {
    const Traced traced = first_call(c.file);
    EXPECT_EQ(forms_of(traced.trace), c.forms) << c.file;
    EXPECT_EQ(traced.last_line, c.last_line) << c.file;
    EXPECT_EQ(traced.trace.stopped_at, c.stopped_at) << c.file;
  }
  // Each value's value, as read.
  const Traced truth = first_call("t 2*f\n");
  EXPECT_EQ(truth.trace.values[0].value, -1.0f);
  EXPECT_EQ(truth.trace.values[1].value, 0.0f);
  // A trace used again starts afresh.
  MemorySource file{"T 5/\n40 20\n"};
  RecordReader reader(file.source());
  SampleTrace trace;
  (void)read_sample_traced(reader, trace);
  (void)read_sample_traced(reader, trace);
  EXPECT_EQ(forms_of(trace), "N2 N2");
}

// The numbers that would be third, fourth... values: up to the first item that is no number.
TEST(SampleTrace, ReadsOnAlongTheLineOnlyOverNumbers) {
  struct Case {
    std::string line;
    std::size_t from;
    std::vector<std::string> numbers;  // each as written
    std::vector<float> values;
  };
  const std::vector<Case> cases = {
      {"45 30 25", 5, {"25"}, {25.0f}},
      {"45 30 25 5 # plot 7", 5, {"25", "5"}, {25.0f, 5.0f}},
      {"40,5 20,1", 4, {"20", "1"}, {20.0f, 1.0f}},
      {"40 20,30", 5, {"30"}, {30.0f}},
      {"40,,20", 4, {"20"}, {20.0f}},
      {"40 20 2.5e1 -3", 5, {"2.5e1", "-3"}, {25.0f, -3.0f}},
      {"40 20 7)", 5, {"7"}, {7.0f}},
      {"40 20 7/8", 5, {"7"}, {7.0f}},
      // No number, or not one that converts: the reading on stops there.
      {"40 20", 5, {}, {}},
      {"40 20   ", 5, {}, {}},
      {"40 20,", 5, {}, {}},
      {"40 20 ,", 5, {}, {}},
      {"40 20 ,,5", 5, {}, {}},
      {"40 20 # plot 7", 5, {}, {}},
      {"40 20 plot 7", 5, {}, {}},
      {"40 20 7x", 5, {}, {}},
      {"40 20 T 7", 5, {}, {}},
      {"40 20 '7'", 5, {}, {}},
      {"40 20 (7,1)", 5, {}, {}},
      {"40 20 2*7", 5, {}, {}},
      {"40 20 / 7", 5, {}, {}},
      {"40 20 1e39 7", 5, {}, {}},
      {"40 20 7 1e39 8", 5, {"7"}, {7.0f}},
  };
  for (const Case& c : cases) {
    const std::vector<NumberOnLine> numbers = numbers_read_on(c.line, c.from);
    std::vector<std::string> written;
    std::vector<float> values;
    for (const NumberOnLine& number : numbers) {
      written.push_back(c.line.substr(number.begin, number.end - number.begin));
      values.push_back(number.value);
    }
    EXPECT_EQ(written, c.numbers) << c.line;
    EXPECT_EQ(values, c.values) << c.line;
  }
}

}  // namespace
}  // namespace grainmap::testing

// read_sample over whole files: each case is a file and the outcome of every call until the end.
#include "driver/reader/sample_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "driver/reader/plain_line.h"
#include "driver/reader/sample_scan.h"
#include "tests/reader/memory_source.h"

namespace grainmap::testing {
namespace {

// One call's outcome. Values count only for Ok, and compare by bit pattern (-0.0 is not 0.0).
struct Read {
  ReadOutcome::Kind kind;
  std::int32_t status;
  float sand;
  float clay;

  friend bool operator==(const Read& a, const Read& b) {
    if (a.kind != b.kind || a.status != b.status) return false;
    return a.kind != ReadOutcome::Ok ||
           (std::bit_cast<std::uint32_t>(a.sand) == std::bit_cast<std::uint32_t>(b.sand) &&
            std::bit_cast<std::uint32_t>(a.clay) == std::bit_cast<std::uint32_t>(b.clay));
  }
  friend void PrintTo(const Read& read, std::ostream* out) {
    char text[96];
    if (read.kind == ReadOutcome::Ok) {
      std::snprintf(text, sizeof text, "Ok(%.9g, %.9g)", static_cast<double>(read.sand),
                    static_cast<double>(read.clay));
    } else {
      std::snprintf(text, sizeof text, "%s %d",
                    read.kind == ReadOutcome::Error ? "Error" : "EndOfFile", read.status);
    }
    *out << text;
  }
};

Read ok(float sand, float clay) { return {ReadOutcome::Ok, 0, sand, clay}; }
Read error(std::int32_t status) { return {ReadOutcome::Error, status, 0.0f, 0.0f}; }
const Read kEnd{ReadOutcome::EndOfFile, -1, 0.0f, 0.0f};
const Read kSyntax = error(59);
const Read kConversion = error(64);

// Calls read_sample as the driver does until EndOfFile (or a bound, should it never come).
std::vector<Read> read_all(MemorySource& file) {
  RecordReader reader(file.source());
  std::vector<Read> reads;
  for (int call = 0; call < 1000; ++call) {
    const SampleRead read = read_sample(reader);
    reads.push_back({read.outcome.kind, read.outcome.status, read.pair.sand, read.pair.clay});
    if (read.outcome.kind == ReadOutcome::EndOfFile) break;
  }
  return reads;
}

std::vector<Read> read_all(std::string_view text) {
  MemorySource file{std::string(text)};
  return read_all(file);
}

struct Case {
  std::string file;
  std::vector<Read> reads;
};

void expect_cases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(read_all(c.file), c.reads) << "file: \"" << c.file << "\"";
}

// `head`, `zeros` zeros, then `tail`: numbers with very long mantissas.
std::string with_zeros(std::string head, std::size_t zeros, std::string_view tail) {
  return head.append(zeros, '0').append(tail);
}

TEST(ReadSample, SeparatorsBetweenTwoValues) {
  expect_cases({
      {"40 20\n", {ok(40, 20), kEnd}},
      {"40,20\n", {ok(40, 20), kEnd}},
      {"40 , 20\n", {ok(40, 20), kEnd}},
      {"40\t20\n", {ok(40, 20), kEnd}},
      {"40\n20\n", {ok(40, 20), kEnd}},
      {"  \n40\n\n   \n\t\n20\n", {ok(40, 20), kEnd}},
      {"40 20 99\n50 10\n", {ok(40, 20), ok(50, 10), kEnd}},
      {"40 20)\n", {ok(40, 20), kEnd}},
      // A decimal comma splits a number.
      {"40,5 20,3\n", {ok(40, 5), kEnd}},
      {"1,000 20\n", {ok(1, 0), kEnd}},
  });
}

TEST(ReadSample, NullValuesBetweenCommas) {
  expect_cases({
      {"40,,20\n", {ok(40, 0), kEnd}},
      {"40 , , 20\n", {ok(40, 0), kEnd}},
      {",20\n", {ok(0, 20), kEnd}},
      {",,\n", {ok(0, 0), kEnd}},
      {"  ,\n20\n", {ok(0, 20), kEnd}},
      // A comma after a line end after a value only separates, unless the line ended in one.
      {"40\n,20\n", {ok(40, 20), kEnd}},
      {"40\n\n,20\n", {ok(40, 20), kEnd}},
      {"40\n,\n20\n", {ok(40, 20), kEnd}},
      {"40,\n,20\n", {ok(40, 0), kEnd}},
      {"40 ,\n\n  ,20\n", {ok(40, 0), kEnd}},
      // A line that ends in a comma has given the next value its separator, also where that
      // comma was itself the null first value (the call's first item, or a repeat's): a comma
      // that opens a later line then makes the second value null too.
      {",\n,20\n", {ok(0, 0), kEnd}},
      {",\n\n,20\n", {ok(0, 0), kEnd}},
      {"1*,\n,20\n", {ok(0, 0), kEnd}},
  });
}

TEST(ReadSample, SlashEndsTheSample) {
  expect_cases({
      {"40 /\n", {ok(40, 0), kEnd}},
      {"/\n", {ok(0, 0), kEnd}},
      {"/ 40 20\n50 10\n", {ok(0, 0), ok(50, 10), kEnd}},
      {"40/20\n", {ok(40, 0), kEnd}},
  });
}

TEST(ReadSample, RepeatCounts) {
  expect_cases({
      {"2*35\n", {ok(35, 35), kEnd}},
      {"3*7 8\n", {ok(7, 7), kEnd}},
      {"2*\n", {ok(0, 0), kEnd}},
      {"2* 35\n", {ok(0, 0), kEnd}},
      {"2*,5\n", {ok(0, 0), kEnd}},
      {"1*35 20\n", {ok(35, 20), kEnd}},
      {"0*35 20\n", {ok(35, 20), kEnd}},
      {"-3*35 20\n", {ok(35, 20), kEnd}},
      {"+*35 20\n", {ok(35, 20), kEnd}},
      {"40 2*\n", {ok(40, 0), kEnd}},
      {"40 3*7\n", {ok(40, 7), kEnd}},
      {"40*\n", {ok(0, 0), kEnd}},
      {"2*T\n", {ok(-1, -1), kEnd}},
      {"2*/ 7\n", {ok(0, 0), kEnd}},
      {"2*(40,1) 7\n", {ok(40, 40), kEnd}},
      {"2147483647*5\n", {ok(5, 5), kEnd}},
      {"-2147483648*5 20\n", {ok(5, 20), kEnd}},
      {"2147483648*5\n50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"-2147483649*5\n", {kConversion, kEnd}},
      {"1.5*3 20\n", {kConversion, kEnd}},
      {"1e2*3 20\n", {kConversion, kEnd}},
      {"*5 20\n", {kSyntax, kEnd}},
      {"2x*5 20\n", {kSyntax, kEnd}},
      {"2*3*4\n50 10\n", {kSyntax, ok(50, 10), kEnd}},
      {"2*1e39\n", {kConversion, kEnd}},
      {"2*'a'\n", {kConversion, kEnd}},
      // The item right after the asterisk, dispatched without skipping: a blank, a tab or the
      // line's end there makes it null; a comma after the asterisk stands after a null.
      {"40 2*,5\n", {ok(40, 0), kEnd}},
      {"40 1*,5\n", {ok(40, 0), kEnd}},
      {"40 2*,\n50 10\n", {ok(40, 0), ok(50, 10), kEnd}},
      {"40 2* 5\n", {ok(40, 0), kEnd}},
      {"40 2*\t5\n", {ok(40, 0), kEnd}},
      {"1* 5\n", {ok(0, 5), kEnd}},
      {"1*\t5\n", {ok(0, 5), kEnd}},
      {"1*\n5\n", {ok(0, 5), kEnd}},
      {"1*,5\n", {ok(0, 5), kEnd}},
      {"1*/ 5\n", {ok(0, 0), kEnd}},
      {"40 2*/\n50 10\n", {ok(40, 0), ok(50, 10), kEnd}},
      {"40 2*)\n50 10\n", {kSyntax, ok(50, 10), kEnd}},
      {"1*) 5\n50 10\n", {kSyntax, ok(50, 10), kEnd}},
      {"40 2*(7,1)\n", {ok(40, 7), kEnd}},
      // A comma that follows a line end after a value only separates, unless the line ended
      // in one.
      {"40\n2*,5\n", {ok(40, 5), kEnd}},
      {"40,\n2*,5\n", {ok(40, 0), kEnd}},
  });
}

TEST(ReadSample, NumberForms) {
  expect_cases({
      {"4.5e1 2.0D1\n", {ok(45, 20), kEnd}},
      {"4.5Q1 20\n", {ok(45, 20), kEnd}},
      {"45. 20.\n", {ok(45, 20), kEnd}},
      {"1.5+1 2-1\n", {ok(15, 0.2f), kEnd}},
      {".5 5e\n", {ok(0.5f, 5), kEnd}},
      {"+40 -2.5d+1\n", {ok(40, -25), kEnd}},
      {"+ 20\n", {ok(0, 20), kEnd}},
      {"- 20\n", {ok(0, 20), kEnd}},
      {". 20\n", {ok(0, 20), kEnd}},
      {"-0.0 20\n", {ok(0, 20), kEnd}},
      {"-1e-50 20\n", {ok(-0.0f, 20), kEnd}},
      {"40 1e-50\n", {ok(40, 0), kEnd}},
      {"T 20\n", {ok(-1, 20), kEnd}},
      {"true 20\n", {ok(-1, 20), kEnd}},
      {".false. 20\n", {ok(0, 20), kEnd}},
      {"F 20\n", {ok(0, 20), kEnd}},
      {".t,f\n", {ok(-1, 0), kEnd}},
      // Four exponent digits at most, whatever the mantissa's point makes of the value.
      {with_zeros("0.", 9998, "1e9999 20\n"), {ok(1, 20), kEnd}},
      {with_zeros("1", 10'000, "e-10000 20\n"), {ok(0, 20), kEnd}},
  });
}

TEST(ReadSample, BadValuesCostTheirLineOnly) {
  const std::vector<std::string> syntax_errors{
      "abc 20",   "40 2O", "NaN 20", "Infinity 20", "0x10 20",  "40;20",  "1..5 20",
      "1e2e3 20", "e5 20", "40) 20", ")",           "40 (20,1", "4(0 20", "40 2'0"};
  for (const std::string& line : syntax_errors) {
    EXPECT_EQ(read_all(line + "\n50 10\n"), (std::vector{kSyntax, ok(50, 10), kEnd})) << line;
  }
  const std::vector<std::string> conversion_errors{
      "40 1e39",  "1e39 40",    "40 1e5.0",   "1-2.5 20",
      "40 1e5-3", "40 1e+-5",   "'40' 20",    "\"40\" 20",
      "40 '20'",  "'it''s' 20", "1e10000 20", with_zeros("0.", 9999, "1e10000 20")};
  for (const std::string& line : conversion_errors) {
    EXPECT_EQ(read_all(line + "\n50 10\n"), (std::vector{kConversion, ok(50, 10), kEnd})) << line;
  }
}

TEST(ReadSample, FailedFirstValueWaitsForTheSecondItem) {
  expect_cases({
      // The error costs every line up to the second item; the next call starts after it.
      {"1e39\n\n40 7\n50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"'a\nb' 20\n50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"1e39 /\n", {kConversion, kEnd}},
      {"1e39,,\n50 10\n", {kConversion, ok(50, 10), kEnd}},
      // The file ends before a second item: the end wins over the failure.
      {"1e39\n", {kEnd}},
      {"1e39\n\n  \n", {kEnd}},
  });
}

TEST(ReadSample, QuotedTexts) {
  // Texts of n letters "a" after an apostrophe, then `after`.
  const auto quoted = [](std::size_t n, std::string_view after) {
    std::string file = "'";
    file.append(n, 'a');
    file.append(after);
    return file;
  };
  const std::string line_of_49(49, 'a');
  expect_cases({
      {quoted(2049, "' 20\n50 10\n"), {kConversion, ok(50, 10), kEnd}},
      {quoted(2050, "' 20\n50 10\n"), {kSyntax, ok(50, 10), kEnd}},
      // A doubled mark is one character of text.
      {quoted(2048, "''' 20\n"), {kConversion, kEnd}},
      {quoted(2049, "''' 20\n"), {kSyntax, kEnd}},
      // Line ends add nothing; the limit is passed on the second line, so the third is next.
      {quoted(2000, "\n" + line_of_49 + "' 20\n50 10\n"), {kConversion, ok(50, 10), kEnd}},
      {quoted(2000, "\n" + line_of_49 + "a\n50 10\n"), {kSyntax, ok(50, 10), kEnd}},
      {"\"say 'hi'\" 20\n", {kConversion, kEnd}},
      // Never closed before the end of the file.
      {"'40 20\n50 10\n", {kEnd}},
      {"40 \"20\n", {kEnd}},
      {"'it''s 20\n", {kEnd}},
  });
}

// A call that starts on `first_line` as read_sample starts on a line it has taken (the plain
// line first, else the full scan), with the rest of the file behind it; then calls as the
// driver makes them until EndOfFile.
std::vector<Read> read_all_from(std::string_view first_line, std::string_view rest) {
  MemorySource file{std::string(rest)};
  RecordReader reader(file.source());
  const std::optional<SamplePair> plain = read_plain_pair(first_line);
  SampleRead read =
      plain ? SampleRead{{ReadOutcome::Ok, 0}, *plain} : scan_sample(reader, first_line);
  std::vector<Read> reads;
  for (int call = 0; call < 1000; ++call) {
    reads.push_back({read.outcome.kind, read.outcome.status, read.pair.sand, read.pair.clay});
    if (read.outcome.kind == ReadOutcome::EndOfFile) break;
    read = read_sample(reader);
  }
  return reads;
}

struct LineEndCase {
  std::string line;  // the line a call begins on; what the case is about is at its very end
  std::string rest;  // the lines after it
  std::vector<Read> reads;
};

// Each line is read with nothing readable behind its last character (the line ends its heap
// block: AddressSanitizer stops a read past it), and with a byte behind it that a read past the
// end would take for an apostrophe, a quotation mark, a truth letter or a point. Then the same
// file through the record reader, with and without its last line end.
void expect_line_end_cases(const std::vector<LineEndCase>& cases) {
  const std::optional<char> kPastEnd[] = {std::nullopt, '\'', '"', 'T', 'f', '.'};
  for (const LineEndCase& c : cases) {
    for (const std::optional<char> past_end : kPastEnd) {
      const LineAtBlockEnd block(c.line, past_end);
      EXPECT_EQ(read_all_from(block.line(), c.rest), c.reads)
          << "line: \"" << c.line << "\", then \"" << c.rest
          << "\", byte past its end: " << (past_end ? std::string(1, *past_end) : "none");
    }
    EXPECT_EQ(read_all(c.line + "\n" + c.rest), c.reads) << "file: \"" << c.line << "\n"
                                                         << c.rest << "\"";
    if (c.rest.empty()) {
      EXPECT_EQ(read_all(c.line), c.reads) << "file: \"" << c.line << "\"";
    }
  }
}

// A doubled mark stands for one mark even as the last two characters of a line; a single mark
// there closes the text. Only the text's own mark counts.
TEST(ReadSample, QuotedTextAtTheEndOfALine) {
  expect_line_end_cases({
      {"'ab''", "c' 20\n50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"\"ab\"\"", "c\" 20\n50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"40 'ab''", "c'\n50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"40 \"ab\"\"", "c\"\n50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"40 \"ab''", "c\"\n50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"40 'ab\"\"", "c'\n50 10\n", {kConversion, ok(50, 10), kEnd}},
      // The text goes on to the end of the file.
      {"'ab''", "", {kEnd}},
      {"40 'ab''", "", {kEnd}},
      {"40 \"ab\"\"", "", {kEnd}},
      {"40 '''''", "", {kEnd}},
      // A closing mark as the last character.
      {"40 'ab'", "50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"40 \"ab\"", "50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"40 ''", "50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"40 ''''", "50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"''", "20\n50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"'ab'", "", {kEnd}},
  });
  // The same on a later line of the text.
  expect_cases({
      {"'a\nb''\nc' 20\n50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"40 \"a\nb\"\"\nc\"\n50 10\n", {kConversion, ok(50, 10), kEnd}},
      {"40 'a\nb''", {kEnd}},
      {"'a\nb'\n20\n50 10\n", {kConversion, ok(50, 10), kEnd}},
  });
}

// A point followed by a truth letter is a truth value even as the last two characters of a
// line; a lone point there is a number, zero.
TEST(ReadSample, PointAtTheEndOfALine) {
  expect_line_end_cases({
      {"20 .t", "50 10\n", {ok(20, -1), ok(50, 10), kEnd}},
      {"20 .T", "", {ok(20, -1), kEnd}},
      {"20 .F", "50 10\n", {ok(20, 0), ok(50, 10), kEnd}},
      {"20 .f", "", {ok(20, 0), kEnd}},
      {".T", "20\n50 10\n", {ok(-1, 20), ok(50, 10), kEnd}},
      {".f", "20\n", {ok(0, 20), kEnd}},
      {"2*.t", "", {ok(-1, -1), kEnd}},
      {"20 .", "50 10\n", {ok(20, 0), ok(50, 10), kEnd}},
      {"20 -.", "", {ok(20, 0), kEnd}},
      {".", "20\n50 10\n", {ok(0, 20), ok(50, 10), kEnd}},
      {"2*.", "", {ok(0, 0), kEnd}},
      {"20 t", "", {ok(20, -1), kEnd}},
  });
  // The same on a later line of the call.
  expect_cases({
      {"20\n.t\n", {ok(20, -1), kEnd}},
      {"20\n.F\n50 10\n", {ok(20, 0), ok(50, 10), kEnd}},
      {"20\n.\n50 10\n", {ok(20, 0), ok(50, 10), kEnd}},
      {"\n.\n.T", {ok(0, -1), kEnd}},
  });
}

// The other checks at a line's very end: a repeat's asterisk, a comma, an exponent letter, a
// pair's unfinished tail.
TEST(ReadSample, OtherItemsAtTheEndOfALine) {
  expect_line_end_cases({
      {"40 2*", "", {ok(40, 0), kEnd}},
      {"40,", "20\n", {ok(40, 20), kEnd}},
      {"40 ,", ",20\n", {ok(40, 0), kEnd}},
      {"40 5e", "", {ok(40, 5), kEnd}},
      {"(40,1", "20\n50 10\n", {kSyntax, ok(50, 10), kEnd}},
      {"(40,1e", "20\n50 10\n", {kSyntax, ok(50, 10), kEnd}},
      {"(40,", "1) 20\n50 10\n", {kSyntax, ok(50, 10), kEnd}},
      {"(40", ",1) 20\n", {ok(40, 20), kEnd}},
  });
}

TEST(ReadSample, ParenthesisedPairs) {
  expect_cases({
      {"(40,1) 20\n", {ok(40, 20), kEnd}},
      {"(40,0.5) 20\n", {ok(40, 20), kEnd}},
      {"( 40 ,-12.5e3) 20\n", {ok(40, 20), kEnd}},
      {"(40,1.) (20,7d)\n", {ok(40, 20), kEnd}},
      {"(\n40\n,1) 20\n", {ok(40, 20), kEnd}},
      {"40 (20,1)\n", {ok(40, 20), kEnd}},
      {"(40,1)(20,1)\n", {ok(40, 20), kEnd}},
      // A malformed tail fails the first value; the error waits for the second item.
      {"(40, 1) 20\n50 10\n", {kSyntax, ok(50, 10), kEnd}},
      {"(40,1e+3) 20\n", {kSyntax, kEnd}},
      {"(40,.5) 20\n", {kSyntax, kEnd}},
      {"(40) 20\n", {kSyntax, kEnd}},
      {"(40,1\n20\n50 10\n", {kSyntax, ok(50, 10), kEnd}},
      {"(40,1\n", {kEnd}},
      {"(1e39,1) 20\n", {kConversion, kEnd}},
      {"20 (40, 1)\n", {kSyntax, kEnd}},
      // Chosen: the first item of a pair must be a number.
      {"((40,1),1) 20\n", {kSyntax, kEnd}},
      {"(,40,1) 20\n", {kSyntax, kEnd}},
      {"(T,1) 20\n", {kSyntax, kEnd}},
      {"('a',1) 20\n", {kSyntax, kEnd}},
      {"(2*4,1) 20\n", {kSyntax, kEnd}},
      {"(/,1) 20\n", {kSyntax, kEnd}},
  });
}

TEST(ReadSample, LineEndsAndEndOfFile) {
  expect_cases({
      {"", {kEnd}},
      {"\n\n  \n", {kEnd}},
      {"40\n", {kEnd}},
      {"40 20", {ok(40, 20), kEnd}},
      {"40 20\r\n50 10\r\n", {ok(40, 20), ok(50, 10), kEnd}},
      {"40 20\r\r\n", {kSyntax, kEnd}},
      {"40 20\r50 10\r", {kSyntax, kEnd}},
      {"\x1A\n50 10\n", {kEnd}},
      {"\x1A\r\n50 10\n", {kEnd}},
      {"40 20\n\x1A", {ok(40, 20), kEnd}},
      {"40\n\x1A\n20\n", {kEnd}},
      {"40 20\x1A\n", {kSyntax, kEnd}},
      {"\x1A\x1A\n50 10\n", {kSyntax, ok(50, 10), kEnd}},
      {"\xEF\xBB\xBF"
       "40 20\n50 10\n",
       {kSyntax, ok(50, 10), kEnd}},
      {"abc\n40 20\n", {kSyntax, ok(40, 20), kEnd}},
  });
}

// Short reads come in mid-line on pipes; they must not split a sample.
TEST(ReadSample, ShortReadsDoNotEndALine) {
  const std::string file = "40 20\n1e39 7\n,,\n2*35\n(40,1) 20\n'a\nb' 5\n45.5 1.5";
  const std::vector<Read> whole = read_all(file);
  EXPECT_EQ(whole, (std::vector{ok(40, 20), kConversion, ok(0, 0), ok(35, 35), ok(40, 20),
                                kConversion, ok(45.5f, 1.5f), kEnd}));
  for (std::size_t most : {1u, 2u, 3u, 7u}) {
    MemorySource pipe{file, most};
    EXPECT_EQ(read_all(pipe), whole) << most << " bytes per read";
  }
}

TEST(ReadSample, ReadFailureIsAnErrorThenTheEnd) {
  MemorySource file{"40 20\n50 10\n", 8, 1};
  EXPECT_EQ(read_all(file), (std::vector{ok(40, 20), error(39), kEnd}));
}

TEST(ReadSample, LongLinesAreReadWhole) {
  // A number of 100 000 characters: leading zeros, then 40, then a long zero fraction.
  const std::string number = std::string(50'000, '0') + "40." + std::string(49'997, '0');
  ASSERT_EQ(number.size(), 100'000u);
  EXPECT_EQ(read_all(number + " 20\n50 10\n"), (std::vector{ok(40, 20), ok(50, 10), kEnd}));
  // The point position counts every digit, even those past the 27th.
  EXPECT_EQ(
      read_all("0." + std::string(9'998, '0') + "45e9999 2." + std::string(20'000, '9') + "\n"),
      (std::vector{ok(4.5f, 3), kEnd}));
  const std::string blanks(50'000'000, ' ');
  EXPECT_EQ(read_all("40" + blanks + "20\n50 10"), (std::vector{ok(40, 20), ok(50, 10), kEnd}));
}

TEST(ReadSample, LineTooLongToHoldIsAnErrorOnItsOwn) {
  const std::string file = "40\n" + std::string(100'000, '7') + "\n50 10\n";
  MemorySource source{file};
  RecordReader reader(source.source(), 4 * kReadBlockSize);
  std::vector<Read> reads;
  for (int call = 0; call < 3; ++call) {
    const SampleRead read = read_sample(reader);
    reads.push_back({read.outcome.kind, read.outcome.status, read.pair.sand, read.pair.clay});
  }
  EXPECT_EQ(reads, (std::vector{error(22), ok(50, 10), kEnd}));
}

// Most lines are taken by a shortcut that skips the full scan. A blank line in front sends the
// same line through the full scan, which must read it the same way, whatever the line holds.
TEST(ReadSample, ShortcutForPlainLinesMatchesTheFullScan) {
  const std::vector<std::string> kPieces = {
      "40", "20.5", "-3",    "+.5", "0",  "-0.0", "1234567", "12345678", "7.", ".",
      "-",  "4-5",  "1.2.3", " ",   "  ", "\t",   ",",       "/",        ")",  "(",
      "*",  "2*",   "e1",    "D",   "T",  "x",    "'",       ";"};
  std::mt19937 random(1222);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
  std::uniform_int_distribution<int> length(1, 7);
  for (int i = 0; i < 100000; ++i) {
    std::string line;
    for (int n = length(random); n > 0; --n) line += kPieces[piece(random)];
    ASSERT_EQ(read_all(line + "\n"), read_all("\n" + line + "\n")) << "line: \"" << line << "\"";
  }
}

}  // namespace
}  // namespace grainmap::testing

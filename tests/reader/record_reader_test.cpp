// RecordReader: how the sample file is cut into lines and how it is read.
#include "driver/reader/record_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reader/memory_source.h"

namespace grainmap::testing {
namespace {

// Every record until the end, as text: the line itself, "<end>", or "<failure N>".
std::vector<std::string> records(RecordReader& reader, int most = 100) {
  std::vector<std::string> taken;
  for (int i = 0; i < most; ++i) {
    const Record record = reader.next_record();
    if (record.kind == Record::Line) {
      taken.emplace_back(record.line);
      continue;
    }
    taken.push_back(record.kind == Record::EndOfFile
                        ? "<end>"
                        : "<failure " + std::to_string(record.status) + ">");
    if (record.kind == Record::EndOfFile) break;
  }
  return taken;
}

std::vector<std::string> records(std::string_view text) {
  MemorySource file{std::string(text)};
  RecordReader reader(file.source());
  return records(reader);
}

using Lines = std::vector<std::string>;

TEST(RecordReader, CutsLines) {
  EXPECT_EQ(records(""), (Lines{"<end>"}));
  EXPECT_EQ(records("\n"), (Lines{"", "<end>"}));
  EXPECT_EQ(records("a\nb"), (Lines{"a", "b", "<end>"}));
  EXPECT_EQ(records("a\r\n\r\nb\r"), (Lines{"a", "", "b", "<end>"}));
  // Only one CR goes, and only at the end.
  EXPECT_EQ(records("a\r\r\nb\rc\n\r\r"), (Lines{"a\r", "b\rc", "\r", "<end>"}));
  EXPECT_EQ(records(std::string("a\0b\n", 4)), (Lines{std::string("a\0b", 3), "<end>"}));
}

TEST(RecordReader, ControlZLineEndsTheFile) {
  EXPECT_EQ(records("a\n\x1A\nb\n"), (Lines{"a", "<end>"}));
  EXPECT_EQ(records("a\n\x1A\r\nb\n"), (Lines{"a", "<end>"}));
  EXPECT_EQ(records("a\n\x1A"), (Lines{"a", "<end>"}));
  EXPECT_EQ(records("\x1A\x1A\n \x1A\n\x1A\r\r\n"),
            (Lines{"\x1A\x1A", " \x1A", "\x1A\r", "<end>"}));
  MemorySource file{"\x1A\nb\n"};
  RecordReader reader(file.source());
  EXPECT_EQ(reader.next_record().kind, Record::EndOfFile);
  EXPECT_EQ(reader.next_record().kind, Record::EndOfFile);
}

// What grainmap never reads, for a checker to count: the lines after the Ctrl-Z line, a
// further Ctrl-Z line among them, whether they came in the mark's block or after it.
TEST(RecordReader, ReadsPastTheEndMarkOnlyWhenAsked) {
  struct Case {
    std::string text;
    std::size_t most_per_read;
    Lines before;
    Lines after;
  };
  const std::string long_tail(3 * kReadBlockSize, 'x');
  const std::vector<Case> cases = {
      {"a\n\x1A\nb\n\x1A\r\nc", kNever, {"a", "<end>"}, {"b", "\x1A", "c", "<end>"}},
      {"a\n\x1A\nb\n\x1A\r\nc", 3, {"a", "<end>"}, {"b", "\x1A", "c", "<end>"}},
      {"a\n\x1A\r\n\n" + long_tail + "\n", kNever, {"a", "<end>"}, {"", long_tail, "<end>"}},
      {"a\n\x1A", kNever, {"a", "<end>"}, {"<end>"}},
      {"a\n\x1A\n", 1, {"a", "<end>"}, {"<end>"}},
  };
  for (const Case& c : cases) {
    MemorySource file{c.text, c.most_per_read};
    RecordReader reader(file.source());
    EXPECT_EQ(records(reader), c.before) << c.text;
    EXPECT_EQ(reader.lines_taken(), 2u);
    EXPECT_TRUE(reader.ended_at_mark());
    Lines seen;
    const auto see = [&seen](std::string_view line) { seen.emplace_back(line); };
    reader.add_line_tap(see);
    ASSERT_TRUE(reader.read_past_end_mark());
    EXPECT_FALSE(reader.ended_at_mark());
    EXPECT_EQ(records(reader), c.after) << c.text;
    EXPECT_EQ(seen, Lines(c.after.begin(), c.after.end() - 1));
    EXPECT_EQ(reader.lines_taken(), 2 + seen.size());
    EXPECT_FALSE(reader.read_past_end_mark());
  }
  // A file that just ends has nothing past its end.
  MemorySource file{"a\nb"};
  RecordReader reader(file.source());
  EXPECT_EQ(records(reader), (Lines{"a", "b", "<end>"}));
  EXPECT_FALSE(reader.ended_at_mark());
  EXPECT_FALSE(reader.read_past_end_mark());
  EXPECT_EQ(records(reader), (Lines{"<end>"}));
}

TEST(RecordReader, ReadsBlocksAndDoublesOnlyForALongLine) {
  const std::string long_line(20'000, 'x');
  MemorySource file{"a\n" + long_line + "\nb\n"};
  RecordReader reader(file.source());
  EXPECT_EQ(records(reader), (Lines{"a", long_line, "b", "<end>"}));
  // 8192 at the start; the partial line moves to the front and the free part behind it is
  // asked for; the buffer doubles to 16384 and then 32768 while the long line does not fit.
  EXPECT_EQ(file.asked(), (std::vector<std::size_t>{8192, 2, 8192, 16384, 32768}));
}

TEST(RecordReader, StandardInputIsReadOneByteAtATime) {
  MemorySource console("40 20\n5", kNever, kNever, true);
  RecordReader reader(console.source());
  EXPECT_EQ(records(reader), (Lines{"40 20", "5", "<end>"}));
  EXPECT_EQ(console.asked(), std::vector<std::size_t>(8, 1));
}

TEST(RecordReader, ShortReadIsNotALineEnd) {
  MemorySource pipe{"40 20\n50 10", 3};
  RecordReader reader(pipe.source());
  EXPECT_EQ(records(reader), (Lines{"40 20", "50 10", "<end>"}));
}

TEST(RecordReader, ReadFailureDropsThePartialLineAndEndsTheFile) {
  MemorySource file{"a\nbc\nd\n", 3, 1};
  RecordReader reader(file.source());
  EXPECT_EQ(records(reader), (Lines{"a", "<failure 39>", "<end>"}));
  EXPECT_EQ(file.asked().size(), 2u);  // never read again
}

TEST(RecordReader, LineThatCannotBeHeldIsSkipped) {
  const std::string fits(3 * kReadBlockSize, 'f');
  const std::string too_long(5 * kReadBlockSize, 'x');
  MemorySource file{"a\n" + too_long + "\n" + fits + "\n" + too_long};
  RecordReader reader(file.source(), 4 * kReadBlockSize);
  EXPECT_EQ(records(reader), (Lines{"a", "<failure 22>", fits, "<failure 22>", "<end>"}));
}

}  // namespace
}  // namespace grainmap::testing

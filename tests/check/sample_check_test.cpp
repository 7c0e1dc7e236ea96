// check_samples over in-memory files: each finding, line numbers as the input's, and the counts.
#include "check/sample_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/shown_text.h"
#include "tests/reader/memory_source.h"

namespace grainmap::check {
namespace {

using grainmap::testing::kNever;
using grainmap::testing::MemorySource;

constexpr std::size_t kFranco = 3;
constexpr std::size_t kLimoso = 4;
constexpr std::size_t kFrancoLimoso = 5;
constexpr std::size_t kFrancoArgiloLimoso = 6;
constexpr std::size_t kFrancoArgiloso = 8;
constexpr std::size_t kArgiloLimoso = 10;
constexpr std::size_t kArgiloso = 11;

struct Checked {
  std::vector<std::string> lines;  // each line handed over, as handed over
  CheckResult result;

  std::string findings() const {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
  }
};

Checked check(MemorySource& file) {
  Checked checked;
  const LineSink sink = [&checked](std::string_view line) { checked.lines.emplace_back(line); };
  checked.result = check_samples("s.txt", file.source(), sink);
  return checked;
}

Checked check(std::string_view text) {
  MemorySource file{std::string(text)};
  return check(file);
}

TEST(SampleCheck, EachFindingNamesTheInputLinesItIsAbout) {
  struct Case {
    std::string file;
    std::string findings;
  };
  const std::vector<Case> cases = {
      {"40 20\n45 27\n0 100\n", ""},
      {"", ""},
      {"40 20\nabc 20\n", "s.txt:2: error: bad record (syntax error): \"abc 20\"\n"},
      {"40 1e39\n", "s.txt:1: error: bad record (conversion error): \"40 1e39\"\n"},
      // Blank lines count: the numbers are the input's, not the report's. Those before a
      // record belong to none; those inside one are part of it.
      {"\n\n40 20\n  \n\t\n\nabc\n", "s.txt:7: error: bad record (syntax error): \"abc\"\n"},
      {"\n40\n \nx\n", "s.txt:2-4: error: bad record (syntax error): \"40\" \" \" \"x\"\n"},
      // A record over several lines shows its range and every line it took.
      {"40\n\n1e39 20\n",
       "s.txt:1-3: error: bad record (conversion error): \"40\" \"\" \"1e39 20\"\n"},
      {"1e39\n\n\n\n20\n40 20\n",
       "s.txt:1-5: error: bad record (conversion error): \"1e39\" \"\" \"\" ... \"20\"\n"},
      {"40\n\n\nx\n", "s.txt:1-4: error: bad record (syntax error): \"40\" \"\" \"\" \"x\"\n"},
      // CR LF ends a line as LF does; a CR before it stays in the line, and shows.
      {"40 20\r\nabc 20\r\n", "s.txt:2: error: bad record (syntax error): \"abc 20\"\n"},
      {"40 20\r\r\n", "s.txt:1: error: bad record (syntax error): \"40 20\\r\"\n"},
      {"\xef\xbb\xbf"
       "40 20\n",
       "s.txt:1: error: bad record (syntax error): \"\\xef\\xbb\\xbf40 20\"\n"},
      // A decimal comma: what the record is read as, whichever way it ends.
      {"40,5 20,1\n",
       "s.txt:1: warning: decimal comma in \"40,5 20,1\": read as sand 40.0, clay 5.0 (limoso); "
       "write decimals with a point\n"},
      {"40 20 3,5\n",  // in the tail that is never read
       "s.txt:1: warning: decimal comma in \"40 20 3,5\": read as sand 40.0, clay 20.0 "
       "(franco limoso); write decimals with a point\n"},
      {"4,5x 20\n",
       "s.txt:1: error: bad record (syntax error): \"4,5x 20\"\n"
       "s.txt:1: warning: decimal comma in \"4,5x 20\": the record is bad; "
       "write decimals with a point\n"},
      {"40 20\n'4,5\n",  // a quoted text the file ends in
       "s.txt:2: warning: decimal comma in \"'4,5\": the file ends before the record is "
       "complete; write decimals with a point\n"},
      // The record's finding first, then the warnings about its lines.
      {"40\n\nx 2,5\n",
       "s.txt:1-3: error: bad record (syntax error): \"40\" \"\" \"x 2,5\"\n"
       "s.txt:3: warning: decimal comma in \"x 2,5\": the record is bad; "
       "write decimals with a point\n"},
      {"40\n\n2,5 x\n",  // the clay is the 2, two lines below the sand
       "s.txt:3: warning: decimal comma in \"2,5 x\": read as sand 40.0, clay 2.0 (limoso); "
       "write decimals with a point\n"},
      // A cut label names the class it cuts in full, and any it leaves out.
      {"44 27\n",
       "s.txt:1: warning: cut label: sand 44.0, clay 27.0 gives \"franco limoso/franco argilo "
       "limoso/franco\"; its last name \"franco\" is a cut \"franco argiloso\"\n"},
      {"37\n40\n",
       "s.txt:1-2: warning: cut label: sand 37.0, clay 40.0 gives \"franco argilo "
       "limoso/franco argiloso/argi\"; its last name \"argi\" is a cut \"argilo limoso\"; "
       "\"argiloso\" is left out\n"},
      {"44,0 27\n",
       "s.txt:1: warning: decimal comma in \"44,0 27\": read as sand 44.0, clay 0.0 (limoso); "
       "write decimals with a point\n"},
      {"60 60\n-5 10\n",
       "s.txt:1: note: unknown texture: sand 60.0, clay 60.0\n"
       "s.txt:2: note: unknown texture: sand -5.0, clay 10.0\n"},
      {"1000 0\n", "s.txt:1: note: unknown texture: sand *****, clay 0.0\n"},
  };
  for (const Case& c : cases) {
    const Checked checked = check(c.file);
    EXPECT_EQ(checked.findings(), c.findings) << "file: \"" << c.file << "\"";
    for (const std::string& line : checked.lines) {
      EXPECT_EQ(line.find('\n'), line.size() - 1) << "one line per finding: " << line;
    }
  }
}

TEST(SampleCheck, CtrlZEndsTheFileAndLaterLinesAreNeverRead) {
  const std::string later = "abc\n40,5 20\n44 27\n";
  for (const std::string_view end : {"\x1a\n", "\x1a\r\n"}) {
    const Checked checked = check("40 20\n\n1e39 5\n" + std::string(end) + later);
    EXPECT_EQ(checked.findings(), "s.txt:3: error: bad record (conversion error): \"1e39 5\"\n");
    EXPECT_EQ(checked.result.counts.records, 2u);
  }
  // A first value before the Ctrl-Z line is dropped, as the end of the file drops it.
  const Checked dropped = check("40 20\n45\n\x1a\n" + later);
  EXPECT_EQ(dropped.findings(), "");
  EXPECT_EQ(dropped.result.counts.records, 1u);
  // Ctrl-Z with more on its line is no end, but a bad record.
  EXPECT_EQ(check("40 20\x1a\n").findings(),
            "s.txt:1: error: bad record (syntax error): \"40 20\\x1a\"\n");
}

TEST(SampleCheck, CountsRecordsAsGrainmapWritesThemAndSamplesInEveryClassThatHoldsThem) {
  const Checked checked = check(
      "40 20\n"  // franco limoso
      "\n"
      "abc\n"        // bad
      "45 27\n"      // franco, franco limoso, franco argiloso
      "37\n\n40\n"   // franco argilo limoso, franco argiloso, argilo limoso, argiloso: cut
      "60 60\n"      // unknown
      "40,5 20,1\n"  // limoso, with a decimal comma
      "40 1e39\n"    // bad
      "44 27\n"      // franco limoso, franco argilo limoso, franco argiloso: cut
      "45");         // a first value the end of the file drops
  const CheckCounts& counts = checked.result.counts;
  EXPECT_FALSE(checked.result.read_failed);
  EXPECT_EQ(counts.records, 8u);
  EXPECT_EQ(counts.samples, 6u);
  EXPECT_EQ(counts.bad_records, 2u);
  EXPECT_EQ(counts.unknown_textures, 1u);
  EXPECT_EQ(counts.in_several_classes, 3u);
  std::array<std::uint64_t, kTextureClasses.size()> in_class{};
  in_class[kFranco] = 1;
  in_class[kLimoso] = 1;
  in_class[kFrancoLimoso] = 3;
  in_class[kFrancoArgiloLimoso] = 2;
  in_class[kFrancoArgiloso] = 3;
  in_class[kArgiloLimoso] = 1;
  in_class[kArgiloso] = 1;
  EXPECT_EQ(counts.in_class, in_class);
  EXPECT_EQ(counts.decimal_commas, 1u);
  EXPECT_EQ(counts.cut_labels, 2u);
  EXPECT_TRUE(counts.found_something());
}

TEST(SampleCheck, OnlyBadRecordsAndWarningsAreSomethingFound) {
  EXPECT_FALSE(check("40 20\n60 60\n\n45\n").result.counts.found_something());  // a note only
  EXPECT_TRUE(check("abc\n").result.counts.found_something());
  EXPECT_TRUE(check("40 20 3,5\n").result.counts.found_something());
  EXPECT_TRUE(check("44 27\n").result.counts.found_something());
}

TEST(SampleCheck, CommasCountPerLineAndOnlyOncePerLine) {
  const Checked checked = check("40,5 20,1\n4,\n5\n40 2,5\n");
  EXPECT_EQ(checked.result.counts.decimal_commas, 2u);  // lines 1 and 4; "4," has no digit after
  EXPECT_EQ(checked.lines.size(), 2u);
}

TEST(SampleCheck, AReadFailureEndsTheCheckWithTheCountsSoFar) {
  // 8 bytes per read; the third read fails, in the middle of "60 60": the records before it
  // have their findings, the one it cuts has none.
  MemorySource file("40 20\n44 27\n60 60\nabc\n", 8, 2);
  const Checked checked = check(file);
  EXPECT_TRUE(checked.result.read_failed);
  EXPECT_EQ(checked.result.counts.records, 2u);
  EXPECT_EQ(checked.result.counts.unknown_textures, 0u);
  ASSERT_EQ(checked.lines.size(), 1u);
  EXPECT_TRUE(checked.lines[0].starts_with("s.txt:2: warning: cut label: ")) << checked.lines[0];
}

TEST(SampleCheck, SummaryHasEveryCountOnALineOfItsOwn) {
  CheckCounts counts;
  counts.records = 9;
  counts.samples = 7;
  counts.bad_records = 2;
  counts.unknown_textures = 1;
  counts.in_several_classes = 3;
  counts.in_class = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
  counts.decimal_commas = 12;
  counts.cut_labels = 13;
  EXPECT_EQ(summary("a b.txt", counts),
            "a b.txt: records: 9\n"
            "a b.txt: samples: 7\n"
            "a b.txt: bad records: 2\n"
            "a b.txt: unknown textures: 1\n"
            "a b.txt: in several classes: 3\n"
            "a b.txt: class arenoso: 0\n"
            "a b.txt: class arenoso franco: 1\n"
            "a b.txt: class franco arenoso: 2\n"
            "a b.txt: class franco: 3\n"
            "a b.txt: class limoso: 4\n"
            "a b.txt: class franco limoso: 5\n"
            "a b.txt: class franco argilo limoso: 6\n"
            "a b.txt: class franco argilo arenoso: 7\n"
            "a b.txt: class franco argiloso: 8\n"
            "a b.txt: class argilo arenoso: 9\n"
            "a b.txt: class argilo limoso: 10\n"
            "a b.txt: class argiloso: 11\n"
            "a b.txt: decimal comma warnings: 12\n"
            "a b.txt: cut label warnings: 13\n");
}

TEST(SampleCheck, LongLinesAndLongRecordsStayShort) {
  const std::string line = "abc " + std::string(100'000, '7');
  EXPECT_EQ(check(line + "\n").findings(),
            "s.txt:1: error: bad record (syntax error): " + quoted_line(line) + "\n");
  EXPECT_TRUE(quoted_line(line).ends_with("\"..."));
  // A comma far into a long line shows from its word.
  const std::string far = "40 20" + std::string(100'000, ' ') + "3,5";
  EXPECT_EQ(check(far + "\n").findings(),
            "s.txt:1: warning: decimal comma in ...\"3,5\": read as sand 40.0, clay 20.0 "
            "(franco limoso); write decimals with a point\n");
  // Ten thousand blank lines between two values.
  const Checked blanks = check("40" + std::string(10'000, '\n') + "x\n");
  EXPECT_EQ(blanks.findings(),
            "s.txt:1-10001: error: bad record (syntax error): \"40\" \"\" \"\" ... \"x\"\n");
}

}  // namespace
}  // namespace grainmap::check

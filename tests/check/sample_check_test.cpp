// check_samples over in-memory files: each finding, line numbers as the input's, and the counts.
#include "check/sample_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check/finding_text.h"
#include "check/shown_text.h"
#include "tests/reader/memory_source.h"
#include "tests/support/class_rows.h"

namespace grainmap::check {
namespace {

using namespace grainmap::testing;  // the class rows, MemorySource

struct Checked {
  std::vector<std::string> lines;  // each finding as grainmap-check prints it
  std::vector<Finding> found;
  std::vector<CheckedRecord> records;
  CheckResult result;

  std::string findings() const {
    std::string text;
    for (const std::string& line : lines) text += line;
    return text;
  }
};

Checked check(MemorySource& file) {
  Checked checked;
  const auto see_finding = [&checked](const Finding& finding) {
    checked.lines.push_back(finding_line("s.txt", finding));
    checked.found.push_back(finding);
  };
  const auto see_record = [&checked](const CheckedRecord& record) {
    checked.records.push_back(record);
  };
  checked.result = check_samples(file.source(), see_finding, see_record);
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
      // A decimal comma: what the record is read as, on the line of the clay.
      {"40,5 20,1\n",
       "s.txt:1: warning: decimal comma in \"40,5 20,1\": read as sand 40.0, clay 5.0 (limoso); "
       "write decimals with a point\n"},
      {"40\n\n2,5 x\n",  // the clay is the 2, two lines below the sand
       "s.txt:3: warning: decimal comma in \"2,5 x\": read as sand 40.0, clay 2.0 (limoso); "
       "write decimals with a point\n"},
      // A bad record is only that, commas or not.
      {"4,5x 20\n", "s.txt:1: error: bad record (syntax error): \"4,5x 20\"\n"},
      {"40\n\nx 2,5\n", "s.txt:1-3: error: bad record (syntax error): \"40\" \"\" \"x 2,5\"\n"},
      // The record's finding first, then the warnings about its lines.
      {"37 40 2\n",
       "s.txt:1: warning: cut label: sand 37.0, clay 40.0 gives \"franco argilo "
       "limoso/franco argiloso/argi\"; its last name \"argi\" is a cut \"argilo limoso\"; "
       "\"argiloso\" is left out\n"
       "s.txt:1: warning: more than two values in \"37 40 2\": read as sand 37.0, clay 40.0 "
       "(franco argilo limoso/franco argiloso/argi); \"2\" is not read\n"},
      {"T\n\n20 5\n",
       "s.txt:1-3: note: unknown texture: sand -1.0, clay 20.0\n"
       "s.txt:1: warning: truth value in \"T\": \"T\" is read as the truth value true, sand -1.0\n"
       "s.txt:3: warning: more than two values in \"20 5\": read as sand -1.0, clay 20.0 "
       "(unknown texture); \"5\" is not read\n"},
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

// Lines after the Ctrl-Z line are read only to tell how many grainmap leaves unread: they give
// no record and no other finding.
TEST(SampleCheck, CtrlZEndsTheFileAndLaterLinesAreNeverRead) {
  const std::string later = "abc\n40,5 20\n\x1a\n44 27";  // a second Ctrl-Z line is one of them
  for (const std::string_view end : {"\x1a\n", "\x1a\r\n"}) {
    const Checked checked = check("40 20\n\n1e39 5\n" + std::string(end) + later);
    EXPECT_EQ(checked.findings(),
              "s.txt:3: error: bad record (conversion error): \"1e39 5\"\n"
              "s.txt:4: warning: end-of-file mark \"\\x1a\": grainmap reads no further; the 4 "
              "lines after it, from line 5, are not read\n");
    EXPECT_EQ(checked.result.counts.records, 2u);
    EXPECT_EQ(checked.result.counts.lines_after_end_mark, 4u);
  }
  // A first value before the Ctrl-Z line is dropped, as the end of the file drops it.
  const Checked dropped = check("40 20\n45\n\x1a\n1 2\n");
  EXPECT_EQ(dropped.findings(),
            "s.txt:2: warning: cut-off sample: \"45\": its Ctrl-Z line ends the file before its "
            "clay, so sand 45.0 is dropped\n"
            "s.txt:3: warning: end-of-file mark \"\\x1a\": grainmap reads no further; the line "
            "after it, from line 4, is not read\n");
  EXPECT_EQ(dropped.result.counts.records, 1u);
  // Only blank lines after it, or none: nothing is lost, nothing to warn of.
  for (const std::string_view file : {"40 20\n\x1a", "40 20\r\n\x1a\r\n", "40 20\n\x1a\n\n \t\n"}) {
    const Checked checked = check(file);
    EXPECT_EQ(checked.findings(), "") << file;
    EXPECT_EQ(checked.result.counts.lines_after_end_mark, 0u) << file;
    EXPECT_FALSE(checked.result.counts.found_something()) << file;
  }
  // Ctrl-Z with more on its line is no end, but a bad record.
  EXPECT_EQ(check("40 20\x1a\n").findings(),
            "s.txt:1: error: bad record (syntax error): \"40 20\\x1a\"\n");
}

// Each way a line is read otherwise than its writer most likely meant, and the lines like them
// that are read as meant.
TEST(SampleCheck, WarnsOfLinesReadOtherwiseThanMeant) {
  struct Case {
    std::string file;
    std::string findings;
  };
  const std::vector<Case> cases = {
      // A laboratory's sand, silt and clay: the silt is taken as clay.
      {"45 30 25\n",
       "s.txt:1: warning: more than two values in \"45 30 25\": read as sand 45.0, clay 30.0 "
       "(franco argiloso); \"25\" is not read; the three add up to 100, so they look like sand, "
       "silt and clay: grainmap takes the second (silt) as clay\n"},
      {"45.5,30.2,25.3\n",  // 101: within 1 of 100
       "s.txt:1: warning: more than two values in \"45.5,30.2,25.3\": read as sand 45.5, clay "
       "30.2 (franco argiloso); \"25.3\" is not read; the three add up to 100, so they look like "
       "sand, silt and clay: grainmap takes the second (silt) as clay\n"},
      {"45 30\n25 10\n",  // the 25 is the next sample's sand, not a third value
       ""},
      {"40\n30 30\n",
       "s.txt:2: warning: more than two values in \"30 30\": read as sand 40.0, clay 30.0 "
       "(franco argilo limoso); \"30\" is not read; the three add up to 100, so they look like "
       "sand, "
       "silt and clay: grainmap takes the second (silt) as clay\n"},
      // Numbers that do not add up to a whole sample; the unread part as written.
      {"45.5 30.2 25.4\n",  // 101.1
       "s.txt:1: warning: more than two values in \"45.5 30.2 25.4\": read as sand 45.5, clay "
       "30.2 (franco argiloso); \"25.4\" is not read\n"},
      {"45 30 20 5 # plot 7\n",
       "s.txt:1: warning: more than two values in \"45 30 20 5 # plot 7\": read as sand 45.0, "
       "clay 30.0 (franco argiloso); \"20 5\" is not read\n"},
      {"40,,20\n",  // an empty silt column: the clay is read as empty
       "s.txt:1: warning: more than two values in \"40,,20\": read as sand 40.0, clay 0.0 "
       "(limoso); \"20\" is not read\n"},
      {"2*35 30\n",  // a repeat is not a laboratory's sand
       "s.txt:1: warning: more than two values in \"2*35 30\": read as sand 35.0, clay 35.0 "
       "(franco argilo limoso); \"30\" is not read\n"},
      // Text after the values, however it goes on, and a slash that ends the sample.
      {"40 20 # plot 7\n40 20 plot 7\n40 20 (plot 7)\n40 20 \"7\"\n40 20 T 7\n40 20 7x\n", ""},
      {"40 20 / 7\n40 20 ,\n40 20,\n", ""},
      // A decimal comma, where the line read with points gives another pair and the commas
      // leave numbers unread.
      {"40,5 20\n",
       "s.txt:1: warning: decimal comma in \"40,5 20\": read as sand 40.0, clay 5.0 (limoso); "
       "write decimals with a point\n"},
      {"40 20,1\n",
       "s.txt:1: warning: decimal comma in \"40 20,1\": read as sand 40.0, clay 20.0 (franco "
       "limoso); write decimals with a point\n"},
      {"44,0 27\n",
       "s.txt:1: warning: decimal comma in \"44,0 27\": read as sand 44.0, clay 0.0 (limoso); "
       "write decimals with a point\n"},
      // Comma-separated values, which the commas read as meant.
      {"45.7,34.0\n45,27\n45.7, 34.0\n12.5,30.0,\n", ""},
      // Commas that are no decimal commas: read with points the line is no pair (or the same).
      {"45.7,34.0,12\n",
       "s.txt:1: warning: more than two values in \"45.7,34.0,12\": read as sand 45.7, clay 34.0 "
       "(franco argiloso); \"12\" is not read\n"},
      {"45,27,28\n",
       "s.txt:1: warning: more than two values in \"45,27,28\": read as sand 45.0, clay 27.0 "
       "(franco/franco limoso/franco argiloso); \"28\" is not read; the three add up to 100, so "
       "they look like sand, silt and clay: grainmap takes the second (silt) as clay\n"},
      {"40 20 3,5\n",
       "s.txt:1: warning: more than two values in \"40 20 3,5\": read as sand 40.0, clay 20.0 "
       "(franco limoso); \"3,5\" is not read\n"},
      // Truth values: the word and the value it became.
      {"falta 12\n",
       "s.txt:1: warning: truth value in \"falta 12\": \"falta\" is read as the truth value "
       "false, sand 0.0\n"},
      {"tra\xc3\xa7o 3\n",
       "s.txt:1: note: unknown texture: sand -1.0, clay 3.0\n"
       "s.txt:1: warning: truth value in \"tra\\xc3\\xa7o 3\": \"tra\\xc3\\xa7o\" is read as "
       "the truth value true, sand -1.0\n"},
      {"40\n\n.false.\n",
       "s.txt:3: warning: truth value in \".false.\": \".false.\" is read as the truth value "
       "false, clay 0.0\n"},
      {"2*F\n",
       "s.txt:1: warning: truth value in \"2*F\": \"F\" is read as the truth value false, sand "
       "0.0, clay 0.0\n"},
      {"f t\n",
       "s.txt:1: note: unknown texture: sand 0.0, clay -1.0\n"
       "s.txt:1: warning: truth value in \"f t\": \"f\" is read as the truth value false, sand "
       "0.0\n"
       "s.txt:1: warning: truth value in \"f t\": \"t\" is read as the truth value true, clay "
       "-1.0\n"},
      {"x 20\nT 1e39\n40 20 T\n",  // a bad record, and a word after the values: never a value
       "s.txt:1: error: bad record (syntax error): \"x 20\"\n"
       "s.txt:2: error: bad record (conversion error): \"T 1e39\"\n"},
      // A sample cut off by the end of the file: the values it drops.
      {"40 20\n40",
       "s.txt:2: warning: cut-off sample: \"40\": the file ends before its clay, "
       "so sand 40.0 is dropped\n"},
      {"40 20\n\n40\n\n  \n",
       "s.txt:3-5: warning: cut-off sample: \"40\" \"\" \"  \": the file ends before its clay, "
       "so sand 40.0 is dropped\n"},
      {"40 20\n,\n",
       "s.txt:2: warning: cut-off sample: \",\": the file ends before its clay, so its empty "
       "sand is dropped\n"},
      {"40 20\n1e39\n",
       "s.txt:2: warning: cut-off sample: \"1e39\": the file ends before its clay, so its sand, "
       "which cannot be converted, is dropped\n"},
      {"40 20\n'4,5\n",
       "s.txt:2: warning: cut-off sample: \"'4,5\": the file ends before its sand is complete, "
       "so all of it is dropped\n"},
      {"40 20\n\n \t\n", ""},
  };
  for (const Case& c : cases) {
    const Checked checked = check(c.file);
    EXPECT_EQ(checked.findings(), c.findings) << "file: \"" << c.file << "\"";
    EXPECT_EQ(checked.result.counts.found_something(), !c.findings.empty()) << c.file;
  }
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
  EXPECT_EQ(counts.cut_off_samples, 1u);
  EXPECT_TRUE(counts.found_something());
}

TEST(SampleCheck, WarningsCountOnePerFinding) {
  const Checked checked = check(
      "45 30 25\n"
      "40,5 20\n"
      "f t\n"  // two truth values
      "2*T\n"  // one, for both values
      "40 20 7\n"
      "\x1a\n"
      "1\n\n2\n");
  const CheckCounts& counts = checked.result.counts;
  EXPECT_EQ(counts.records, 5u);
  EXPECT_EQ(counts.more_than_two_values, 2u);
  EXPECT_EQ(counts.decimal_commas, 1u);
  EXPECT_EQ(counts.truth_values, 3u);
  EXPECT_EQ(counts.cut_off_samples, 0u);
  EXPECT_EQ(counts.lines_after_end_mark, 3u);
}

TEST(SampleCheck, OnlyBadRecordsAndWarningsAreSomethingFound) {
  EXPECT_FALSE(check("40 20\n60 60\n\n").result.counts.found_something());  // a note only
  for (const std::string_view file : {"abc\n", "40,5 20\n", "44 27\n", "45 30 25\n", "F 20\n",
                                      "40 20\n45\n", "40 20\n\x1a\n45 27\n"}) {
    EXPECT_TRUE(check(file).result.counts.found_something()) << file;
  }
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
  counts.more_than_two_values = 14;
  counts.truth_values = 15;
  counts.cut_off_samples = 16;
  counts.lines_after_end_mark = 17;
  counts.file_warnings = 18;
  EXPECT_EQ(summary_lines("a b.txt", counts),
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
            "a b.txt: cut label warnings: 13\n"
            "a b.txt: more than two values warnings: 14\n"
            "a b.txt: truth value warnings: 15\n"
            "a b.txt: cut-off sample warnings: 16\n"
            "a b.txt: lines not read after Ctrl-Z: 17\n"
            "a b.txt: file warnings: 18\n");
}

// What a front end is given beside the text: every record with its lines, each finding's kind,
// severity and the data its message speaks of.
TEST(SampleCheck, RecordsAndFindingsAsValues) {
  const Checked checked = check("\n40 20\nabc\n\n44\n27\n60 60\n40,5 20,1\n12");
  ASSERT_EQ(checked.records.size(), 5u);
  const auto lines_of = [](const CheckedRecord& record) {
    return std::to_string(record.first_line) + "-" + std::to_string(record.last_line);
  };
  EXPECT_EQ(lines_of(checked.records[0]), "2-2");
  EXPECT_EQ(checked.records[0].outcome.kind, ReadOutcome::Ok);
  EXPECT_EQ(checked.records[0].classes, row_bit(kFrancoLimoso));
  EXPECT_EQ(lines_of(checked.records[1]), "3-3");
  EXPECT_EQ(checked.records[1].outcome.kind, ReadOutcome::Error);
  EXPECT_EQ(lines_of(checked.records[2]), "5-6");
  EXPECT_EQ(checked.records[2].pair.sand, 44.0f);
  EXPECT_EQ(checked.records[3].classes, 0);

  std::vector<std::string> kinds;
  for (const Finding& finding : checked.found) {
    kinds.push_back(std::to_string(finding.kind) + "/" +
                    std::to_string(static_cast<int>(finding.severity())) + "@" +
                    std::to_string(finding.first_line) + "-" + std::to_string(finding.last_line));
  }
  EXPECT_EQ(kinds,
            (std::vector<std::string>{"0/0@3-3", "6/1@5-6", "7/2@7-7", "2/1@8-8", "4/1@9-9"}));
  const Finding& bad = checked.found[0];
  EXPECT_EQ(bad.status, kStatusSyntaxError);
  const Finding& cut = checked.found[1];  // (44, 27): "...franco argilo limoso/franco"
  EXPECT_EQ(cut.cut_row, kFrancoArgiloso);
  EXPECT_EQ(cut.left_out, 0);
  EXPECT_EQ(cut.classes,
            row_bit(kFrancoLimoso) | row_bit(kFrancoArgiloLimoso) | row_bit(kFrancoArgiloso));
  EXPECT_EQ(checked.found[3].pair.clay, 5.0f);   // the decimal comma's pair as read
  EXPECT_EQ(checked.found[4].pair.sand, 12.0f);  // the cut-off sample's dropped sand
}

// What grainmap makes of the file as a whole comes first: a name its prompt cuts, UTF-16 text.
TEST(SampleCheck, FindingsAboutTheFileItself) {
  const auto check_named = [](std::string_view text, std::string_view name) {
    MemorySource file{std::string(text)};
    Checked checked;
    const auto see_finding = [&checked, name](const Finding& finding) {
      checked.lines.push_back(finding_line(name, finding));
    };
    checked.result = check_samples(
        file.source(), see_finding, [](const CheckedRecord&) {}, name);
    return checked;
  };
  // Twelve characters are typed whole; the folders before the name are not typed.
  for (const std::string_view name : {"survey12.txt", "data/2026/survey12.txt", ""}) {
    const Checked checked = check_named("40 20\n", name);
    EXPECT_EQ(checked.lines.size(), 0u) << name;
    EXPECT_FALSE(checked.result.counts.found_something()) << name;
  }
  const Checked long_name = check_named("40 20\n", "data/survey_2026.txt");
  ASSERT_EQ(long_name.lines.size(), 1u);
  EXPECT_EQ(long_name.lines[0],
            "data/survey_2026.txt: warning: file name of 15 characters: grainmap takes 12 at its "
            "prompt and would look for \"survey_2026.\"; give the file a shorter name\n");
  EXPECT_EQ(long_name.result.counts.file_warnings, 1u);
  EXPECT_TRUE(long_name.result.counts.found_something());

  // "40 20" in UTF-16, little-endian with its mark: the warning, then grainmap's bad record.
  const std::string utf16(
      "\xff\xfe"
      "4\0"
      "0\0"
      " \0"
      "2\0"
      "0\0"
      "\n\0",
      14);
  const Checked wide = check_named(utf16, "u.txt");
  ASSERT_EQ(wide.lines.size(), 3u);
  EXPECT_TRUE(wide.lines[0].starts_with("u.txt:1: warning: UTF-16 text")) << wide.lines[0];
  EXPECT_TRUE(wide.lines[1].starts_with("u.txt:1: error: bad record")) << wide.lines[1];
  EXPECT_EQ(wide.result.counts.file_warnings, 1u);
  EXPECT_EQ(wide.result.counts.records, 2u);

  // A spreadsheet's table: said once, on its header's line, with the columns grainmap-table
  // takes, and no word on its long name; then grainmap's bad records. Sample files of pairs
  // between blanks, tabs or a comma are no table.
  const Checked table =
      check_named("Amostra;Areia (%);Argila (%)\r\nP1;45,7;34,0\r\n", "laboratorio_2026.csv");
  ASSERT_EQ(table.lines.size(), 3u);
  EXPECT_EQ(table.lines[0],
            "laboratorio_2026.csv:1: warning: a spreadsheet table, not a sample file: a header "
            "row, \";\" between values and decimal commas; grainmap reads every line as two "
            "numbers in free form, and misreads such a line; grainmap-table reads it (sample id "
            "in column 1 \"Amostra\", sand in column 2 \"Areia (%)\", clay in column 3 "
            "\"Argila (%)\")\n");
  EXPECT_TRUE(table.lines[1].starts_with("laboratorio_2026.csv:1: error: bad record"));
  EXPECT_EQ(table.result.counts.file_warnings, 1u);
  // Below blank lines, with a name beyond ASCII: still on line 1, before the records' findings,
  // the name's bytes shown as every line grainmap-check writes shows them.
  const Checked below_blanks = check_named(
      "\n\r\nAmostra;Areia m\xc3\xa9"
      "dia (%);Argila (%)\nP1;45,7;34,0\n",
      "s.csv");
  ASSERT_GE(below_blanks.lines.size(), 2u);
  EXPECT_TRUE(below_blanks.lines[0].starts_with(
      "s.csv:1: warning: a spreadsheet table, not a sample file (from line 3): "))
      << below_blanks.lines[0];
  EXPECT_NE(below_blanks.lines[0].find("\"Areia m\\xc3\\xa9dia (%)\""), std::string::npos)
      << below_blanks.lines[0];
  EXPECT_TRUE(below_blanks.lines[1].starts_with("s.csv:3: error: bad record"))
      << below_blanks.lines[1];
  for (const std::string_view pairs :
       {"45.7 34.0\n50 20\n", "45.7,34.0\n50,20\n", "45,27\n40,20\n", "45.7\t34.0\n40\t20\n"}) {
    EXPECT_EQ(check_named(pairs, "s.txt").result.counts.file_warnings, 0u) << pairs;
  }
}

TEST(SampleCheck, SummaryCountsNameTheirClasses) {
  CheckCounts counts;
  counts.in_class[kArgiloso] = 4;
  const std::vector<SummaryCount> summary = summary_counts(counts);
  ASSERT_EQ(summary.size(), 5 + kTextureClasses.size() + 7);
  for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
    EXPECT_EQ(summary[5 + row].row, row);
  }
  EXPECT_EQ(summary[5 + kArgiloso].count, 4u);
  EXPECT_EQ(summary[0].row, kNoRow);
}

TEST(SampleCheck, LongLinesAndLongRecordsStayShort) {
  const std::string line = "abc " + std::string(100'000, '7');
  EXPECT_EQ(check(line + "\n").findings(),
            "s.txt:1: error: bad record (syntax error): " + quoted_line(line) + "\n");
  EXPECT_TRUE(quoted_line(line).ends_with("\"..."));
  // A comma far into a long line shows from its word.
  const std::string far = "40" + std::string(100'000, ' ') + "2,5 20";
  EXPECT_EQ(check(far + "\n").findings(),
            "s.txt:1: warning: decimal comma in ...\"2,5 20\": read as sand 40.0, clay 2.0 "
            "(limoso); write decimals with a point\n");
  // Values far into a long line show as written, whatever the line shows.
  const std::string unread = "40 20" + std::string(100'000, ' ') + "3.5";
  EXPECT_EQ(check(unread + "\n").findings(),
            "s.txt:1: warning: more than two values in " + quoted_line(unread) +
                ": read as sand 40.0, clay 20.0 (franco limoso); \"3.5\" is not read\n");
  // Ten thousand blank lines between two values.
  const Checked blanks = check("40" + std::string(10'000, '\n') + "x\n");
  EXPECT_EQ(blanks.findings(),
            "s.txt:1-10001: error: bad record (syntax error): \"40\" \"\" \"\" ... \"x\"\n");
}

}  // namespace
}  // namespace grainmap::check

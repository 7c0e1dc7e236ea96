// grainmap-check as a user runs it: what it says about sample files, byte for byte, its exit
// statuses, and that it leaves every file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/support/dialogue.h"
#include "tests/support/run_program.h"
#include "tests/support/same_text.h"
#include "tests/support/terminal_run.h"

namespace grainmap::testing {
namespace {

constexpr std::string_view kUsageLine = "Usage: grainmap-check SAMPLE_FILE...\n";

// The summary of a file, all counts given: records, samples, bad, unknown, several, the twelve
// classes in table order, decimal commas, cut labels, more than two values, truth values,
// cut-off samples, lines after Ctrl-Z, and the warnings about the file itself (0 when not given).
std::string summary_of(const std::string& file, const std::vector<int>& counts) {
  static const std::vector<std::string> kNames = {"records",
                                                  "samples",
                                                  "bad records",
                                                  "unknown textures",
                                                  "in several classes",
                                                  "class arenoso",
                                                  "class arenoso franco",
                                                  "class franco arenoso",
                                                  "class franco",
                                                  "class limoso",
                                                  "class franco limoso",
                                                  "class franco argilo limoso",
                                                  "class franco argilo arenoso",
                                                  "class franco argiloso",
                                                  "class argilo arenoso",
                                                  "class argilo limoso",
                                                  "class argiloso",
                                                  "decimal comma warnings",
                                                  "cut label warnings",
                                                  "more than two values warnings",
                                                  "truth value warnings",
                                                  "cut-off sample warnings",
                                                  "lines not read after Ctrl-Z",
                                                  "file warnings"};
  std::string text;
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    const int count = i < counts.size() ? counts[i] : 0;
    text += file + ": " + kNames[i] + ": " + std::to_string(count) + "\n";
  }
  return text;
}

// Nothing to warn of: a note for the unknown texture does not count.
const std::string kCleanFile = "40 20\r\n\n45 27\r\n60 60\n";
const std::string kCleanOutput =
    "clean.txt:4: note: unknown texture: sand 60.0, clay 60.0\n" +
    summary_of("clean.txt", {3, 3, 0, 1, 1, 0, 0, 0, 1, 0, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});

// Each kind of finding, with blank lines, CR LF, a record over several lines and Ctrl-Z.
const std::string kFindingsFile =
    "40 20\r\n"    // 1
    "abc 20\r\n"   // 2  bad
    "\n"           // 3
    "40,5 20,1\n"  // 4  decimal comma
    "44 27\n"      // 5  cut label
    "1e39\n"       // 6  bad, over three lines
    "\t\n"         // 7
    "20\n"         // 8
    "40 20 3,5\n"  // 9  more than two values
    "60 60\n"      // 10 unknown texture
    "\x1a\r\n"     // 11 the end, for grainmap too
    "abc\n"
    "4,5\n";
const std::string kFindingsOutput =
    "findings.txt:2: error: bad record (syntax error): \"abc 20\"\n"
    "findings.txt:4: warning: decimal comma in \"40,5 20,1\": read as sand 40.0, clay 5.0 "
    "(limoso); write decimals with a point\n"
    "findings.txt:5: warning: cut label: sand 44.0, clay 27.0 gives \"franco limoso/franco "
    "argilo limoso/franco\"; its last name \"franco\" is a cut \"franco argiloso\"\n"
    "findings.txt:6-8: error: bad record (conversion error): \"1e39\" \"\\t\" \"20\"\n"
    "findings.txt:9: warning: more than two values in \"40 20 3,5\": read as sand 40.0, clay "
    "20.0 (franco limoso); \"3,5\" is not read\n"
    "findings.txt:10: note: unknown texture: sand 60.0, clay 60.0\n"
    "findings.txt:11: warning: end-of-file mark \"\\x1a\": grainmap reads no further; the 2 "
    "lines after it, from line 12, are not read\n" +
    summary_of("findings.txt",
               {7, 5, 2, 1, 1, 0, 0, 0, 0, 1, 3, 1, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 2});

std::set<std::string> names_in(const Sandbox& sandbox) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(sandbox.dir())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A sandbox with the two sample files and a directory; checks that a run adds no file.
class CheckRun : public ::testing::Test {
 protected:
  CheckRun() {
    sandbox_.write("clean.txt", kCleanFile);
    sandbox_.write("findings.txt", kFindingsFile);
    std::filesystem::create_directory(sandbox_.path("dir"));
    before_ = names_in(sandbox_);
  }

  RunResult run(const std::vector<std::string>& arguments, RunOptions options = {}) {
    RunResult result = run_grainmap_check(sandbox_, arguments, options);
    EXPECT_EQ(names_in(sandbox_), before_) << "a file was created or removed";
    EXPECT_FALSE(sandbox_.exists("grainmap.out"));
    EXPECT_EQ(sandbox_.read("findings.txt"), kFindingsFile);
    return result;
  }

  Sandbox sandbox_;
  std::set<std::string> before_;
};

TEST_F(CheckRun, CleanFileGivesItsSummaryAndStatus0) {
  const RunResult result = run({"clean.txt"});
  EXPECT_EQ(result.out, kCleanOutput);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 0);
}

TEST_F(CheckRun, EachKindOfFindingWithItsInputLinesAndStatus1) {
  const RunResult result = run({"findings.txt"});
  EXPECT_EQ(result.out, kFindingsOutput);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exit_status, 1);
}

// A name grainmap's prompt cannot take whole: a clean file warned of, status 1; the folders
// before the name are never typed.
TEST_F(CheckRun, ANameLongerThanThePromptTakesIsWarnedOf) {
  const RunResult long_name = run({"dir/../clean_survey.txt"}, {});
  EXPECT_EQ(long_name.exit_status, 2);  // no such file: the name is only checked for a file
  sandbox_.write("dir/clean_survey.txt", kCleanFile);
  before_ = names_in(sandbox_);
  const RunResult result = run({"dir/clean_survey.txt"});
  EXPECT_TRUE(result.out.starts_with(
      "dir/clean_survey.txt: warning: file name of 16 characters: grainmap takes 12 at its "
      "prompt and would look for \"clean_survey\"; give the file a shorter name\n"))
      << result.out;
  EXPECT_NE(result.out.find("dir/clean_survey.txt: file warnings: 1\n"), std::string::npos);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_EQ(run({"dir/../clean.txt"}).exit_status, 0);
}

TEST_F(CheckRun, SeveralFilesInTheOrderGivenAndTheHighestStatusWins) {
  const RunResult both = run({"findings.txt", "clean.txt"});
  EXPECT_EQ(both.out, kFindingsOutput + kCleanOutput);
  EXPECT_EQ(both.err, "");
  EXPECT_EQ(both.exit_status, 1);

  const RunResult twice = run({"clean.txt", "clean.txt"});
  EXPECT_EQ(twice.out, kCleanOutput + kCleanOutput);
  EXPECT_EQ(twice.exit_status, 0);
}

TEST_F(CheckRun, FilesThatCannotBeReadGiveTheHostsReasonAndTheOthersAreStillChecked) {
  const RunResult result = run({"missing.txt", "findings.txt", "dir", "clean.txt"});
  EXPECT_EQ(result.out, kFindingsOutput + kCleanOutput);
  EXPECT_EQ(result.err,
            "grainmap-check: cannot open 'missing.txt': No such file or directory\n"
            "grainmap-check: cannot read 'dir': Is a directory\n");
  EXPECT_EQ(result.exit_status, 2);
}

TEST_F(CheckRun, AFileTheUserMayNotReadGivesPermissionDenied) {
  GRAINMAP_SKIP_WITHOUT_UNPRIVILEGED_RUNS();
  sandbox_.write("secret.txt", "40 20\n");
  std::filesystem::permissions(sandbox_.path("secret.txt"), std::filesystem::perms::none);
  before_ = names_in(sandbox_);
  const RunResult result = run({"secret.txt", "clean.txt"}, {.as_unprivileged = true});
  EXPECT_EQ(result.out, kCleanOutput);
  EXPECT_EQ(result.err, "grainmap-check: cannot open 'secret.txt': Permission denied\n");
  EXPECT_EQ(result.exit_status, 2);
}

TEST_F(CheckRun, StandardOutputThatCannotBeWrittenGivesStatus2) {
  const RunResult result = run({"findings.txt"}, {.standard_output = StandardOutput::Full});
  EXPECT_EQ(result.err, "grainmap-check: cannot write standard output: No space left on device\n");
  EXPECT_EQ(result.exit_status, 2);
}

TEST_F(CheckRun, HelpAndVersionGoToStandardOutput) {
  const RunResult help = run({"--help"});
  EXPECT_TRUE(help.out.starts_with(std::string(kUsageLine) + "\n")) << help.out;
  EXPECT_NE(help.out.find("Exit status: 0 no bad record and no warning (notes of unknown textures "
                          "do not\ncount); 1 a bad record or a warning; 2 a file"),
            std::string::npos)
      << help.out;
  EXPECT_NE(help.out.find("names cut at 41 characters\n"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(help.exit_status, 0);

  const RunResult version = run({"clean.txt", "--version"});
  EXPECT_EQ(version.out, "grainmap-check " GRAINMAP_VERSION "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(version.exit_status, 0);
}

TEST_F(CheckRun, AWrongCommandLineGivesTheUsageAndStatus2) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{}, "no sample file given"},
      {{"clean.txt", "-o", "x"}, "unknown option '-o'"},
  };
  for (const Case& c : cases) {
    const RunResult result = run(c.arguments);
    EXPECT_EQ(result.out, "") << c.error;
    EXPECT_EQ(result.err, "grainmap-check: " + c.error + "\n" + std::string(kUsageLine) +
                              "Try 'grainmap-check --help' for more information.\n");
    EXPECT_EQ(result.exit_status, 2);
  }
}

// The report checked as if it were samples: it is read, never changed.
TEST_F(CheckRun, AnExistingReportIsLeftAsItWas) {
  const std::string report = "  40.0  20.0 franco limoso\r\n" + kErrorLine;
  sandbox_.write("grainmap.out", report);
  const RunResult result = run_grainmap_check(sandbox_, {"grainmap.out"});
  EXPECT_EQ(sandbox_.read("grainmap.out"), report);
  EXPECT_EQ(result.out,
            "grainmap.out:2: error: bad record (syntax error): \" ERROR - please "
            "check your inputs\"\n" +
                summary_of("grainmap.out",
                           {2, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(result.exit_status, 1);
}

// The counts are grainmap's own: as many records as its report has lines, as many bad ones as
// error lines.
TEST_F(CheckRun, RecordsAndBadRecordsAreThoseOfGrainmapsReport) {
  const RunResult grainmap = run_grainmap(sandbox_, "findings.txt\n");
  ASSERT_EQ(grainmap.exit_status, 0);
  const std::string report = sandbox_.read("grainmap.out");
  std::filesystem::remove(sandbox_.path("grainmap.out"));
  std::size_t lines = 0;
  std::size_t errors = 0;
  for (std::size_t at = 0; (at = report.find("\r\n", at)) != std::string::npos; at += 2) ++lines;
  for (std::size_t at = 0; (at = report.find(kErrorLine, at)) != std::string::npos; ++at) ++errors;

  const RunResult result = run({"findings.txt"});
  EXPECT_NE(result.out.find("findings.txt: records: " + std::to_string(lines) + "\n"),
            std::string::npos);
  EXPECT_NE(result.out.find("findings.txt: bad records: " + std::to_string(errors) + "\n"),
            std::string::npos);
}

// Each fixture (tests/fixtures/check/) is a sample file of one kind of finding, or of the lines
// like them that are read as meant, with the output grainmap-check must give for it.
struct FixtureCase {
  std::string name;
  int exit_status;
};
const std::vector<FixtureCase> kFixtures = {
    {"values", 1}, {"commas", 1}, {"truth", 1}, {"cut_off", 1}, {"end_mark", 1}, {"clean", 0},
};

std::string fixture(const std::string& name) {
  std::ifstream file(std::string(GRAINMAP_FIXTURES_DIR) + "/check/" + name, std::ios::binary);
  EXPECT_TRUE(file.is_open()) << name;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(CheckFixtures, EachWarningAndTheLinesThatMustNotWarnWithTheirExitStatus) {
  Sandbox sandbox;
  for (const FixtureCase& c : kFixtures) sandbox.write(c.name + ".txt", fixture(c.name + ".txt"));
  std::vector<std::string> all;
  std::string all_output;
  for (const FixtureCase& c : kFixtures) {
    const RunResult result = run_grainmap_check(sandbox, {c.name + ".txt"});
    EXPECT_TRUE(same_text(result.out, fixture(c.name + ".expected"))) << c.name;
    EXPECT_EQ(result.err, "") << c.name;
    EXPECT_EQ(result.exit_status, c.exit_status) << c.name;
    all.push_back(c.name + ".txt");
    all_output += fixture(c.name + ".expected");
  }
  // All in one run: each file's output in turn, and a warning in any makes the status 1.
  const RunResult result = run_grainmap_check(sandbox, all);
  EXPECT_TRUE(same_text(result.out, all_output));
  EXPECT_EQ(result.exit_status, 1);
}

// What grainmap itself makes of the fixtures: the values grainmap-check says it reads.
TEST(CheckFixtures, GrainmapReadsTheValuesTheWarningsSay) {
  struct Case {
    std::string name;
    std::string report_start;  // the report's first lines
  };
  const std::vector<Case> cases = {
      {"values", "  45.0  30.0 franco argiloso\r\n  45.5  30.2 franco argiloso\r\n"},
      {"commas", "  40.0   5.0 limoso\r\n  40.0   5.0 limoso\r\n"},
      {"truth", "   0.0  12.0 limoso/franco limoso\r\n  -1.0   3.0 unknown texture\r\n"},
      {"cut_off", "  40.0  20.0 franco limoso\r\n"},
  };
  for (const Case& c : cases) {
    Sandbox sandbox;
    sandbox.write("s.txt", fixture(c.name + ".txt"));
    const RunResult run = run_grainmap(sandbox, "s.txt\n");
    EXPECT_EQ(run.exit_status, 0) << c.name;
    EXPECT_TRUE(sandbox.read("grainmap.out").starts_with(c.report_start))
        << c.name << ": " << sandbox.read("grainmap.out");
  }
}

// grainmap classifying a sample file holds it so that no one else writes it, and lets others
// read it: grainmap-check reads it meanwhile, as it would any other time. The run's warnings
// fill standard output, which is read only at its end, so it holds the file until then.
TEST(CheckBesideGrainmap, ReadsTheSampleFileGrainmapHolds) {
  Sandbox sandbox;
  constexpr int kSamples = 5000;  // warnings of some 250 KiB: far more than a pipe holds
  std::string samples;
  std::string notes;
  for (int line = 1; line <= kSamples; ++line) {
    samples += "60 60\n";
    notes += "held.txt:" + std::to_string(line) + ": note: unknown texture: sand 60.0, clay 60.0\n";
  }
  sandbox.write("held.txt", samples);
  BackgroundRun grainmap(sandbox, "held.txt\n");
  // grainmap.out is opened after the sample file: grainmap holds the samples from then on.
  ASSERT_TRUE(
      grainmap.wait_until([&] { return sandbox.exists("grainmap.out"); }, "opening grainmap.out"));
  const RunResult check = run_grainmap_check(sandbox, {"held.txt"});
  const RunResult run = grainmap.finish();
  EXPECT_EQ(check.err, "");
  EXPECT_TRUE(same_text(
      check.out,
      notes + summary_of("held.txt", {kSamples, kSamples, 0, kSamples, 0, 0, 0, 0, 0, 0, 0, 0,
                                      0,        0,        0, 0,        0, 0, 0, 0, 0, 0, 0})));
  EXPECT_EQ(check.exit_status, 0);
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(same_text(sandbox.read("held.txt"), samples));
}

}  // namespace
}  // namespace grainmap::testing

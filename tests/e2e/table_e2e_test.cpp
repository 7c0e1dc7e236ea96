// grainmap-table as a user runs it: the tables it writes, byte for byte, beside the report
// grainmap itself writes for the same values; its findings and exit statuses; and that it
// never writes over a table or leaves half a table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/same_text.h"

namespace grainmap::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps CR LF and UTF-16 bytes as they are, so the comparisons are byte for byte. A
// file that cannot be opened reads as an empty string, so a missing example or fixture shows up as
// a mismatch later, not as an error here.
std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string example(std::string_view name) {
  return read_file(fs::path(GRAINMAP_EXAMPLES_DIR) / name);
}

std::string fixture(std::string_view name) {
  return read_file(fs::path(GRAINMAP_FIXTURES_DIR) / "table" / name);
}

// The names directly in the sandbox, folders included but not entered. Tests compare the whole
// list, so a stray temporary file fails them too.
std::vector<std::string> files_in(const Sandbox& sandbox) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(sandbox.dir())) {
    names.push_back(entry.path().filename().string());
  }
  // A directory is iterated in no set order, so the names are sorted by byte for the comparisons.
  // "-" comes before ".", which is why "laboratorio-texture.csv" stands before "laboratorio.csv"
  // in the expected lists.
  std::sort(names.begin(), names.end());
  return names;
}

const std::string kLab = "laboratorio.csv";
const std::string kNdFinding =
    "laboratorio.csv:9: error: column 5 \"Argila (%)\": \"n.d.\" is not a number: the row gets no "
    "class\n";

TEST(TableProgram, TheLaboratoryExportComesBackWithItsClasses) {
  const Sandbox sandbox;
  sandbox.write(kLab, example(kLab));
  const RunResult run = run_grainmap_table(sandbox, {kLab});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, kNdFinding);
  // The statuses these tests hold the program to: 0 when there is nothing to report, 1 when the
  // output is written but a row has an error or a warning, 2 when a file cannot be read or written
  // or the command line is wrong.
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(
      same_text(sandbox.read("laboratorio-texture.csv"), fixture("laboratorio-texture.csv")));
  EXPECT_EQ(sandbox.read(kLab), example(kLab));
  EXPECT_EQ(files_in(sandbox), (std::vector<std::string>{"laboratorio-texture.csv", kLab}));
}

// The report is grainmap's own, run on a two-column file of the same values: coarse plus fine
// sand written out, and a bad record where the table has a row without a class.
TEST(TableProgram, TheReportIsGrainmapsForTheSameValues) {
  const Sandbox sandbox;
  sandbox.write(kLab, example(kLab));
  // One record for each table row, in the table's order. The lone "n.d." must cost exactly one
  // error line; if it took the next line with it, every later line of the two reports would be out
  // of step.
  sandbox.write("pairs.txt",
                "45.7 34.0\n50.7 35.7\n21.6 31.2\n13.5 18.9\n45.0 27.0\n67.4 3.5\n19.2 1.9\n"
                "n.d.\n7.7 28.4\n44.6 50.7\n51.7 38.8\n50.0 40.1\n");
  const RunResult grainmap = run_grainmap(sandbox, "pairs.txt\n");
  ASSERT_EQ(grainmap.exit_status, 0) << grainmap.err;
  // Both outputs are asked for in one run. The table must match the fixture of the default run, so
  // neither option may change its content, and with -o no file may appear under the default name.
  const RunResult run =
      run_grainmap_table(sandbox, {"--grainmap-out", "table.out", "-o", "t.csv", kLab});
  EXPECT_EQ(run.err, kNdFinding);
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(same_text(sandbox.read("table.out"), sandbox.read("grainmap.out")));
  EXPECT_TRUE(same_text(sandbox.read("t.csv"), fixture("laboratorio-texture.csv")));
  EXPECT_FALSE(sandbox.exists("laboratorio-texture.csv"));
}

TEST(TableProgram, EnglishAndGramsPerKilogramTables) {
  const Sandbox sandbox;
  sandbox.write("field-survey.csv", example("field-survey.csv"));
  sandbox.write("soilgrids-gkg.csv", example("soilgrids-gkg.csv"));
  const RunResult english = run_grainmap_table(sandbox, {"field-survey.csv"});
  EXPECT_EQ(english.err,
            "field-survey.csv:7: warning: sand and clay add up to 117, more than 100: values in "
            "g/kg? (--units g/kg)\n"
            "field-survey.csv:7: warning: column 4 \"Silt (%)\" is empty: silt not read (the class "
            "is decided from sand and clay)\n");
  // Warnings alone are enough for status 1, although the row is still classified from sand and
  // clay.
  EXPECT_EQ(english.exit_status, 1);
  EXPECT_TRUE(sandbox.read("field-survey-texture.csv")
                  .starts_with("Sample,Depth (cm),Sand (%),Silt (%),Clay (%),texture,texture_en\n"
                               "A1,0-20,45.7,20.3,34.0,franco argiloso,clay loam\n"));
  // With the unit given, 457 and 340 g/kg are read as 45.7 and 34.0 %, the values of sample A1
  // above, and get the same class. The cells are written back as they came, and the new ones are
  // quoted like the rest.
  const RunResult grams = run_grainmap_table(sandbox, {"--units", "g/kg", "soilgrids-gkg.csv"});
  EXPECT_EQ(grams.err, "");
  EXPECT_EQ(grams.exit_status, 0);
  EXPECT_TRUE(same_text(sandbox.read("soilgrids-gkg-texture.csv"),
                        "\"site\",\"sand\",\"silt\",\"clay\",\"texture\",\"texture_en\"\n"
                        "\"Alentejo-01\",457,203,340,\"franco argiloso\",\"clay loam\"\n"
                        "\"Alentejo-02\",507,136,357,\"franco argiloso\",\"clay loam\"\n"
                        "\"Minho-01\",216,472,312,\"franco argilo limoso\",\"silty clay loam\"\n"
                        "\"Minho-02\",135,676,189,\"franco limoso\",\"silt loam\"\n"
                        "\"Algarve-01\",674,291,35,\"franco limoso\",\"silt loam\"\n"));
  // The same table without its unit: 457 + 203 + 340 is 1000, so the first row after the header
  // already draws the warning. Only the start of standard error is compared.
  const RunResult unitless = run_grainmap_table(sandbox, {"-o", "x.csv", "soilgrids-gkg.csv"});
  EXPECT_EQ(unitless.exit_status, 1);
  EXPECT_TRUE(unitless.err.starts_with(
      "soilgrids-gkg.csv:2: warning: sand, silt and clay add up to 1000, not 100: values in g/kg? "
      "(--units g/kg)\n"));
}

// A UTF-16 table (a spreadsheet's "Unicode text": tabs, little-endian, a mark) stays UTF-16.
TEST(TableProgram, Utf16TablesAreWrittenInUtf16) {
  // Puts a zero byte after each character, which is little-endian UTF-16 for ASCII text only. The
  // mark is added outside, since its two bytes must not be widened.
  const auto utf16 = [](std::string_view ascii) {
    std::string bytes;
    for (const char c : ascii) {
      bytes += c;
      bytes += '\0';
    }
    return bytes;
  };
  const Sandbox sandbox;
  sandbox.write("u.txt", "\xFF\xFE" + utf16("Amostra\tAreia\tArgila\r\nP1\t45,7\t34,0\r\n"));
  const RunResult run = run_grainmap_table(sandbox, {"u.txt"});
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(sandbox.read("u-texture.txt"),
            "\xFF\xFE" + utf16("Amostra\tAreia\tArgila\ttexture\ttexture_en\r\n"
                               "P1\t45,7\t34,0\tfranco argiloso\tclay loam\r\n"));
}

TEST(TableProgram, DefaultOutputIsBesideTheTableAndEveryFileIsTried) {
  const Sandbox sandbox;
  fs::create_directory(sandbox.path("data"));
  sandbox.write("data/a.csv", "sand;clay\n40;20\n");
  sandbox.write("data/b.csv", "site;depth\nx;1\n");
  // The table that works comes last, so its output proves that the run went on after both
  // failures. The status is still 2.
  const RunResult run = run_grainmap_table(sandbox, {"data/b.csv", "missing.csv", "data/a.csv"});
  EXPECT_EQ(run.err,
            "grainmap-table: cannot read 'data/b.csv' as a table: no sand column (areia, sand; or "
            "areia grossa and areia fina): the header row (line 1) has the columns 1 \"site\", 2 "
            "\"depth\"; name it with --sand\n"
            "grainmap-table: cannot open 'missing.csv': No such file or directory\n");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(sandbox.read("data/a-texture.csv"),
            "sand;clay;texture;texture_en\n40;20;franco limoso;silt loam\n");
  EXPECT_FALSE(sandbox.exists("data/b-texture.csv"));
  EXPECT_FALSE(sandbox.exists("data/b-texture.csv.1.tmp"));
}

TEST(TableProgram, NeverOverTheTableFileUnderAnyName) {
  const Sandbox sandbox;
  const std::string table = "sand;clay\n40;20\n";
  sandbox.write("t.csv", table);
  fs::create_symlink("t.csv", sandbox.path("link.csv"));
  // In each case the second argument is the output's name, and the message must repeat it as
  // typed, not as resolved. The last case holds the report file to the same rule as the table.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"-o", "t.csv", "t.csv"},
        {"-o", "link.csv", "t.csv"},
        {"--grainmap-out", "./t.csv", "t.csv"}}) {
    const RunResult run = run_grainmap_table(sandbox, arguments);
    EXPECT_EQ(run.err,
              "grainmap-table: cannot write '" + arguments[1] + "': it is the table file\n");
    EXPECT_EQ(run.exit_status, 2);
    EXPECT_EQ(sandbox.read("t.csv"), table);
  }
  EXPECT_EQ(files_in(sandbox), (std::vector<std::string>{"link.csv", "t.csv"}));
}

// A write that fails leaves the old output whole and no temporary beside it.
TEST(TableProgram, AFailedWriteLeavesNoHalfTable) {
  const Sandbox sandbox;
  // Rows of 6 bytes after a 10-byte header end at 300,004 bytes. The output adds two columns to
  // every row, so it is sure to pass the limit of 200,000; the table itself is only read, which
  // the limit does not touch.
  std::string big = "sand;clay\n";
  while (big.size() < 300'000) big += "40;20\n";
  sandbox.write("big.csv", big);
  sandbox.write("big-texture.csv", "old table\n");
  const RunResult run = run_grainmap_table(sandbox, {"big.csv"}, {.file_size_limit = 200'000});
  EXPECT_EQ(run.err, "grainmap-table: cannot write 'big-texture.csv': File too large\n");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(sandbox.read("big-texture.csv"), "old table\n");
  EXPECT_EQ(files_in(sandbox), (std::vector<std::string>{"big-texture.csv", "big.csv"}));
}

TEST(TableProgram, AFolderThatCannotBeWrittenIsSaid) {
  const Sandbox sandbox;
  fs::create_directory(sandbox.path("locked"));
  sandbox.write("locked/t.csv", "sand;clay\n40;20\n");
  // Everyone may list and enter the folder but not write to it, so the table can still be read and
  // only creating the output fails.
  fs::permissions(sandbox.path("locked"), fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
  // Root is not bound by permission bits, so the program has to run without that privilege for the
  // write to be refused.
  const RunResult run = run_grainmap_table(sandbox, {"locked/t.csv"}, {.as_unprivileged = true});
  // Given back before the checks, because files cannot be removed from a folder that is not
  // writable.
  fs::permissions(sandbox.path("locked"), fs::perms::owner_all);
  EXPECT_EQ(run.err, "grainmap-table: cannot write 'locked/t-texture.csv': Permission denied\n");
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_FALSE(sandbox.exists("locked/t-texture.csv"));
}

TEST(TableProgram, HelpVersionAndWrongCommandLines) {
  const Sandbox sandbox;
  const RunResult help = run_grainmap_table(sandbox, {"--help"});
  EXPECT_TRUE(help.out.starts_with("Usage: grainmap-table [OPTION]... TABLE_FILE...\n\n"));
  EXPECT_EQ(help.exit_status, 0);
  const RunResult version = run_grainmap_table(sandbox, {"--version"});
  EXPECT_EQ(version.out, "grainmap-table " GRAINMAP_VERSION "\n");
  // There is no t.csv here, yet the option is the only complaint: the command line is judged
  // before any table is opened.
  const RunResult wrong = run_grainmap_table(sandbox, {"--units", "ppm", "t.csv"});
  EXPECT_EQ(wrong.err,
            "grainmap-table: option '--units' takes \"percent\", \"g/kg\" or \"fraction\", not "
            "'ppm'\nUsage: grainmap-table [OPTION]... TABLE_FILE...\nTry 'grainmap-table --help' "
            "for more information.\n");
  EXPECT_EQ(wrong.exit_status, 2);
  EXPECT_EQ(files_in(sandbox), std::vector<std::string>{});
}

}  // namespace
}  // namespace grainmap::testing

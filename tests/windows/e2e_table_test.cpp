// grainmap-table.exe end to end: the laboratory's export gives the bytes the Linux build is
// held to, and a failed read or an output over the table leaves everything as it was.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/same_text.h"
#include "tests/windows/grainmap_run.h"

namespace grainmap::testing {
namespace {

TEST(TableProgram, TheLaboratoryExportGivesTheFixturesBytes) {
  const ScratchDirectory scratch;
  const std::string table = fixture("table/laboratorio.csv");
  scratch.write("laboratorio.csv", table);
  const GrainmapRun run =
      run_grainmap(scratch, "", {.program = "grainmap-table.exe", .arguments = "laboratorio.csv"});
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "laboratorio.csv:9: error: column 5 \"Argila (%)\": \"n.d.\" is not a number: the row "
            "gets no class\n");
  EXPECT_EQ(run.exit_code, 1u);
  EXPECT_TRUE(
      same_text(scratch.read("laboratorio-texture.csv"), fixture("table/laboratorio-texture.csv")));
  EXPECT_EQ(scratch.read("laboratorio.csv"), table);
}

TEST(TableProgram, NeverOverTheTableAndMissingFilesAreSaid) {
  const ScratchDirectory scratch;
  scratch.write("t.csv", "sand;clay\r\n40;20\r\n");
  const GrainmapRun over =
      run_grainmap(scratch, "", {.program = "grainmap-table.exe", .arguments = "-o T.CSV t.csv"});
  EXPECT_EQ(over.err, "grainmap-table: cannot write 'T.CSV': it is the table file\n");
  EXPECT_EQ(over.exit_code, 2u);
  EXPECT_EQ(scratch.read("t.csv"), "sand;clay\r\n40;20\r\n");
  const GrainmapRun missing =
      run_grainmap(scratch, "", {.program = "grainmap-table.exe", .arguments = "missing.csv"});
  EXPECT_TRUE(missing.err.starts_with("grainmap-table: cannot open 'missing.csv': "));
  EXPECT_EQ(missing.exit_code, 2u);
}

}  // namespace
}  // namespace grainmap::testing

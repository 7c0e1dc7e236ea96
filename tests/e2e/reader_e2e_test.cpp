// Sample files as users write them, through the real program, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/dialogue.h"
#include "tests/support/run_program.h"

namespace grainmap::testing {
namespace {

const std::string kFrancoLimoso = "  40.0  20.0 franco limoso\r\n";
// A sample that belongs to several classes gets one line with all their names, joined by slashes.
const std::string kThreeClasses = "  45.0  27.0 franco/franco limoso/franco argiloso\r\n";

TEST(ReaderEndToEnd, MixedLineEndsBlankAndBadLinesAndNoFinalLineEnd) {
  Sandbox sandbox;
  // A record may span lines: 4.5e1 finds its second value, 2.7D1, past a blank line, and the rest
  // of that line is dropped. The last record, 45 and 27, counts without a line end.
  sandbox.write("samples.txt",
                "40 20\r\n"
                "\n"
                "  \t \r\n"
                "45,27\n"
                "abc 20\r\n"
                "4.5e1\r\n"
                "\r\n"
                "2.7D1 99 extra\n"
                "1e39 20\n"
                "(40,1) 2*20\r\n"
                "'40' 20\n"
                "40,20 ,\r\n"
                "40) 20\n"
                "45\t27");
  const RunResult run = run_grainmap(sandbox, "samples.txt\n");
  EXPECT_EQ(run.out,
            kBannerAndPrompt + kErrorLine + kErrorLine + kErrorLine + kErrorLine + kClosingMessage);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 0);
  // Ten records in file order, four of them bad; each error line stands here as well as on
  // standard output, and reading goes on with the next line.
  EXPECT_EQ(sandbox.read("grainmap.out"),
            kFrancoLimoso + kThreeClasses + kErrorLine + kThreeClasses + kErrorLine +
                kFrancoLimoso + kErrorLine + kFrancoLimoso + kErrorLine + kThreeClasses);
}

TEST(ReaderEndToEnd, LoneValueBeforeControlZEndsTheSamples) {
  Sandbox sandbox;
  // The 45 still lacks its second value when Control-Z comes, so it is dropped without an error
  // line, and 45 27 behind it is not reported.
  sandbox.write("samples.txt", "40 20\n45\n\x1A\r\n45 27\n");
  const RunResult run = run_grainmap(sandbox, "samples.txt\n");
  EXPECT_EQ(run.out, kBannerAndPrompt + kClosingMessage);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(sandbox.read("grainmap.out"), kFrancoLimoso);
}

}  // namespace
}  // namespace grainmap::testing

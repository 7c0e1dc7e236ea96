// Sample files as users write them, through the real program, byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"

namespace grainmap::testing {
namespace {

const std::string kBanner =
    "\r\n"
    "          Classify soils in the Portuguese triangle using sand and clay %.\r\n"
    "          grainmap: texture classes of the Portuguese soil triangle. Supply\r\n"
    "          a text (ASCII) file with two columns, in free format, no\r\n"
    "          header: First column sand %, second column clay %. Output\r\n"
    "          is text file with the textural classes. To send feedback:\r\n"
    "          grainmap-maintainers@users.noreply.example.org.\r\n"
    "\r\n"
    "          Enter input filename up to 12 characters: ";
const std::string kClosing = "          Your output file is grainmap.out\r\n";
const std::string kErrorLine = " ERROR - please check your inputs\r\n";
const std::string kFrancoLimoso = "  40.0  20.0 franco limoso\r\n";
const std::string kThreeClasses = "  45.0  27.0 franco/franco limoso/franco argiloso\r\n";

TEST(ReaderEndToEnd, MixedLineEndsBlankAndBadLinesAndNoFinalLineEnd) {
  Sandbox sandbox;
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
  EXPECT_EQ(run.out, kBanner + kErrorLine + kErrorLine + kErrorLine + kErrorLine + kClosing);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(sandbox.read("grainmap.out"), kFrancoLimoso + kThreeClasses + kErrorLine +
                                              kThreeClasses + kErrorLine + kFrancoLimoso +
                                              kErrorLine + kFrancoLimoso + kErrorLine +
                                              kThreeClasses);
}

TEST(ReaderEndToEnd, LoneValueBeforeControlZEndsTheSamples) {
  Sandbox sandbox;
  sandbox.write("samples.txt", "40 20\n45\n\x1A\r\n45 27\n");
  const RunResult run = run_grainmap(sandbox, "samples.txt\n");
  EXPECT_EQ(run.out, kBanner + kClosing);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(sandbox.read("grainmap.out"), kFrancoLimoso);
}

}  // namespace
}  // namespace grainmap::testing

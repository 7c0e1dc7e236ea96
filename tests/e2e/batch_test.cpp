// The whole batch run, end to end, byte for byte.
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

TEST(Batch, ClassifiesEverySampleOfAFile) {
  Sandbox sandbox;
  sandbox.write("samples.txt", "40 20\n45 27\n60 60\n");
  const RunResult run = run_grainmap(sandbox, "samples.txt\n");
  EXPECT_EQ(run.out, kBanner +
                         "\r\n Texture not found for  60.0 sand and  60.0 clay\r\n" + kClosing);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(sandbox.read("grainmap.out"),
            "  40.0  20.0 franco limoso\r\n"
            "  45.0  27.0 franco/franco limoso/franco argiloso\r\n"
            "  60.0  60.0 unknown texture\r\n");
}

}  // namespace
}  // namespace grainmap::testing

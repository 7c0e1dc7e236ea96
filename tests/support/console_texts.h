// The fixed console texts of a run, as the end-to-end tests expect them byte for byte.
#pragma once

#include <string>

namespace grainmap::testing {

// The banner and the prompt; with standard input not a terminal, what follows continues on the
// prompt's line.
inline const std::string kBanner =
    "\r\n"
    "          Classify soils in the Portuguese triangle using sand and clay %.\r\n"
    "          grainmap: texture classes of the Portuguese soil triangle. Supply\r\n"
    "          a text (ASCII) file with two columns, in free format, no\r\n"
    "          header: First column sand %, second column clay %. Output\r\n"
    "          is text file with the textural classes. To send feedback:\r\n"
    "          grainmap-maintainers@users.noreply.example.org.\r\n"
    "\r\n"
    "          Enter input filename up to 12 characters: ";
inline const std::string kClosing = "          Your output file is grainmap.out\r\n";
inline const std::string kErrorLine = " ERROR - please check your inputs\r\n";

}  // namespace grainmap::testing

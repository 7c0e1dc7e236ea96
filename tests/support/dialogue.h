// The fixed console texts of a run, as the tests expect them byte for byte.
#pragma once

#include <string>

namespace grainmap::testing {

// Banner and prompt; the prompt has no line end, so what follows continues on its line.
inline const std::string kBannerAndPrompt =
    "\r\n"
    "          Classify soils in the Portuguese triangle using sand and clay %.\r\n"
    "          grainmap, texture classes for soil surveys, by its maintainers. Supply\r\n"
    "          a text (ASCII) file with two columns, in free format, no\r\n"
    "          header: First column sand %, second column clay %. Output\r\n"
    "          is text file with the textural classes. To send feedback:\r\n"
    "          maintainers@users.noreply.c-seed-93359fad.example.\r\n"
    "\r\n"
    "          Enter input filename up to 12 characters: ";

inline const std::string kClosingMessage = "          Your output file is grainmap.out\r\n";

inline const std::string kErrorLine = " ERROR - please check your inputs\r\n";

// The unknown-texture warning for the two fields as shown, e.g. (" 60.0", " 60.0").
inline std::string unknown_texture_warning(const std::string& sand, const std::string& clay) {
  return "\r\n Texture not found for " + sand + " sand and " + clay + " clay\r\n";
}

}  // namespace grainmap::testing

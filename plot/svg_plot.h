// The texture triangle of one sample file as one self-contained SVG document.
//
// Contract:
//  1. The plane is a square of kPlaneSize pixels whose lower left corner is (0 % sand, 0 % clay):
//     sand grows to the right, clay upwards, 0 to 100, kPixelsPerPercent pixels to 1 %. It is
//     the rect with id "plane"; ticks, grid lines and tick labels every 10 %; axis titles.
//  2. The twelve polygons of kTextureClasses in their kClassColours fills (attribute data-class
//     holds the name), a thin outline, and each class's name inside it (name_layout.h); the
//     grid is drawn over them, light enough to read the names.
//  3. Every mark of the tally: a dot in its class's dot colour, or a cross for unknown texture;
//     one sample is a dot of kDotRadius with a white rim, drawn over the class names; a grouped
//     mark has no rim, grows with the square root of its count, and the names are drawn over
//     it. Each class's dots are one group with data-class set; so are the crosses.
//  4. A legend with the number of samples whose first class each class is, unknown texture
//     and the total; a caption with the file name, the number of samples and of bad records,
//     and, when there are any, the samples off the axes (not drawn) and the grid of grouping.
//  5. `file_name` is written only through append_xml_text; every other text is the program's.
//  6. The document's size is bounded by the number of marks (sample_tally.h): under 3 MB.
#pragma once

#include <string>
#include <string_view>

#include "plot/sample_tally.h"

namespace grainmap::plot {

inline constexpr int kPixelsPerPercent = 5;
inline constexpr int kPlaneSize = 100 * kPixelsPerPercent;
inline constexpr float kDotRadius = 3.5f;

std::string render_plot(const SampleTally& tally, std::string_view file_name);

}  // namespace grainmap::plot

// A number as the plot writes it in its SVG document: a position, a size, an angle.
//
// Contract of append_svg_number(out, value):
//  1. `value` rounded to hundredths as printf's "%.2f" rounds it: the exact binary value, to
//     nearest, a tie to even (0.125 gives "0.12", 0.375 "0.38"). No C library formats it, so the
//     locale of the process (a host of the Python module may set a decimal comma) changes
//     nothing: the point is always a point.
//  2. Written without trailing zeros and without a point when there are no hundredths left:
//     "12.5", "3", "-0.25"; a value that rounds to zero is "0", never "-0".
//  3. A value that is not finite, or of 10^18 or more in magnitude, is written "0": no number of
//     the plot comes near.
//  4. The product or sum that gave `value` is rounded on its own first (common/unfused.h): a
//     build that contracts cannot fuse it with the arithmetic that splits the value here.
#pragma once

#include <string>

namespace grainmap::plot {

void append_svg_number(std::string& out, double value);

}  // namespace grainmap::plot

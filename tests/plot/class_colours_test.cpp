/*
 * Checks the table of class colours: as many different fills as there are texture classes, and a
 * contrast of at least 2 between every dot and every fill.
 */
#include "texture/class_colours.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace grainmap::plot {
namespace {

// Relative luminance of a "#rrggbb" colour, as the usual contrast ratio defines it.
double luminance(std::string_view colour) {
  double sum = 0.0;
  constexpr double kWeights[] = {0.2126, 0.7152, 0.0722};
  for (int i = 0; i < 3; ++i) {
    // Skips the "#": for i = 1 the two hex digits start at index 3.
    const double c =
        std::stoi(std::string(colour.substr(1 + 2 * static_cast<std::size_t>(i), 2)), nullptr, 16) /
        255.0;
    sum += kWeights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return sum;
}

TEST(ClassColours, FillsDifferAndEveryDotStandsOutOnEveryFill) {
  std::set<std::string_view> fills;
  for (const ClassColours& colours : kClassColours) fills.insert(colours.fill);
  EXPECT_EQ(fills.size(), kTextureClasses.size());
  for (const ClassColours& dot : kClassColours) {
    for (const ClassColours& fill : kClassColours) {
      // The fill is always on top, so a dot lighter than its fill gives less than 1 and fails.
      const double contrast = (luminance(fill.fill) + 0.05) / (luminance(dot.dot) + 0.05);
      EXPECT_GE(contrast, 2.0) << dot.dot << " on " << fill.fill;
    }
  }
}

}  // namespace
}  // namespace grainmap::plot

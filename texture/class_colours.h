// The colours of the classes in the plot and in the class map: one row for each row of
// kTextureClasses, in the same order, and one for the samples that no class holds.
//
// Contract:
//  1. fill is the polygon's colour; dot is the colour of the samples whose first class it is.
//     Both are "#rrggbb" texts, opaque, so that a renderer shows exactly these values.
//  2. The twelve fills differ from each other, and each dot from every fill, so that a dot stays
//     visible wherever it lies.
#pragma once

#include <array>
#include <string_view>

#include "texture/class_table.h"

namespace grainmap {

struct ClassColours {
  std::string_view fill;
  std::string_view dot;
};

inline constexpr std::array<ClassColours, kTextureClasses.size()> kClassColours{{
    {"#fbeea0", "#9a7b00"},  // arenoso
    {"#f5d07a", "#8f5b00"},  // arenoso franco
    {"#eab37e", "#8a3f0a"},  // franco arenoso
    {"#c9e29b", "#3f6a10"},  // franco
    {"#b9e3d3", "#0f6b52"},  // limoso
    {"#a9d4e8", "#10587a"},  // franco limoso
    {"#b7c3ec", "#2a3d8f"},  // franco argilo limoso
    {"#e7b9cf", "#8c2457"},  // franco argilo arenoso
    {"#d5b8e6", "#5b2a82"},  // franco argiloso
    {"#f2a7a0", "#8f1d14"},  // argilo arenoso
    {"#c8d0d8", "#37474f"},  // argilo limoso
    {"#ddc6ad", "#5d4030"},  // argiloso
}};

// The crosses of the samples of unknown texture, and the map's pixels of unknown texture.
inline constexpr std::string_view kUnknownTextureColour = "#000000";

}  // namespace grainmap

// Where a class's name is written inside its polygon.
//
// Contract:
//  1. The name (without its leading "/") is written centred on `centre`, horizontally or
//     turned a quarter to read upwards, in `font_size` (in % of the plane's axes).
//  2. The place is the largest size of kNameFontSizes, horizontal before turned, at which the
//     name's box fits inside the polygon; among the centres on a 0.25 % grid where it fits, the
//     one nearest the polygon's centroid. The box is the name's width at kNameCharWidth per
//     character plus a margin, by kNameBoxHeight; both are generous for a sans-serif font.
//  3. When the name fits nowhere (no class of the table is so small), it is centred on the
//     centroid in the smallest size, horizontal, and `fits` is false.
#pragma once

#include <array>

#include "texture/class_table.h"

namespace grainmap::plot {

inline constexpr std::array<float, 7> kNameFontSizes{2.0f, 1.85f, 1.7f, 1.55f, 1.4f, 1.25f, 1.1f};
inline constexpr float kNameCharWidth = 0.62f;  // of the font size
inline constexpr float kNameMargin = 0.5f;      // of the font size, added to the width
inline constexpr float kNameBoxHeight = 1.15f;  // of the font size

struct NamePlace {
  Vertex centre;
  float font_size;
  bool turned;
  bool fits;
};

// The box of a name of `characters` characters at `place`: lower-left and upper-right corners.
struct NameBox {
  Vertex low;
  Vertex high;
};
NameBox name_box(std::size_t characters, const NamePlace& place);

NamePlace place_class_name(const TextureClass& texture_class);

}  // namespace grainmap::plot

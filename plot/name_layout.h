// Where a class's name is written inside its polygon.
//
// Contract:
//  1. The name (without its leading "/") is written centred on `centre`, in `font_size` (in %
//     of the plane's axes), in one of three directions: horizontal, upwards (turned a quarter),
//     or downhill along the triangle's long side (turned an eighth, for the slanted classes).
//  2. The place is the largest size of kNameFontSizes, and in that size the first direction of
//     kNameDirections, at which the name's box fits inside the polygon; among the centres on a
//     0.25 % grid where it fits, the one nearest the polygon's centroid. The box is the name's
//     width at kNameCharWidth per character plus a margin, by kNameBoxHeight, both of the font
//     size; both are generous for a sans-serif font.
//  3. When the name fits nowhere (no class of the table is so small), it is centred on the
//     centroid in the smallest size, horizontal, and `fits` is false.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "texture/class_table.h"

namespace grainmap::plot {

inline constexpr std::array<float, 7> kNameFontSizes{2.0f, 1.85f, 1.7f, 1.55f, 1.4f, 1.25f, 1.1f};
inline constexpr float kNameCharWidth = 0.62f;  // of the font size
inline constexpr float kNameMargin = 0.5f;      // of the font size, added to the width
inline constexpr float kNameBoxHeight = 1.15f;  // of the font size

enum class NameDirection : std::uint8_t { Horizontal, Upwards, Downhill };
inline constexpr std::array<NameDirection, 3> kNameDirections{
    NameDirection::Horizontal, NameDirection::Upwards, NameDirection::Downhill};

// The angle of a direction as SVG turns text: clockwise on the screen, in degrees.
int svg_rotation(NameDirection direction);

struct NamePlace {
  Vertex centre;
  float font_size;
  NameDirection direction;
  bool fits;
};

// The corners of the box of a name of `characters` characters at `place`, in order around it.
using NameBox = std::array<Vertex, 4>;
NameBox name_box(std::size_t characters, const NamePlace& place);

NamePlace place_class_name(const TextureClass& texture_class);

}  // namespace grainmap::plot

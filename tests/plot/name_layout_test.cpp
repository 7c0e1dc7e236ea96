#include "plot/name_layout.h"

#include <gtest/gtest.h>

#include "texture/inside_polygon.h"

namespace grainmap::plot {
namespace {

// Checked on a fine lattice over the box, independently of how the layout decides that it fits.
bool box_inside(const TextureClass& texture_class, const NameBox& box) {
  constexpr int kSteps = 40;
  for (int i = 0; i <= kSteps; ++i) {
    for (int j = 0; j <= kSteps; ++j) {
      // box[0] to box[1] runs along the text, box[0] to box[3] across it.
      const float ahead = static_cast<float>(i) / kSteps;
      const float aside = static_cast<float>(j) / kSteps;
      const float sand =
          box[0].sand + (box[1].sand - box[0].sand) * ahead + (box[3].sand - box[0].sand) * aside;
      const float clay =
          box[0].clay + (box[1].clay - box[0].clay) * ahead + (box[3].clay - box[0].clay) * aside;
      if (!inside_polygon(texture_class.vertices, texture_class.vertex_count, sand, clay)) {
        return false;
      }
    }
  }
  return true;
}

TEST(NameLayout, EveryClassNameFitsInsideItsPolygon) {
  for (const TextureClass& texture_class : kTextureClasses) {
    const NamePlace place = place_class_name(texture_class);
    EXPECT_TRUE(place.fits) << texture_class.name;
    EXPECT_TRUE(box_inside(texture_class, name_box(texture_class.name.size() - 1, place)))
        << texture_class.name;
  }
}

TEST(NameLayout, LargeClassesGetTheLargestSizeHorizontally) {
  for (const std::size_t row : {4u, 5u, 11u}) {  // limoso, franco limoso, argiloso
    const NamePlace place = place_class_name(kTextureClasses[row]);
    EXPECT_EQ(place.font_size, kNameFontSizes.front()) << kTextureClasses[row].name;
    EXPECT_EQ(place.direction, NameDirection::Horizontal) << kTextureClasses[row].name;
  }
}

}  // namespace
}  // namespace grainmap::plot

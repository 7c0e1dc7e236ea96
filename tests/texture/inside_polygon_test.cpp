/*
 * Checks inside_polygon against hand-picked points whose answers hinge on edges, vertices and
 * float rounding. Five constant polygons feed one table of cases, and a single parameterized body
 * passes each polygon with its full vertex count and compares the answer. Two separate tests then
 * vary the count itself, which the function takes apart from the vertex list. Points on the
 * outline count as inside, while a thin band just above an edge takes the answer of the edge
 * itself or flips it, depending on which side the interior lies.
 */
#include "texture/inside_polygon.h"

#include <gtest/gtest.h>

#include <bit>
#include <vector>

namespace grainmap {
namespace {

// The first vertex is not repeated at the end: the edge from (0, 0) back to (0, 12) is implied,
// and the case (0, 6) lies on it.
const std::vector<Vertex> kQ1{{0, 12}, {42, 12}, {54, 0}, {0, 0}};
const std::vector<Vertex> kQ2{{91, 0}, {90, 10}, {100, 0}};
const std::vector<Vertex> kQ3{{65, 20}, {57, 27}, {53.74f, 35}, {65, 35}, {80, 20}};
const std::vector<Vertex> kQ4{{64, 8}, {45, 27}, {57, 27}, {65, 20}, {69, 8}};
// Shares the vertex (45, 27) with kQ4. Here it ends the top edge, whose sand interval (0, 45]
// takes in sand 45; in kQ4 both edges at that vertex start there, so sand 45 meets neither.
const std::vector<Vertex> kQ5{{0, 12}, {0, 27}, {45, 27}, {64, 8}, {71, 0}, {54, 0}, {42, 12}};

struct PointCase {
  // Not owned: the polygon must outlive the case, which the namespace-scope constants do.
  const std::vector<Vertex>* polygon;
  float sand;
  float clay;
  bool inside;
  const char* what;
};

class InsidePolygon : public ::testing::TestWithParam<PointCase> {};

TEST_P(InsidePolygon, DecidesEachPoint) {
  const PointCase& c = GetParam();
  EXPECT_EQ(inside_polygon(*c.polygon, static_cast<std::int32_t>(c.polygon->size()), c.sand,
                           c.clay),
            c.inside)
      << c.what << " (" << c.sand << ", " << c.clay << ")";
}

// The band's height is 0.001 divided by the edge's sand span. The bottom edge of kQ1 spans 54,
// giving about 0.0000185, so clay 0.00001 falls in the band and 0.00002 clears it.
INSTANTIATE_TEST_SUITE_P(
    Cases, InsidePolygon,
    ::testing::Values(
        PointCase{&kQ1, 10, 5, true, "interior"},
        PointCase{&kQ1, 54, 0, true, "vertex"},
        PointCase{&kQ1, 21, 12, true, "on the top edge"},
        PointCase{&kQ1, 48, 6, true, "on the slanted edge"},
        PointCase{&kQ1, 0, 6, true, "on the vertical edge"},
        PointCase{&kQ1, 0, 12, true, "the vertex at the top of the vertical edge"},
        PointCase{&kQ1, 0, 13, false, "above the vertical edge"},
        PointCase{&kQ1, 0, -1, false, "below the vertical edge"},
        // The band above a top edge is 0.001 / 42 clay high.
        PointCase{&kQ1, 21, 12.00002f, true, "in the band above the top edge"},
        PointCase{&kQ1, 21, 12.0001f, false, "beyond the band above the top edge"},
        PointCase{&kQ1, 21, 11.99998f, true, "just below the top edge"},
        // Above a bottom edge the band lifts the point out of the polygon.
        PointCase{&kQ1, 27, 0, true, "on the bottom edge"},
        PointCase{&kQ1, 27, 0.00001f, false, "in the band above the bottom edge"},
        PointCase{&kQ1, 27, 0.00002f, true, "just beyond the band above the bottom edge"},
        PointCase{&kQ1, 27, -0.00001f, false, "just below the bottom edge"},
        PointCase{&kQ1, 27, 1e-40f, false, "a subnormal clay, in the band (not flushed to zero)"},
        PointCase{&kQ2, 95, 5, true, "on the slanted edge"},
        PointCase{&kQ2, 95, 5.00005f, true, "in the band of 0.001 / 10"},
        PointCase{&kQ2, 95, 5.0002f, false, "beyond the band"},
        PointCase{&kQ2, 100, 0, true, "the right-hand vertex"},
        PointCase{&kQ2, 100.00001f, 0, false, "just right of the vertex"},
        PointCase{&kQ3, std::bit_cast<float>(0x425D7AE2u), 31, false,
                  "the float midpoint of a lower edge: products differ by rounding"},
        PointCase{&kQ3, 55.371f, 31, true, "just inside that edge"},
        // The sand interval of an edge is (x1, x2]: a point below a vertex meets one edge.
        PointCase{&kQ4, 45, 20, false, "straight below the left vertex (45, 27)"},
        PointCase{&kQ5, 45, 20, true, "straight below an inner vertex (45, 27)"},
        PointCase{&kQ4, 45, 27, true, "the vertex (45, 27)"},
        PointCase{&kQ5, 45, 27, true, "the vertex (45, 27)"}));

TEST(InsidePolygonCount, BelowThreeVerticesIsNeverInside) {
  for (std::int32_t count : {2, 1, 0, -1}) {
    // The point (10, 5) is inside kQ1 with all four vertices, so the count alone makes the answer
    // false.
    EXPECT_FALSE(inside_polygon(kQ1, count, 10, 5)) << count;
  }
  // No vertex is read: an empty list is fine.
  EXPECT_FALSE(inside_polygon({}, 0, 10, 5));
}

TEST(InsidePolygonCount, ReadsOnlyTheFirstCountVertices) {
  // The triangle (0, 0), (10, 0), (0, 10); the fourth slot would make it a square.
  const std::vector<Vertex> slots{{0, 0}, {10, 0}, {0, 10}, {10, 10}};
  // 8 + 8 exceeds 10, so the point is beyond the slanted edge sand + clay = 10, though the square
  // would hold it.
  EXPECT_FALSE(inside_polygon(slots, 3, 8, 8));
  // Shows that three vertices are enough for a true answer, so the false above comes from the
  // triangle's shape.
  EXPECT_TRUE(inside_polygon(slots, 3, 2, 2));
}

}  // namespace
}  // namespace grainmap

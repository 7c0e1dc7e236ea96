// The box around each class polygon outside which the polygon test cannot hold the point, so
// that the classifier may skip the test there. Computed from kTextureClasses itself.
//
// Why a point outside the box gets false from inside_polygon, for any float point:
//  1. Sand below the smallest or above the largest vertex sand: no edge straddles the point and
//     no vertex has its sand, so neither the parity nor the boundary flag changes.
//  2. Clay more than kClayMargin below the lowest vertex or above the highest: the boundary
//     test needs clay between an edge's ends, so only straddling edges count. For each,
//     L - R = (clay - ye)(x2 - x1) with ye within the edge's clay range and x2 - x1 at least
//     kMinEdgeRun, so |L - R| >= kClayMargin * kMinEdgeRun, far above both kCrossingTolerance
//     and the rounding of the differences and products (below 1e-11 while clay is under 1e4,
//     and small beside L - R when it is larger). Below the box every straddling edge is
//     crossed, above it none is; and a closed polygon has an even number of straddling edges
//     (going round it, "sand > x" changes value an even number of times), so the parity ends
//     false either way.
//  3. NaN and infinite coordinates fail the box test; inside_polygon gives them false too.
#pragma once

#include <algorithm>
#include <array>

#include "texture/class_table.h"
#include "texture/inside_polygon.h"

namespace grainmap {

struct ClassBounds {
  float min_sand;
  float max_sand;
  float min_clay;  // kClayMargin below the lowest vertex
  float max_clay;  // kClayMargin above the highest vertex

  bool may_hold(float sand, float clay) const {
    return sand >= min_sand && sand <= max_sand && clay >= min_clay && clay <= max_clay;
  }
};

inline constexpr float kClayMargin = 0.01f;

// The shortest sand run of a non-vertical edge in the table.
constexpr float min_edge_run() {
  float shortest = 100.0f;
  for (const TextureClass& row : kTextureClasses) {
    for (std::int32_t i = 0; i < row.vertex_count; ++i) {
      const Vertex a = row.vertices[static_cast<std::size_t>(i)];
      const Vertex b = row.vertices[static_cast<std::size_t>((i + 1) % row.vertex_count)];
      const float run = a.sand > b.sand ? a.sand - b.sand : b.sand - a.sand;
      if (run > 0.0f) shortest = std::min(shortest, run);
    }
  }
  return shortest;
}

inline constexpr float kMinEdgeRun = min_edge_run();
static_assert(kClayMargin * kMinEdgeRun > 5.0f * kCrossingTolerance,
              "the margin must dwarf the crossing band of the steepest edge");

constexpr ClassBounds bounds_of(const TextureClass& row) {
  ClassBounds bounds{row.vertices[0].sand, row.vertices[0].sand, row.vertices[0].clay,
                     row.vertices[0].clay};
  for (std::int32_t i = 1; i < row.vertex_count; ++i) {
    const Vertex v = row.vertices[static_cast<std::size_t>(i)];
    bounds.min_sand = std::min(bounds.min_sand, v.sand);
    bounds.max_sand = std::max(bounds.max_sand, v.sand);
    bounds.min_clay = std::min(bounds.min_clay, v.clay);
    bounds.max_clay = std::max(bounds.max_clay, v.clay);
  }
  bounds.min_clay -= kClayMargin;
  bounds.max_clay += kClayMargin;
  return bounds;
}

inline constexpr std::array<ClassBounds, kTextureClasses.size()> kClassBounds = [] {
  std::array<ClassBounds, kTextureClasses.size()> all{};
  for (std::size_t i = 0; i < all.size(); ++i) all[i] = bounds_of(kTextureClasses[i]);
  return all;
}();

}  // namespace grainmap

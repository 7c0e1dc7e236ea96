// A grid of 1 % by 1 % cells over the plane that tells the classifier, for a point, which
// classes certainly hold it and which need the polygon test; every other class certainly does
// not hold it. Computed from kTextureClasses itself. Points off the grid, and NaN, fall back to
// the class bounds (class_bounds.h), with every class inside its bounds tested.
//
// Why the answers are exact, for any float point p of a cell (its closed square):
//  1. A class is tested in a cell when some edge of its polygon meets the cell widened by
//     kClayMargin on every side (rounding can only add tested classes, never remove one).
//  2. Otherwise every point of the polygon's boundary is more than kClayMargin away from p, in
//     both coordinates and so in distance too. For each edge straddling p's sand, the point of
//     the edge at that sand is such a boundary point, so |L - R| = (x2 - x1) * |clay - ye| is
//     above kClayMargin * kMinEdgeRun: far above kCrossingTolerance and the rounding of the
//     differences and products (below 1e-11 on the grid), as in class_bounds.h. So each
//     crossing is decided as exact arithmetic decides it, no boundary case arises (p is on no
//     edge), and inside_polygon gives exactly whether p lies inside the polygon.
//  3. The cell does not meet the boundary, so it lies wholly inside the polygon or wholly
//     outside it: the cell's centre, far from the boundary, tells which. Inside, the class is
//     held; outside, it is not.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "texture/class_bounds.h"
#include "texture/class_edges.h"
#include "texture/texture_label.h"

namespace grainmap {

struct ClassCandidates {
  ClassRows held = 0;    // certain to hold the point
  ClassRows tested = 0;  // to be decided by the polygon test
};

inline constexpr float kGridCellSize = 1.0f;  // a power of two: a point's cell is exact
inline constexpr std::size_t kGridCellsPerSide = 101;
inline constexpr float kGridExtent = kGridCellSize * kGridCellsPerSide;  // beyond 100 %

// Row-major by sand cell, then clay cell.
extern const std::array<ClassCandidates, kGridCellsPerSide * kGridCellsPerSide> kClassGrid;

// Every class that may hold a point off the grid is tested.
ClassCandidates candidates_off_grid(float sand, float clay);

inline ClassCandidates class_candidates(float sand, float clay) {
  if (!(sand >= 0.0f && sand < kGridExtent && clay >= 0.0f && clay < kGridExtent)) {
    return candidates_off_grid(sand, clay);
  }
  // Halving is exact, so truncation gives the cell whose closed square holds the point.
  const auto sand_cell = static_cast<std::size_t>(sand * (1.0f / kGridCellSize));
  const auto clay_cell = static_cast<std::size_t>(clay * (1.0f / kGridCellSize));
  return kClassGrid[sand_cell * kGridCellsPerSide + clay_cell];
}

}  // namespace grainmap

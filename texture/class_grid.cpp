#include "texture/class_grid.h"

#include <algorithm>

namespace grainmap {
namespace {

struct Box {
  double min_sand;
  double max_sand;
  double min_clay;
  double max_clay;
};

// Cross products this close to zero count as touching, so that rounding can only make a
// cell tested.
constexpr double kTouchingSlack = 1e-9;

// Which side of the edge's line the point lies on, times the edge's length.
constexpr double side_of_line(const PolygonEdge& edge, double sand, double clay) {
  return edge.run * (clay - edge.left_clay) - edge.rise * (sand - edge.left_sand);
}

// The closed edge and the closed box meet unless one of their separating axes (the two
// coordinates and the edge's normal) parts them.
constexpr bool edge_meets_box(const PolygonEdge& edge, const Box& box) {
  const Vertex a = edge.previous;
  const Vertex b = edge.current;
  if (static_cast<double>(std::max(a.sand, b.sand)) < box.min_sand ||
      static_cast<double>(std::min(a.sand, b.sand)) > box.max_sand ||
      static_cast<double>(std::max(a.clay, b.clay)) < box.min_clay ||
      static_cast<double>(std::min(a.clay, b.clay)) > box.max_clay) {
    return false;
  }
  int above = 0;
  int below = 0;
  for (const double sand : {box.min_sand, box.max_sand}) {
    for (const double clay : {box.min_clay, box.max_clay}) {
      const double side = side_of_line(edge, sand, clay);
      above += side > kTouchingSlack ? 1 : 0;
      below += side < -kTouchingSlack ? 1 : 0;
    }
  }
  return above != 4 && below != 4;
}

constexpr bool boundary_meets_box(const ClassEdges& polygon, const Box& box) {
  for (const PolygonEdge& edge : polygon.view()) {
    if (edge_meets_box(edge, box)) return true;
  }
  return false;
}

// Crossing count of a ray downwards from the point; asked only far from the boundary, where
// rounding cannot change it.
constexpr bool polygon_holds(const ClassEdges& polygon, double sand, double clay) {
  bool inside = false;
  for (const PolygonEdge& edge : polygon.view()) {
    if ((static_cast<double>(edge.previous.sand) > sand) ==
        (static_cast<double>(edge.current.sand) > sand))
      continue;
    const double clay_on_edge = edge.left_clay + (sand - edge.left_sand) * edge.rise / edge.run;
    if (clay_on_edge < clay) inside = !inside;
  }
  return inside;
}

constexpr ClassCandidates candidates_of_cell(std::size_t sand_cell, std::size_t clay_cell) {
  const double cell = static_cast<double>(kGridCellSize);
  const double margin = static_cast<double>(kClayMargin);
  const double min_sand = static_cast<double>(sand_cell) * cell;
  const double min_clay = static_cast<double>(clay_cell) * cell;
  const Box widened{min_sand - margin, min_sand + cell + margin, min_clay - margin,
                    min_clay + cell + margin};
  ClassCandidates candidates;
  for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
    const ClassBounds& bounds = kClassBounds[row];
    // A polygon within its bounds that miss the widened cell neither meets nor holds it.
    if (static_cast<double>(bounds.max_sand) < widened.min_sand ||
        static_cast<double>(bounds.min_sand) > widened.max_sand ||
        static_cast<double>(bounds.max_clay) < widened.min_clay ||
        static_cast<double>(bounds.min_clay) > widened.max_clay) {
      continue;
    }
    if (boundary_meets_box(kClassEdges[row], widened)) {
      candidates.tested |= row_bit(row);
    } else if (polygon_holds(kClassEdges[row], min_sand + cell / 2, min_clay + cell / 2)) {
      candidates.held |= row_bit(row);
    }
  }
  return candidates;
}

}  // namespace

constinit const std::array<ClassCandidates, kGridCellsPerSide* kGridCellsPerSide> kClassGrid = [] {
  std::array<ClassCandidates, kGridCellsPerSide * kGridCellsPerSide> grid{};
  for (std::size_t sand_cell = 0; sand_cell < kGridCellsPerSide; ++sand_cell) {
    for (std::size_t clay_cell = 0; clay_cell < kGridCellsPerSide; ++clay_cell) {
      const std::size_t cell = sand_cell * kGridCellsPerSide + clay_cell;
      grid[cell] = candidates_of_cell(sand_cell, clay_cell);
    }
  }
  return grid;
}();

ClassCandidates candidates_off_grid(float sand, float clay) {
  ClassCandidates candidates;
  for (std::size_t row = 0; row < kClassBounds.size(); ++row) {
    if (kClassBounds[row].may_hold(sand, clay)) {
      candidates.tested |= row_bit(row);
    }
  }
  return candidates;
}

}  // namespace grainmap

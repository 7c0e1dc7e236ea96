#include "texture/class_grid.h"

#include <algorithm>
#include <bit>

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

// The classes of `among` decided for one cell of the given size; the others keep what `known`
// says of them. A cell inside a coarser cell that a class's boundary does not meet is, like that
// cell, wholly inside or wholly outside the class: it keeps the coarser cell's answer.
constexpr ClassCandidates candidates_of_cell(double cell_size, std::size_t sand_cell,
                                             std::size_t clay_cell, ClassCandidates known,
                                             ClassRows among) {
  const double margin = static_cast<double>(kClayMargin);
  const double min_sand = static_cast<double>(sand_cell) * cell_size;
  const double min_clay = static_cast<double>(clay_cell) * cell_size;
  const Box widened{min_sand - margin, min_sand + cell_size + margin, min_clay - margin,
                    min_clay + cell_size + margin};
  ClassCandidates candidates{known.held, static_cast<ClassRows>(known.tested & ~among)};
  for (ClassRows left = among; left != 0; left = static_cast<ClassRows>(left & (left - 1))) {
    const auto row = static_cast<std::size_t>(std::countr_zero(left));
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
    } else if (polygon_holds(kClassEdges[row], min_sand + cell_size / 2,
                             min_clay + cell_size / 2)) {
      candidates.held |= row_bit(row);
    }
  }
  return candidates;
}

// The grid is worked out first on cells kRefinement times as large, every class decided; each
// fine cell then decides only the classes its coarse cell left to the polygon test. That gives
// the same grid as deciding every class in every fine cell, in a fraction of the compiler's
// steps.
constexpr std::size_t kRefinement = 2;
constexpr std::size_t kCoarseCellsPerSide = (kGridCellsPerSide + kRefinement - 1) / kRefinement;
constexpr double kCoarseCellSize = static_cast<double>(kGridCellSize) * kRefinement;
constexpr ClassRows kEveryClass = static_cast<ClassRows>((1u << kTextureClasses.size()) - 1);

using CoarseGrid = std::array<ClassCandidates, kCoarseCellsPerSide * kCoarseCellsPerSide>;

constexpr CoarseGrid coarse_grid() {
  CoarseGrid grid{};
  for (std::size_t sand_cell = 0; sand_cell < kCoarseCellsPerSide; ++sand_cell) {
    for (std::size_t clay_cell = 0; clay_cell < kCoarseCellsPerSide; ++clay_cell) {
      grid[sand_cell * kCoarseCellsPerSide + clay_cell] =
          candidates_of_cell(kCoarseCellSize, sand_cell, clay_cell, {}, kEveryClass);
    }
  }
  return grid;
}

}  // namespace

constinit const std::array<ClassCandidates, kGridCellsPerSide* kGridCellsPerSide> kClassGrid = [] {
  const CoarseGrid coarse = coarse_grid();
  std::array<ClassCandidates, kGridCellsPerSide * kGridCellsPerSide> grid{};
  for (std::size_t sand_cell = 0; sand_cell < kGridCellsPerSide; ++sand_cell) {
    for (std::size_t clay_cell = 0; clay_cell < kGridCellsPerSide; ++clay_cell) {
      const ClassCandidates known =
          coarse[sand_cell / kRefinement * kCoarseCellsPerSide + clay_cell / kRefinement];
      grid[sand_cell * kGridCellsPerSide + clay_cell] =
          known.tested == 0 ? known
                            : candidates_of_cell(static_cast<double>(kGridCellSize), sand_cell,
                                                 clay_cell, known, known.tested);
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

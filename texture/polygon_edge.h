// The polygon test over edges worked out once: a fixed polygon (a class of the table) has the
// differences between its vertices computed a single time, bit for bit as inside_polygon
// computes them on every call, and the test then runs over those edges.
#pragma once

#include <span>

#include "texture/class_table.h"

namespace grainmap {

// One edge, from `previous` to `current`, with the differences between its ends that the test
// takes.
struct PolygonEdge {
  Vertex previous;
  Vertex current;
  double left_sand;  // the end with the smaller sand, `current` when both have the same
  double left_clay;
  double run;   // right sand - left sand
  double rise;  // right clay - left clay
};

constexpr PolygonEdge polygon_edge(Vertex previous, Vertex current) {
  const bool current_is_left = !(current.sand > previous.sand);
  const Vertex left = current_is_left ? current : previous;
  const Vertex right = current_is_left ? previous : current;
  return {previous,
          current,
          static_cast<double>(left.sand),
          static_cast<double>(left.clay),
          static_cast<double>(right.sand) - static_cast<double>(left.sand),
          static_cast<double>(right.clay) - static_cast<double>(left.clay)};
}

// The same test as inside_polygon, over the polygon's edges in order. The caller holds IEEE
// arithmetic (common/ieee_arithmetic.h).
bool inside_edges(std::span<const PolygonEdge> edges, float sand, float clay);

}  // namespace grainmap

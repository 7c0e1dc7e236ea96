#include "texture/inside_polygon.h"

#include "common/ieee_arithmetic.h"
#include "common/unfused.h"
#include "texture/polygon_edge.h"

namespace grainmap {
namespace {

bool clay_between(float clay, float a, float b) {
  return (a <= clay && clay <= b) || (a >= clay && clay >= b);
}

// The crossing parity and the boundary flag so far. Every edge is worked through the same steps,
// the crossing folded in with bitwise operations rather than branches: which edges straddle the
// point changes from one sample to the next, and a mispredicted branch costs more than the
// products of an edge.
class Crossings {
 public:
  Crossings(float sand, float clay)
      : sand_(sand),
        clay_(clay),
        sand_d_(static_cast<double>(sand)),
        clay_d_(static_cast<double>(clay)) {}

  void add(const PolygonEdge& edge) {
    // Each difference and product is a separate double operation, each rounded: unfused keeps a
    // product out of the tolerance's addition (a fused multiply-add) under any compiler flags.
    const double lhs = unfused((clay_d_ - edge.left_clay) * edge.run);   // (clay - y1) * (x2 - x1)
    const double rhs = unfused((sand_d_ - edge.left_sand) * edge.rise);  // (sand - x1) * (y2 - y1)
    const bool on_line = lhs == rhs;
    const bool straddles = (sand_ > edge.current.sand) != (sand_ > edge.previous.sand);
    parity_ ^= straddles & !on_line & (lhs < rhs + static_cast<double>(kCrossingTolerance));
    // Points on an edge's line are rare, so this branch is all but never taken.
    if (on_line) on_boundary_ |= straddles || on_vertical_edge_or_left_end(edge);
  }

  bool holds() const { return on_boundary_ || parity_; }

 private:
  // A vertical edge, or the point at the left end of an edge: boundary only, never a crossing.
  bool on_vertical_edge_or_left_end(const PolygonEdge& edge) const {
    const bool at_end = sand_ == edge.current.sand || sand_ == edge.previous.sand;
    return at_end && clay_between(clay_, edge.current.clay, edge.previous.clay);
  }

  float sand_;
  float clay_;
  double sand_d_;
  double clay_d_;
  bool parity_ = false;
  bool on_boundary_ = false;
};

}  // namespace

bool inside_polygon(std::span<const Vertex> vertices, std::int32_t vertex_count, float sand,
                    float clay) {
  if (vertex_count < 3) return false;
  const IeeeArithmetic arithmetic;
  Crossings crossings(sand, clay);
  Vertex previous = vertices[static_cast<std::size_t>(vertex_count - 1)];
  for (std::int32_t i = 0; i < vertex_count; ++i) {
    const Vertex current = vertices[static_cast<std::size_t>(i)];
    crossings.add(polygon_edge(previous, current));
    previous = current;
  }
  return crossings.holds();
}

bool inside_edges(std::span<const PolygonEdge> edges, float sand, float clay) {
  if (edges.size() < 3) return false;
  Crossings crossings(sand, clay);
  for (const PolygonEdge& edge : edges) crossings.add(edge);
  return crossings.holds();
}

}  // namespace grainmap

#include "texture/inside_polygon.h"

namespace grainmap {
namespace {

// The two products of the crossing test for the edge from `left` to `right`. Each difference
// of floats and each product is a separate double operation; -ffp-contract=off keeps them
// from fusing.
struct EdgeProducts {
  double lhs;  // (clay - y1) * (x2 - x1)
  double rhs;  // (sand - x1) * (y2 - y1)
};

EdgeProducts edge_products(Vertex left, Vertex right, float sand, float clay) {
  const double clay_rise = static_cast<double>(clay) - static_cast<double>(left.clay);
  const double run = static_cast<double>(right.sand) - static_cast<double>(left.sand);
  const double sand_run = static_cast<double>(sand) - static_cast<double>(left.sand);
  const double rise = static_cast<double>(right.clay) - static_cast<double>(left.clay);
  return {clay_rise * run, sand_run * rise};
}

bool clay_between(float clay, float a, float b) {
  return ((a <= clay) & (clay <= b)) | ((a >= clay) & (clay >= b));
}

}  // namespace

// Every edge is worked through the same steps, its outcome folded in with bitwise operations
// rather than branches: which edges straddle the point changes from one sample to the next, and
// a mispredicted branch costs more than the products of an edge.
bool inside_polygon(std::span<const Vertex> vertices, std::int32_t vertex_count, float sand,
                    float clay) {
  if (vertex_count < 3) return false;
  bool parity = false;
  bool on_boundary = false;
  Vertex previous = vertices[static_cast<std::size_t>(vertex_count - 1)];
  for (std::int32_t i = 0; i < vertex_count; ++i) {
    const Vertex current = vertices[static_cast<std::size_t>(i)];
    const bool current_is_left = !(current.sand > previous.sand);
    const Vertex left = current_is_left ? current : previous;
    const Vertex right = current_is_left ? previous : current;
    const EdgeProducts p = edge_products(left, right, sand, clay);
    const bool on_line = p.lhs == p.rhs;
    const bool straddles = (sand > current.sand) != (sand > previous.sand);
    // A vertical edge, or the point at the left end of an edge: boundary only, never a crossing.
    const bool at_end = (sand == current.sand) | (sand == previous.sand);
    parity ^= straddles & !on_line & (p.lhs < p.rhs + static_cast<double>(kCrossingTolerance));
    on_boundary |= on_line & (straddles | (at_end & clay_between(clay, current.clay, previous.clay)));
    previous = current;
  }
  return on_boundary || parity;
}

}  // namespace grainmap

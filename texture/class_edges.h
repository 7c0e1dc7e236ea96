// The edges of every class polygon of kTextureClasses, worked out once: the table the classifier
// runs the polygon test on, and the class grid is built from.
#pragma once

#include <array>
#include <cstddef>
#include <span>

#include "texture/class_table.h"
#include "texture/polygon_edge.h"

namespace grainmap {

struct ClassEdges {
  std::array<PolygonEdge, kMaxClassVertices> edges{};
  std::size_t count = 0;
  constexpr std::span<const PolygonEdge> view() const { return {edges.data(), count}; }
};

// Edge i runs from vertex i - 1 to vertex i, the first from the last vertex: the order in which
// inside_polygon visits them.
inline constexpr std::array<ClassEdges, kTextureClasses.size()> kClassEdges = [] {
  std::array<ClassEdges, kTextureClasses.size()> all{};
  for (std::size_t row = 0; row < all.size(); ++row) {
    const TextureClass& texture_class = kTextureClasses[row];
    const auto count = static_cast<std::size_t>(texture_class.vertex_count);
    for (std::size_t i = 0; i < count; ++i) {
      all[row].edges[i] =
          polygon_edge(texture_class.vertices[(i + count - 1) % count], texture_class.vertices[i]);
    }
    all[row].count = count;
  }
  return all;
}();

}  // namespace grainmap

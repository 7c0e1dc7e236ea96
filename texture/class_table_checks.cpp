// Checks of kTextureClasses made while compiling: a wrong digit in a vertex fails the build.
//
// The checks take nothing from the rest of the table's users. What they hold the table to:
//  1. Every vertex lies in the texture triangle: sand >= 0, clay >= 0, sand + clay <= 100; the
//     unused vertex slots hold (0, 0); every class has 3 to kMaxClassVertices vertices; the two
//     sand coordinates that are no whole number are the floats 0x4256F5C3 and 0x424ED70A.
//  2. The classes tile the triangle: their areas (shoelace formula) sum to the triangle's 5000
//     plus the area of the overlap along (46, 54) - (51.71, 40) - (53.74, 35) - (57, 27), where
//     "argiloso" and "franco argiloso" reach over the left edges of "argilo arenoso" and
//     "franco argilo arenoso". That overlap is worked out here from its own vertices, not from
//     the table: it is the thin quadrilateral between the two polylines from (46, 54) to
//     (57, 27), one through (51.71, 40), the other through (53.74, 35); about 0.094965.
//
// Exactness: every clay coordinate is a whole number, every sand coordinate a whole number or a
// float with 24 significant bits and its last bit worth 2^-18. Each shoelace product is then a
// multiple of 2^-18 with at most 31 significant bits, and every sum stays a multiple of 2^-18
// below 2^15: all of it is exact in double. The sums are compared within kAreaTolerance (1e-6)
// all the same; moving one vertex of one class by 1 % changes the sum by far more, unless the
// vertex moves along the line through its two neighbours (the point tests in
// tests/texture/class_table_test.cpp catch that).
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/bit_cast.h"
#include "texture/class_table.h"

namespace grainmap {
namespace {

constexpr bool in_triangle(Vertex v) {
  return v.sand >= 0.0f && v.clay >= 0.0f && v.sand + v.clay <= 100.0f;
}

constexpr bool every_vertex_in_triangle() {
  for (const TextureClass& row : kTextureClasses) {
    if (row.vertex_count < 3 || row.vertex_count > static_cast<std::int32_t>(kMaxClassVertices)) {
      return false;
    }
    for (std::size_t i = 0; i < kMaxClassVertices; ++i) {
      const Vertex v = row.vertices[i];
      const bool used = i < static_cast<std::size_t>(row.vertex_count);
      if (used ? !in_triangle(v) : (v.sand != 0.0f || v.clay != 0.0f)) return false;
    }
  }
  return true;
}

static_assert(every_vertex_in_triangle(),
              "every vertex lies in the texture triangle, every unused slot is (0, 0)");

// The two coordinates that are no whole number, in the rows that use them, bit for bit.
static_assert(bit_cast<std::uint32_t>(kTextureClasses[7].vertices[2].sand) == 0x4256F5C3u,
              "franco argilo arenoso's third vertex lies at the float 53.74");
static_assert(bit_cast<std::uint32_t>(kTextureClasses[8].vertices[2].sand) == 0x424ED70Au,
              "franco argiloso's third vertex lies at the float 51.71");

// The polygon's area by the shoelace formula, whatever its orientation.
constexpr double polygon_area(std::span<const Vertex> vertices) {
  double twice_signed = 0.0;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const Vertex a = vertices[i];
    const Vertex b = vertices[(i + 1) % vertices.size()];
    twice_signed += static_cast<double>(a.sand) * static_cast<double>(b.clay) -
                    static_cast<double>(b.sand) * static_cast<double>(a.clay);
  }
  return (twice_signed < 0.0 ? -twice_signed : twice_signed) / 2.0;
}

constexpr double sum_of_class_areas() {
  double sum = 0.0;
  for (const TextureClass& row : kTextureClasses) {
    sum += polygon_area({row.vertices.data(), static_cast<std::size_t>(row.vertex_count)});
  }
  return sum;
}

// Down the one polyline, up the other; the sand values written out, not taken from the table.
constexpr Vertex kOverlapSliver[] = {{46, 54}, {51.71f, 40}, {57, 27}, {53.74f, 35}};

constexpr double kTriangleArea = 100.0 * 100.0 / 2.0;
constexpr double kSliverArea = polygon_area(kOverlapSliver);
constexpr double kAreaTolerance = 1e-6;

static_assert(kSliverArea > 0.09 && kSliverArea < 0.1, "the overlap is a sliver");

constexpr double kAreaExcess = sum_of_class_areas() - (kTriangleArea + kSliverArea);
static_assert(kAreaExcess < kAreaTolerance && kAreaExcess > -kAreaTolerance,
              "the classes cover the triangle once, but for the overlap sliver");

}  // namespace
}  // namespace grainmap

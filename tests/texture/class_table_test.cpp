// The class table against the triangle it divides: labels of points worked out by hand from the
// published vertex lists, the edges the classes share, and a sweep over the whole triangle.
// Compile-time checks of the table's vertices and areas are in texture/class_table_checks.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "texture/classify_texture.h"

namespace grainmap {
namespace {

const auto kDiscard = [](std::string_view) {};
const RecordSink discard_record(kDiscard);

struct HandLabel {
  float sand;
  float clay;
  std::string_view names;  // the label without its trailing blanks
};

// One point well inside each class, at least a clay or sand unit from its edges.
constexpr HandLabel kInsideEachClass[] = {
    {94, 3, "/arenoso"},
    {87, 5, "/arenoso franco"},
    {75, 10, "/franco arenoso"},
    {58, 20, "/franco"},
    {20, 5, "/limoso"},
    {30, 20, "/franco limoso"},
    {20, 33, "/franco argilo limoso"},
    {62, 28, "/franco argilo arenoso"},
    {47, 34, "/franco argiloso"},
    {56, 40, "/argilo arenoso"},
    {15, 50, "/argilo limoso"},
    {20, 70, "/argiloso"},
};

// Every vertex of the table, labelled with every class that has it as a vertex or on an edge,
// in table order, cut to 42 characters. (44, 27) and (45, 27) lie on the clay-27 edges of the
// classes beside them. (53.74, 35) and (51.71, 40) lie inside the overlap sliver: "franco
// argiloso" holds the first and "argilo arenoso" the second without having it as a vertex.
constexpr HandLabel kEveryVertex[] = {
    {0, 0, "/limoso"},
    {100, 0, "/arenoso"},
    {0, 100, "/argiloso"},
    {91, 0, "/arenoso/arenoso franco"},
    {90, 10, "/arenoso/arenoso franco"},
    {83, 0, "/arenoso franco/franco arenoso"},
    {85, 15, "/arenoso franco/franco arenoso"},
    {71, 0, "/franco arenoso/franco limoso"},
    {64, 8, "/franco arenoso/franco/franco limoso"},
    {69, 8, "/franco arenoso/franco"},
    {65, 20, "/franco arenoso/franco/franco argilo areno"},
    {80, 20, "/franco arenoso/franco argilo arenoso"},
    {45, 27, "/franco/franco limoso/franco argiloso"},
    {57, 27, "/franco/franco argilo arenoso/franco argil"},
    {0, 12, "/limoso/franco limoso"},
    {42, 12, "/limoso/franco limoso"},
    {54, 0, "/limoso/franco limoso"},
    {0, 27, "/franco limoso/franco argilo limoso"},
    {44, 27, "/franco limoso/franco argilo limoso/franco"},
    {0, 40, "/franco argilo limoso/argilo limoso"},
    {37, 40, "/franco argilo limoso/franco argiloso/argi"},
    {53.74f, 35, "/franco argilo arenoso/franco argiloso/arg"},
    {65, 35, "/franco argilo arenoso/argilo arenoso"},
    {51.71f, 40, "/franco argiloso/argilo arenoso/argiloso"},
    {46, 54, "/argilo arenoso/argiloso"},
    {0, 60, "/argilo limoso/argiloso"},
    {17, 60, "/argilo limoso/argiloso"},
};

void expect_hand_labels(std::span<const HandLabel> cases) {
  for (const HandLabel& c : cases) {
    EXPECT_EQ(classify_texture(c.sand, c.clay, discard_record).names(), c.names)
        << "(" << c.sand << ", " << c.clay << ")";
  }
}

TEST(ClassTable, PointWellInsideEachClassHasThatClassAlone) {
  expect_hand_labels(kInsideEachClass);
}

TEST(ClassTable, EveryVertexHasTheClassesMeetingThere) { expect_hand_labels(kEveryVertex); }

TEST(ClassTable, EveryVertexIsListed) {
  for (const TextureClass& row : kTextureClasses) {
    for (std::int32_t i = 0; i < row.vertex_count; ++i) {
      const Vertex v = row.vertices[static_cast<std::size_t>(i)];
      EXPECT_TRUE(
          std::any_of(std::begin(kEveryVertex), std::end(kEveryVertex),
                      [v](const HandLabel& c) { return c.sand == v.sand && c.clay == v.clay; }))
          << row.name << " has (" << v.sand << ", " << v.clay << ")";
    }
  }
}

// A stretch of an edge between two table vertices with no table vertex inside it, its ends in
// increasing order.
using Piece = std::tuple<float, float, float, float>;

Piece piece_of(Vertex a, Vertex b) {
  if (std::tie(b.sand, b.clay) < std::tie(a.sand, a.clay)) std::swap(a, b);
  return {a.sand, a.clay, b.sand, b.clay};
}

// Where v lies along the edge from a to b, as a multiple of the edge's squared length: 0 at a,
// 1 at b; nothing when v is off the edge's line. Every clay in the table is a whole number, so
// the cross product of float differences is exact and zero just for points on the line.
std::optional<double> place_on_edge(Vertex a, Vertex b, Vertex v) {
  const double run = static_cast<double>(b.sand) - static_cast<double>(a.sand);
  const double rise = static_cast<double>(b.clay) - static_cast<double>(a.clay);
  const double to_sand = static_cast<double>(v.sand) - static_cast<double>(a.sand);
  const double to_clay = static_cast<double>(v.clay) - static_cast<double>(a.clay);
  if (run * to_clay - rise * to_sand != 0.0) return std::nullopt;
  return (run * to_sand + rise * to_clay) / (run * run + rise * rise);
}

// Each edge of each class cut at every table vertex that lies on it; the rows whose boundary
// runs along each piece (a row twice if it lists the piece twice).
std::map<Piece, std::vector<std::size_t>> rows_along_pieces() {
  std::vector<Vertex> vertices;
  for (const TextureClass& row : kTextureClasses) {
    vertices.insert(vertices.end(), row.vertices.begin(), row.vertices.begin() + row.vertex_count);
  }
  std::map<Piece, std::vector<std::size_t>> pieces;
  for (std::size_t r = 0; r < kTextureClasses.size(); ++r) {
    const TextureClass& row = kTextureClasses[r];
    const auto count = static_cast<std::size_t>(row.vertex_count);
    for (std::size_t i = 0; i < count; ++i) {
      const Vertex a = row.vertices[i];
      const Vertex b = row.vertices[(i + 1) % count];
      std::vector<std::pair<double, Vertex>> cuts{{0.0, a}, {1.0, b}};
      for (const Vertex v : vertices) {
        const std::optional<double> at = place_on_edge(a, b, v);
        if (at && *at > 0.0 && *at < 1.0) cuts.emplace_back(*at, v);
      }
      std::sort(cuts.begin(), cuts.end(),
                [](const auto& x, const auto& y) { return x.first < y.first; });
      for (std::size_t k = 1; k < cuts.size(); ++k) {
        if (cuts[k].first == cuts[k - 1].first) continue;  // the same vertex from another row
        pieces[piece_of(cuts[k - 1].second, cuts[k].second)].push_back(r);
      }
    }
  }
  return pieces;
}

bool on_triangle_side(const Piece& piece) {
  const auto [sand1, clay1, sand2, clay2] = piece;
  return (sand1 == 0 && sand2 == 0) || (clay1 == 0 && clay2 == 0) ||
         (sand1 + clay1 == 100 && sand2 + clay2 == 100);
}

// The two boundaries of the overlap sliver, which no two classes share: "argiloso" and "franco
// argiloso" end on the one, "argilo arenoso" and "franco argilo arenoso" on the other.
const std::vector<Piece> kSliverSides{
    piece_of({46, 54}, {51.71f, 40}), piece_of({51.71f, 40}, {57, 27}),
    piece_of({46, 54}, {53.74f, 35}), piece_of({53.74f, 35}, {57, 27})};

std::string rows_named(const std::vector<std::size_t>& rows) {
  std::string names;
  for (const std::size_t r : rows) names += std::string(kTextureClasses[r].name) + " ";
  return names;
}

TEST(ClassTable, InnerEdgesAreSharedByTwoClasses) {
  const std::map<Piece, std::vector<std::size_t>> pieces = rows_along_pieces();
  for (const auto& [piece, rows] : pieces) {
    const bool alone =
        on_triangle_side(piece) ||
        std::find(kSliverSides.begin(), kSliverSides.end(), piece) != kSliverSides.end();
    const auto [sand1, clay1, sand2, clay2] = piece;
    EXPECT_EQ(rows.size(), alone ? 1u : 2u)
        << "(" << sand1 << ", " << clay1 << ") - (" << sand2 << ", " << clay2
        << ") is on the boundary of " << rows_named(rows);
    if (rows.size() == 2) {
      EXPECT_NE(rows[0], rows[1]) << rows_named(rows);
    }
  }
  for (const Piece& side : kSliverSides) EXPECT_EQ(pieces.count(side), 1u);
}

double distance_to_boundary(const TextureClass& row, double sand, double clay) {
  double nearest = std::numeric_limits<double>::infinity();
  const auto count = static_cast<std::size_t>(row.vertex_count);
  for (std::size_t i = 0; i < count; ++i) {
    const double x1 = static_cast<double>(row.vertices[i].sand);
    const double y1 = static_cast<double>(row.vertices[i].clay);
    const double x2 = static_cast<double>(row.vertices[(i + 1) % count].sand);
    const double y2 = static_cast<double>(row.vertices[(i + 1) % count].clay);
    const double along = std::clamp(((sand - x1) * (x2 - x1) + (clay - y1) * (y2 - y1)) /
                                        ((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1)),
                                    0.0, 1.0);
    nearest = std::min(
        nearest, std::hypot(sand - (x1 + along * (x2 - x1)), clay - (y1 + along * (y2 - y1))));
  }
  return nearest;
}

// Points that two classes hold lie on their shared boundary or in the overlap sliver, which is
// under 0.007 sand % wide.
constexpr double kNearBoundary = 0.01;

// Every point of a grid of 1/16 % (exact floats, the table's whole-number vertices and edges
// among them) from -1 % to 101 %. In the triangle, the bottom edge included, each point is in
// a class; beyond it, the nearest point is 1/16 % out, far past the tolerance band (at most
// 0.001 / 5 clay over the long side), and in none. The band above the bottom edge, where a
// point with a tiny clay value is in no class, lies between the grid's clay rows 0 and 1/16.
TEST(ClassTable, ClassesCoverTheTriangleAndNothingBeyond) {
  constexpr int kStepsPerUnit = 16;
  constexpr int kFirst = -kStepsPerUnit;
  constexpr int kLast = 101 * kStepsPerUnit;
  int failures = 0;
  for (int i = kFirst; i <= kLast && failures < 20; ++i) {
    const float sand = static_cast<float>(i) / kStepsPerUnit;
    for (int j = kFirst; j <= kLast && failures < 20; ++j) {
      const float clay = static_cast<float>(j) / kStepsPerUnit;
      const bool in_triangle = i >= 0 && j >= 0 && i + j <= 100 * kStepsPerUnit;
      const ClassRows rows = class_memberships(sand, clay);
      if ((rows != 0) != in_triangle) {
        ++failures;
        ADD_FAILURE() << "(" << sand << ", " << clay << ") is "
                      << (in_triangle ? "in the triangle but in no class"
                                      : "outside the triangle but in a class");
      }
      if ((rows & (rows - 1)) == 0) continue;
      for (std::size_t r = 0; r < kTextureClasses.size(); ++r) {
        if ((rows & row_bit(r)) == 0) continue;
        const double away = distance_to_boundary(kTextureClasses[r], static_cast<double>(sand),
                                                 static_cast<double>(clay));
        if (away > kNearBoundary) {
          ++failures;
          ADD_FAILURE() << "(" << sand << ", " << clay << ") is in " << kTextureClasses[r].name
                        << ", " << away << " from its boundary, and in "
                        << label_of_rows(static_cast<ClassRows>(rows & ~row_bit(r))).names();
        }
      }
    }
  }
}

}  // namespace
}  // namespace grainmap

// The crossing tolerance at the edge of its band, on every edge of the class table.
//
// An edge counts as crossed when L < R + kCrossingTolerance, the sum taken in double with the
// single-precision 0.001 widened (0.001000000047497451...). Where L - R falls between the
// double 0.001 and that widened value, the edge is crossed: the point counts as below it;
// where L equals R plus the widened value, it is not. A sweep along each edge finds float
// points in that sliver and on that limit, and checks the polygon test and the classifier
// against the rule worked out here on its own, step by step.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <utility>

#include "texture/class_table.h"
#include "texture/classify_texture.h"
#include "texture/inside_polygon.h"

namespace grainmap {
namespace {

constexpr double kWidenedTolerance = static_cast<double>(0.001f);
constexpr double kDoubleTolerance = 0.001;
static_assert(kWidenedTolerance > kDoubleTolerance);

// One edge, its ends ordered by sand.
struct Edge {
  Vertex previous;
  Vertex current;
  Vertex left;
  Vertex right;
};

Edge edge_of(Vertex previous, Vertex current) {
  if (current.sand > previous.sand) return {previous, current, previous, current};
  return {previous, current, current, previous};
}

// L = (clay - y1)(x2 - x1) and R = (sand - x1)(y2 - y1), each operation in double.
std::pair<double, double> products(const Edge& edge, float sand, float clay) {
  const double run = static_cast<double>(edge.right.sand) - static_cast<double>(edge.left.sand);
  const double rise = static_cast<double>(edge.right.clay) - static_cast<double>(edge.left.clay);
  const double lhs = (static_cast<double>(clay) - static_cast<double>(edge.left.clay)) * run;
  const double rhs = (static_cast<double>(sand) - static_cast<double>(edge.left.sand)) * rise;
  return {lhs, rhs};
}

bool straddles(const Edge& edge, float sand) {
  return (sand > edge.current.sand) != (sand > edge.previous.sand);
}

// The point lies at the top of the band: in the sliver, crossed with the widened tolerance and
// not with the double one, or on its limit, L = R + the widened tolerance exactly.
bool at_top_of_band(const Edge& edge, float sand, float clay) {
  if (!straddles(edge, sand)) return false;
  const auto [lhs, rhs] = products(edge, sand, clay);
  const double limit = rhs + kWidenedTolerance;
  return lhs != rhs && (lhs == limit || (lhs < limit && !(lhs < rhs + kDoubleTolerance)));
}

// The point-in-polygon rule, one step after the other.
bool holds(const TextureClass& texture_class, float sand, float clay) {
  const auto count = static_cast<std::size_t>(texture_class.vertex_count);
  bool odd = false;
  bool on_boundary = false;
  for (std::size_t i = 0; i < count; ++i) {
    const Edge edge = edge_of(texture_class.vertices[(i + count - 1) % count],
                              texture_class.vertices[i]);
    const auto [lhs, rhs] = products(edge, sand, clay);
    if (straddles(edge, sand)) {
      if (lhs == rhs) {
        on_boundary = true;
      } else if (lhs < rhs + kWidenedTolerance) {
        odd = !odd;
      }
    } else if (sand == edge.current.sand || sand == edge.previous.sand) {
      const float low = std::min(edge.current.clay, edge.previous.clay);
      const float high = std::max(edge.current.clay, edge.previous.clay);
      if (lhs == rhs && low <= clay && clay <= high) on_boundary = true;
    }
  }
  return on_boundary || odd;
}

std::string expected_names(float sand, float clay) {
  std::string names;
  for (const TextureClass& texture_class : kTextureClasses) {
    if (holds(texture_class, sand, clay)) names += texture_class.name;
  }
  if (names.empty()) names = kUnknownTexture;
  return names.substr(0, kTextureLabelLength);
}

const auto kIgnore = [](std::string_view) {};
const RecordSink ignore_warning(kIgnore);

using Point = std::pair<float, float>;

// Aim at the middle of the sliver: L - R a little above the double 0.001.
constexpr double kAim = (kDoubleTolerance + kWidenedTolerance) / 2;

// The next float up or down, by its bit pattern (the sweeps take millions of steps); finite
// values only.
float next_up(float value) {
  if (value == 0) return std::numeric_limits<float>::denorm_min();
  const auto bits = std::bit_cast<std::uint32_t>(value);
  return std::bit_cast<float>(value > 0 ? bits + 1 : bits - 1);
}
float next_down(float value) { return -next_up(-value); }

// The sliver is thinner than the spacing of floats: a float of the coordinate solved for that
// lands in it is the one nearest the aim, or (`neighbours`) next to it where the floats are
// about as fine as the sliver.
void collect_near(const Edge& edge, float other, double aim, bool solving_clay, bool neighbours,
                  std::set<Point>& found) {
  const auto collect = [&](float value) {
    const Point point = solving_clay ? Point{other, value} : Point{value, other};
    if (at_top_of_band(edge, point.first, point.second)) found.insert(point);
  };
  const float centre = static_cast<float>(aim);
  collect(centre);
  if (neighbours) {
    collect(next_down(centre));
    collect(next_up(centre));
  }
}

double run_of(const Edge& edge) {
  return static_cast<double>(edge.right.sand) - static_cast<double>(edge.left.sand);
}
double rise_of(const Edge& edge) {
  return static_cast<double>(edge.right.clay) - static_cast<double>(edge.left.clay);
}

void solve_clay(const Edge& edge, float sand, bool neighbours, std::set<Point>& found) {
  const double rhs =
      (static_cast<double>(sand) - static_cast<double>(edge.left.sand)) * rise_of(edge);
  collect_near(edge, sand, static_cast<double>(edge.left.clay) + (rhs + kAim) / run_of(edge),
               true, neighbours, found);
}

void solve_sand(const Edge& edge, float clay, std::set<Point>& found) {
  const double lhs =
      (static_cast<double>(clay) - static_cast<double>(edge.left.clay)) * run_of(edge);
  collect_near(edge, clay, static_cast<double>(edge.left.sand) + (lhs - kAim) / rise_of(edge),
               false, true, found);
}

// With whole-number ends, L - R is a multiple of the spacing of floats near the point, and
// the widened 0.001, a float itself, lies on that grid: only where a coordinate is small
// enough for its floats to be finer than the sliver (at clay 0 or sand 0) can a point fall
// inside. So the sweep walks kWalk floats in from each end of every edge, along the sand
// solving for the clay and along the clay solving for the sand.
void walk_in_from_the_ends(const Edge& edge, std::set<Point>& found) {
  constexpr int kWalk = 4000;
  float sand_up = edge.left.sand;
  float sand_down = next_up(edge.right.sand);
  float clay_from_left = edge.left.clay;
  float clay_from_right = edge.right.clay;
  for (int i = 0; i < kWalk; ++i) {
    sand_up = next_up(sand_up);
    sand_down = next_down(sand_down);
    solve_clay(edge, sand_up, true, found);
    solve_clay(edge, sand_down, true, found);
    if (edge.left.clay == edge.right.clay) continue;
    clay_from_left = std::nextafter(clay_from_left, edge.right.clay);
    clay_from_right = std::nextafter(clay_from_right, edge.left.clay);
    solve_sand(edge, clay_from_left, found);
    solve_sand(edge, clay_from_right, found);
  }
}

bool whole(float value) { return value == std::floor(value); }

// An end off the whole numbers (53.74, 51.71) on a slanted edge breaks that grid: points in
// the sliver are then scattered along the whole edge, a few in a million sand values, where
// clay floats are far coarser than the sliver. (On a level edge R is 0 whatever the sand: the
// walk has seen every L there is.)
void sweep_every_sand(const Edge& edge, std::set<Point>& found) {
  for (float sand = next_up(edge.left.sand); sand <= edge.right.sand; sand = next_up(sand)) {
    solve_clay(edge, sand, false, found);
  }
}

std::set<Point> band_top_points(const Edge& edge) {
  std::set<Point> found;
  walk_in_from_the_ends(edge, found);
  const bool fractional_end = !whole(edge.left.sand) || !whole(edge.right.sand);
  if (fractional_end && edge.left.clay != edge.right.clay) sweep_every_sand(edge, found);
  return found;
}

// Every polygon as the rule decides it, and the label of those that hold the point.
::testing::AssertionResult decided_by_the_rule(float sand, float clay) {
  for (const TextureClass& row : kTextureClasses) {
    if (inside_polygon(row.vertices, row.vertex_count, sand, clay) != holds(row, sand, clay)) {
      return ::testing::AssertionFailure() << row.name << " decided otherwise";
    }
  }
  const TextureLabel label = classify_texture(sand, clay, ignore_warning);
  if (label.names() != expected_names(sand, clay)) {
    return ::testing::AssertionFailure() << "label " << label.names() << ", expected "
                                         << expected_names(sand, clay);
  }
  return ::testing::AssertionSuccess();
}

TEST(CrossingTolerance, EdgeOfTheBandOnEveryEdgeOfTheClassTable) {
  std::size_t points = 0;
  std::size_t edges_with_points = 0;
  for (const TextureClass& texture_class : kTextureClasses) {
    const auto count = static_cast<std::size_t>(texture_class.vertex_count);
    for (std::size_t i = 0; i < count; ++i) {
      const Edge edge = edge_of(texture_class.vertices[(i + count - 1) % count],
                                texture_class.vertices[i]);
      if (edge.left.sand == edge.right.sand) continue;  // never straddles
      const std::set<Point> found = band_top_points(edge);
      points += found.size();
      if (!found.empty()) ++edges_with_points;
      for (const auto& [sand, clay] : found) {
        ASSERT_TRUE(decided_by_the_rule(sand, clay))
            << "at (" << std::hexfloat << sand << ", " << clay << "), at the top of the band of "
            << texture_class.name << " edge " << i;
      }
    }
  }
  // Ten of the edges that reach clay 0, and the four slanted edges that end at 53.74 or 51.71.
  EXPECT_EQ(edges_with_points, 14u);
  EXPECT_GE(points, 24'000u);
}

}  // namespace
}  // namespace grainmap

// The classifier takes the classes that hold a point from its grid cell (or, off the grid,
// skips the polygon test outside each class's bounds); its labels must be those of testing
// every class.
#include "texture/class_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "texture/classify_texture.h"

namespace grainmap {
namespace {

const auto kDiscard = [](std::string_view) {};
const RecordSink discard_record(kDiscard);

std::string label_testing_every_class(float sand, float clay) {
  std::string names;
  for (const TextureClass& row : kTextureClasses) {
    if (inside_polygon(row.vertices, row.vertex_count, sand, clay)) names += row.name;
  }
  names = names.substr(0, kTextureLabelLength);
  return names.empty() ? std::string(kUnknownTexture) : names;
}

void expect_same_label(float sand, float clay) {
  ASSERT_EQ(classify_texture(sand, clay, discard_record).names(),
            label_testing_every_class(sand, clay))
      << "(" << sand << ", " << clay << ")";
}

// Points near every vertex and edge of the table, where a skipped test could matter most: the
// float neighbours of each vertex, and points along each edge moved by a few crossing bands.
std::vector<Vertex> points_near_boundaries() {
  std::vector<Vertex> points;
  const float kOffsets[] = {0.0f, 1e-6f, -1e-6f, 1e-4f, -1e-4f, 2e-3f, -2e-3f, 9e-3f, -9e-3f,
                            0.011f, -0.011f, 0.5f, -0.5f};
  for (const TextureClass& row : kTextureClasses) {
    for (std::int32_t i = 0; i < row.vertex_count; ++i) {
      const Vertex a = row.vertices[static_cast<std::size_t>(i)];
      const Vertex b = row.vertices[static_cast<std::size_t>((i + 1) % row.vertex_count)];
      for (int step = 0; step <= 64; ++step) {
        const float t = static_cast<float>(step) / 64.0f;
        const Vertex on_edge{a.sand + (b.sand - a.sand) * t, a.clay + (b.clay - a.clay) * t};
        for (float dx : kOffsets) {
          for (float dy : kOffsets) points.push_back({on_edge.sand + dx, on_edge.clay + dy});
        }
      }
      float sand = a.sand;
      float clay = a.clay;
      for (int k = 0; k < 8; ++k) {
        sand = std::nextafter(sand, 200.0f);
        clay = std::nextafter(clay, 200.0f);
        points.push_back({a.sand, clay});
        points.push_back({sand, a.clay});
        points.push_back({sand, clay});
        points.push_back({std::nextafter(a.sand, -200.0f), std::nextafter(a.clay, -200.0f)});
      }
    }
  }
  return points;
}

// Where an edge passes from one grid cell into the next, the cells on either side are the
// ones a wrong grid would misjudge: points around each crossing of an edge with a grid line.
std::vector<Vertex> points_near_grid_crossings() {
  std::vector<Vertex> points;
  const float kOffsets[] = {0.0f, 1e-5f, -1e-5f, 4e-4f, -4e-4f, 9e-4f, -9e-4f, 5e-3f, -5e-3f};
  const auto add_around = [&](float sand, float clay) {
    for (float dx : kOffsets) {
      for (float dy : kOffsets) points.push_back({sand + dx, clay + dy});
    }
  };
  for (const TextureClass& row : kTextureClasses) {
    for (std::int32_t i = 0; i < row.vertex_count; ++i) {
      const Vertex a = row.vertices[static_cast<std::size_t>(i)];
      const Vertex b = row.vertices[static_cast<std::size_t>((i + 1) % row.vertex_count)];
      for (std::size_t line = 0; line <= kGridCellsPerSide; ++line) {
        const float at = static_cast<float>(line) * kGridCellSize;
        if ((a.sand - at) * (b.sand - at) < 0.0f) {
          add_around(at, a.clay + (b.clay - a.clay) * (at - a.sand) / (b.sand - a.sand));
        }
        if ((a.clay - at) * (b.clay - at) < 0.0f) {
          add_around(a.sand + (b.sand - a.sand) * (at - a.clay) / (b.clay - a.clay), at);
        }
      }
    }
  }
  return points;
}

TEST(ClassCandidates, GiveTheLabelsOfTestingEveryClass) {
  for (const Vertex p : points_near_boundaries()) expect_same_label(p.sand, p.clay);
  for (const Vertex p : points_near_grid_crossings()) expect_same_label(p.sand, p.clay);
  for (int sand = -20; sand <= 1020; ++sand) {
    for (int clay = -20; clay <= 1020; clay += 3) {
      expect_same_label(static_cast<float>(sand) / 10.0f, static_cast<float>(clay) / 10.0f);
    }
  }
  std::mt19937 random(20261222);
  std::uniform_real_distribution<float> percent(-5.0f, 105.0f);
  for (int i = 0; i < 200000; ++i) expect_same_label(percent(random), percent(random));
}

TEST(ClassCandidates, KeepTheLabelsOfExtremeValues) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float kExtremes[] = {0.0f, -0.0f, 1e-40f, -1e-40f, 1e-30f, 50.0f, kGridExtent,
                             std::nextafter(kGridExtent, 0.0f), 1e30f, -1e30f,
                             std::numeric_limits<float>::max(), -kInf, kInf,
                             std::numeric_limits<float>::quiet_NaN()};
  for (float sand : kExtremes) {
    for (float clay : kExtremes) expect_same_label(sand, clay);
    expect_same_label(sand, 27.0f);
    expect_same_label(27.0f, sand);
  }
}

}  // namespace
}  // namespace grainmap

#include "plot/name_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>

#include "common/unfused.h"
#include "texture/inside_polygon.h"

namespace grainmap::plot {
namespace {

constexpr float kCentreStep = 0.25f;

std::span<const Vertex> corners_of(const TextureClass& texture_class) {
  return {texture_class.vertices.data(), static_cast<std::size_t>(texture_class.vertex_count)};
}

// The area centroid (shoelace formula); the classes' polygons are simple, none degenerate.
Vertex centroid_of(std::span<const Vertex> corners) {
  double twice_area = 0.0;
  double sand = 0.0;
  double clay = 0.0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Vertex& a = corners[i];
    const Vertex& b = corners[(i + 1) % corners.size()];
    const double cross = unfused(static_cast<double>(a.sand) * static_cast<double>(b.clay)) -
                         unfused(static_cast<double>(b.sand) * static_cast<double>(a.clay));
    twice_area += cross;
    sand += unfused((static_cast<double>(a.sand) + static_cast<double>(b.sand)) * cross);
    clay += unfused((static_cast<double>(a.clay) + static_cast<double>(b.clay)) * cross);
  }
  return {static_cast<float>(sand / (3.0 * twice_area)),
          static_cast<float>(clay / (3.0 * twice_area))};
}

// The box is convex and its corners go round it: a point is strictly within when it lies on
// the same side of all four sides, off each.
bool strictly_within(const NameBox& box, const Vertex& point) {
  int left_turns = 0;
  for (std::size_t i = 0; i < box.size(); ++i) {
    const Vertex& a = box[i];
    const Vertex& b = box[(i + 1) % box.size()];
    const float cross = unfused((b.sand - a.sand) * (point.clay - a.clay)) -
                        unfused((b.clay - a.clay) * (point.sand - a.sand));
    if (cross == 0.0f) return false;
    if (cross > 0.0f) ++left_turns;
  }
  return left_turns == 0 || left_turns == 4;
}

bool inside(std::span<const Vertex> corners, float sand, float clay) {
  return inside_polygon(corners, static_cast<std::int32_t>(corners.size()), sand, clay);
}

// A box lies inside a simple polygon when its corners do and no polygon corner lies within
// it: an edge that cut into the box without a corner inside would leave a box corner outside.
bool box_fits(std::span<const Vertex> corners, const NameBox& box) {
  for (const Vertex& box_corner : box) {
    if (!inside(corners, box_corner.sand, box_corner.clay)) return false;
  }
  for (const Vertex& corner : corners) {
    if (strictly_within(box, corner)) return false;
  }
  return true;
}

struct Bounds {
  // The limits start inverted so that the first corner replaces them all; an empty span would
  // leave them inverted.
  Vertex low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
  Vertex high{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
};

Bounds bounds_of(std::span<const Vertex> corners) {
  Bounds bounds;
  for (const Vertex& corner : corners) {
    bounds.low = {std::min(bounds.low.sand, corner.sand), std::min(bounds.low.clay, corner.clay)};
    bounds.high = {std::max(bounds.high.sand, corner.sand),
                   std::max(bounds.high.clay, corner.clay)};
  }
  return bounds;
}

float squared_distance(const Vertex& a, const Vertex& b) {
  const float sand = a.sand - b.sand;
  const float clay = a.clay - b.clay;
  return unfused(sand * sand) + unfused(clay * clay);
}

}  // namespace

int svg_rotation(NameDirection direction) {
  switch (direction) {
    case NameDirection::Horizontal:
      return 0;
    case NameDirection::Upwards:
      return -90;
    case NameDirection::Downhill:
      return 45;
  }
  return 0;
}

NameBox name_box(std::size_t characters, const NamePlace& place) {
  const float length =
      (unfused(static_cast<float>(characters) * kNameCharWidth) + kNameMargin) * place.font_size;
  const float thickness = kNameBoxHeight * place.font_size;
  // Along the text and across it, in the plane (clay grows upwards, the screen's y downwards).
  const double angle = -svg_rotation(place.direction) * std::numbers::pi / 180.0;
  const Vertex along{static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))};
  const Vertex across{-along.clay, along.sand};
  const auto corner = [&](float ahead, float aside) {
    // The halving too: a compiler may multiply by 0.5 instead, a product it could fuse.
    const auto half_of = [](float a, float b) { return unfused((unfused(a) + unfused(b)) / 2.0f); };
    return Vertex{place.centre.sand + half_of(along.sand * ahead, across.sand * aside),
                  place.centre.clay + half_of(along.clay * ahead, across.clay * aside)};
  };
  return {corner(-length, -thickness), corner(length, -thickness), corner(length, thickness),
          corner(-length, thickness)};
}

NamePlace place_class_name(const TextureClass& texture_class) {
  const std::span<const Vertex> corners = corners_of(texture_class);
  const std::size_t characters = texture_class.name.size() - 1;  // without the leading "/"
  const Vertex centroid = centroid_of(corners);
  const Bounds bounds = bounds_of(corners);
  const int sand_steps = static_cast<int>((bounds.high.sand - bounds.low.sand) / kCentreStep);
  const int clay_steps = static_cast<int>((bounds.high.clay - bounds.low.clay) / kCentreStep);
  for (const float font_size : kNameFontSizes) {
    for (const NameDirection direction : kNameDirections) {
      NamePlace best{centroid, font_size, direction, false};
      float best_distance = std::numeric_limits<float>::max();
      for (int i = 0; i <= sand_steps; ++i) {
        for (int j = 0; j <= clay_steps; ++j) {
          const NamePlace candidate{
              {bounds.low.sand + unfused(static_cast<float>(i) * kCentreStep),
               bounds.low.clay + unfused(static_cast<float>(j) * kCentreStep)},
              font_size,
              direction,
              true};
          const float distance = squared_distance(candidate.centre, centroid);
          if (distance < best_distance && box_fits(corners, name_box(characters, candidate))) {
            best = candidate;
            best_distance = distance;
          }
        }
      }
      if (best.fits) return best;
    }
  }
  return {centroid, kNameFontSizes.back(), NameDirection::Horizontal, false};
}

}  // namespace grainmap::plot

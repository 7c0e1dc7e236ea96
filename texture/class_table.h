// The twelve classes of the Portuguese soil texture triangle, in test order.
//
// The plane's horizontal axis is sand %, its vertical axis clay %. Each class is a polygon of
// 3 to kMaxClassVertices vertices in single precision; unused vertex slots hold (0, 0) and are
// never read. The order of the rows is the order of the names in a label.
//
// All coordinates are whole numbers except two: 53.74 is the float 0x4256F5C3
// (53.740001678466796875) and 51.71 is 0x424ED70A (51.70999908447265625). Along the boundary
// (46, 54) - (51.71, 40) - (53.74, 35) - (57, 27) the polygons do not meet exactly: "argiloso" and
// "franco argiloso" reach over the left edges of "argilo arenoso" and "franco argilo arenoso" by up
// to about 0.007 sand %, and a point in such a sliver gets two names. That is the class table as
// published, and kept.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace grainmap {

inline constexpr std::size_t kMaxClassVertices = 7;
inline constexpr std::size_t kTextureLabelLength = 42;
inline constexpr std::string_view kUnknownTexture = "/unknown texture";

struct Vertex {
  float sand;
  float clay;
};

struct TextureClass {
  std::string_view name;  // with its leading "/"
  std::int32_t vertex_count;
  std::array<Vertex, kMaxClassVertices> vertices;
};

inline constexpr float kSand53_74 = 53.74f;  // 0x4256F5C3
inline constexpr float kSand51_71 = 51.71f;  // 0x424ED70A

inline constexpr std::array<TextureClass, 12> kTextureClasses{{
    {"/arenoso", 3, {{{91, 0}, {90, 10}, {100, 0}}}},
    {"/arenoso franco", 4, {{{83, 0}, {85, 15}, {90, 10}, {91, 0}}}},
    {"/franco arenoso", 7, {{{71, 0}, {64, 8}, {69, 8}, {65, 20}, {80, 20}, {85, 15}, {83, 0}}}},
    {"/franco", 5, {{{64, 8}, {45, 27}, {57, 27}, {65, 20}, {69, 8}}}},
    {"/limoso", 4, {{{0, 12}, {42, 12}, {54, 0}, {0, 0}}}},
    {"/franco limoso", 7, {{{0, 12}, {0, 27}, {45, 27}, {64, 8}, {71, 0}, {54, 0}, {42, 12}}}},
    {"/franco argilo limoso", 4, {{{0, 27}, {0, 40}, {37, 40}, {44, 27}}}},
    {"/franco argilo arenoso", 5, {{{65, 20}, {57, 27}, {kSand53_74, 35}, {65, 35}, {80, 20}}}},
    {"/franco argiloso", 4, {{{44, 27}, {37, 40}, {kSand51_71, 40}, {57, 27}}}},
    {"/argilo arenoso", 3, {{{kSand53_74, 35}, {46, 54}, {65, 35}}}},
    {"/argilo limoso", 4, {{{0, 40}, {0, 60}, {17, 60}, {37, 40}}}},
    {"/argiloso", 6, {{{0, 60}, {0, 100}, {46, 54}, {kSand51_71, 40}, {37, 40}, {17, 60}}}},
}};

}  // namespace grainmap

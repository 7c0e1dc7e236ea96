// Point-in-polygon test with an exact boundary test and a crossing tolerance.
//
// Counts the crossings of the vertical ray from the point towards increasing clay. An edge whose
// sand interval (x1, x2] holds the point is crossed when L = (clay - y1)(x2 - x1) is less than
// R + kCrossingTolerance with R = (sand - x1)(y2 - y1): the point lies below the edge, or above it
// by less than 0.001 / (x2 - x1) clay. L == R exactly puts the point on the boundary, and so do
// a point on a vertical edge between its ends and a point on a vertex.
//
// Contract:
//  1. True when the point is inside or on the boundary; false otherwise.
//  2. vertex_count < 3 gives false and reads no vertex; only the first vertex_count vertices are
//     read, the polygon closing from the last back to the first; either orientation works.
//  3. Differences and products are IEEE double operations on values widened from float, each
//     rounded to double (no fused multiply-add, whatever the compiler's flags: common/unfused.h);
//     comparisons of a point coordinate with a vertex coordinate compare the floats themselves.
//     Subnormal inputs keep their exact values.
//  4. A point whose products differ only by rounding is not on the boundary: it counts as below
//     the edge. The result for NaN or infinite coordinates is unspecified (the reader never
//     yields them).
//  5. The operations are IEEE's whatever the calling thread's modes (a directed rounding mode,
//     flush-to-zero, denormals-are-zero): inside_polygon sets round to nearest with subnormals
//     kept for the call when other modes are in force, and gives the caller its own back
//     (common/ieee_arithmetic.h).
#pragma once

#include <bit>
#include <cstdint>
#include <span>

#include "texture/class_table.h"

namespace grainmap {

inline constexpr float kCrossingTolerance = 0.001f;
// The builtin std::bit_cast is made of: the WebAssembly build's C++ library lacks std::bit_cast,
// and this header is installed without common/bit_cast.h.
static_assert(__builtin_bit_cast(std::uint32_t, kCrossingTolerance) == 0x3A83126Fu);

bool inside_polygon(std::span<const Vertex> vertices, std::int32_t vertex_count, float sand,
                    float clay);

}  // namespace grainmap

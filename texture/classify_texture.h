// The texture label of one sample: every class whose polygon holds the point.
//
// Contract:
//  1. class_memberships decides every row of kTextureClasses, whatever the earlier rows gave, as
//     inside_polygon decides it (the test itself is skipped only where its result is certain:
//     class_grid.h), and gives one bit per row that holds the point, row 0 the lowest bit.
//  2. classify_texture gives label_of_rows of those rows (texture_label.h): their names in table
//     order, cut at 42 characters, or kUnknownTexture when no row holds the point.
//  3. With no row holding the point, classify_texture writes the unknown-texture warning through
//     `write_warning` before it returns: two records, an empty one and " Texture not found for "
//     sand " sand and " clay " clay" with both values as fixed-point fields; each record is
//     handed over whole, with its CR LF line end.
//  4. Nothing carries over between calls. Both compute in IEEE arithmetic whatever the calling
//     thread's modes (a directed rounding mode, flush-to-zero, denormals-are-zero), and give the
//     caller its own modes back (common/ieee_arithmetic.h); `write_warning` is called within,
//     in IEEE arithmetic too.
#pragma once

#include <string_view>

#include "common/function_ref.h"
#include "texture/texture_label.h"

namespace grainmap {

// Receives each complete record (ending in CR LF) meant for standard output.
using RecordSink = FunctionRef<void(std::string_view record)>;

ClassRows class_memberships(float sand, float clay);

TextureLabel classify_texture(float sand, float clay, RecordSink write_warning);

}  // namespace grainmap

// The texture label of one sample: every class whose polygon holds the point.
//
// Contract:
//  1. Every row of kTextureClasses is decided, whatever the earlier rows gave, as
//     inside_polygon decides it; the test itself is skipped only where its result is certain
//     (class_grid.h).
//  2. The label is label_of_rows of the rows that hold the point (texture_label.h): their names
//     in table order, cut at 42 characters, or kUnknownTexture when none does.
//  3. With no match the unknown-texture warning is written through `write_warning` before the
//     call returns: two records, an empty one and " Texture not found for " sand " sand and "
//     clay " clay" with both values as fixed-point fields; each record is handed over whole,
//     with its CR LF line end.
//  4. Nothing carries over between calls.
#pragma once

#include <string_view>

#include "texture/texture_label.h"

namespace grainmap {

// Receives one complete record (ending in CR LF) for standard output.
using RecordSink = void (*)(std::string_view record);

TextureLabel classify_texture(float sand, float clay, RecordSink write_warning);

}  // namespace grainmap

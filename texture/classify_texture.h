// The texture label of one sample: every class whose polygon holds the point.
//
// Contract:
//  1. Every row of kTextureClasses is tested, in table order, whatever the earlier rows gave;
//     inside_polygon is skipped only where its result is certain to be false (class_bounds.h).
//  2. Each matching row's name (with its leading "/") is appended to the label; the label is
//     kept to its first kTextureLabelLength (42) characters, so a name may be cut anywhere, and
//     once it is full later matches change nothing.
//  3. With no match the label is kUnknownTexture, and the unknown-texture warning is written
//     through `write_warning` before the call returns: two records, an empty one and
//     " Texture not found for " sand " sand and " clay " clay" with both values as fixed-point
//     fields; each record is handed over whole, with its CR LF line end.
//  4. The label is always exactly 42 characters, blank-padded on the right; nothing carries over
//     between calls.
#pragma once

#include <array>
#include <string_view>

#include "texture/class_table.h"

namespace grainmap {

struct TextureLabel {
  std::array<char, kTextureLabelLength> text;
  std::size_t names_length;  // characters before the trailing blanks

  // The label without its trailing blanks.
  std::string_view names() const { return {text.data(), names_length}; }
};

// Receives one complete record (ending in CR LF) for standard output.
using RecordSink = void (*)(std::string_view record);

TextureLabel classify_texture(float sand, float clay, RecordSink write_warning);

}  // namespace grainmap

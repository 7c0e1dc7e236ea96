// The texture label: the names of the classes that hold a point, as the report shows them.
//
// Contract of label_of_rows(rows), rows being one bit per row of kTextureClasses (row 0 the
// lowest):
//  1. Each row's name (with its leading "/") is appended in table order; the label is kept to
//     its first kTextureLabelLength (42) characters, so a name may be cut anywhere, and once it
//     is full later names change nothing.
//  2. No rows give kUnknownTexture.
//  3. The label is always exactly 42 characters, blank-padded on the right.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "texture/class_table.h"

namespace grainmap {

struct TextureLabel {
  std::array<char, kTextureLabelLength> text;
  std::size_t names_length;  // characters before the trailing blanks

  // The label without its trailing blanks.
  constexpr std::string_view names() const { return {text.data(), names_length}; }
};

using ClassRows = std::uint16_t;

constexpr ClassRows row_bit(std::size_t row) { return static_cast<ClassRows>(1u << row); }

constexpr TextureLabel label_of_rows(ClassRows rows) {
  TextureLabel label{};
  label.text.fill(' ');
  label.names_length = 0;
  const auto append = [&label](std::string_view name) {
    const std::size_t taken = std::min(label.text.size() - label.names_length, name.size());
    std::copy_n(name.data(), taken, label.text.data() + label.names_length);
    label.names_length += taken;
  };
  for (unsigned left = rows; left != 0; left &= left - 1) {
    append(kTextureClasses[static_cast<std::size_t>(std::countr_zero(left))].name);
  }
  if (rows == 0) append(kUnknownTexture);
  return label;
}

}  // namespace grainmap

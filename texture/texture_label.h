// The texture label: the names of the classes that hold a point, as the report shows them, and
// where the label's fixed length cut them.
//
// Contract of build_label(rows), rows being one bit per row of kTextureClasses (row 0 the
// lowest):
//  1. Each row's name (with its leading "/") is appended in table order; the label is kept to
//     its first kTextureLabelLength (42) characters, so a name may be cut anywhere, and once it
//     is full later names change nothing. No rows give kUnknownTexture.
//  2. The label is always exactly 42 characters, blank-padded on the right.
//  3. `cut` tells what the 42 characters left out. cut_row is the row whose name the label ends
//     in part: more than its "/" shows, but not all of it; `shown` is that part without the "/"
//     (kNoRow and empty when there is none). left_out holds the rows whose names do not show at
//     all, or only as a last "/". An unknown texture is never cut.
// label_of_rows(rows) is build_label(rows).label.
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

  // The label as the report shows it: without its leading "/" and its trailing blanks.
  constexpr std::string_view report_names() const { return names().substr(1); }
};

using ClassRows = std::uint16_t;

inline constexpr std::size_t kNoRow = kTextureClasses.size();

constexpr ClassRows row_bit(std::size_t row) { return static_cast<ClassRows>(1u << row); }

struct LabelCut {
  std::size_t cut_row = kNoRow;
  std::string_view shown;  // the part of cut_row's name in the label, without its "/"
  ClassRows left_out = 0;

  constexpr bool cut() const { return cut_row != kNoRow || left_out != 0; }
};

struct BuiltLabel {
  TextureLabel label;
  LabelCut cut;
};

constexpr BuiltLabel build_label(ClassRows rows) {
  BuiltLabel built{};
  TextureLabel& label = built.label;
  label.text.fill(' ');
  label.names_length = 0;
  const auto append = [&](std::size_t row, std::string_view name) {
    const std::size_t start = label.names_length;
    const std::size_t taken = std::min(label.text.size() - start, name.size());
    std::copy_n(name.data(), taken, label.text.data() + start);
    label.names_length += taken;
    if (taken == name.size()) return;
    // More than the "/" fits: the label ends in part of this name.
    if (taken > 1) {
      built.cut.cut_row = row;
      built.cut.shown = name.substr(1, taken - 1);
    } else {
      built.cut.left_out = static_cast<ClassRows>(built.cut.left_out | row_bit(row));
    }
  };
  for (unsigned left = rows; left != 0; left &= left - 1) {
    const auto row = static_cast<std::size_t>(std::countr_zero(left));
    append(row, kTextureClasses[row].name);
  }
  if (rows == 0) append(kNoRow, kUnknownTexture);
  return built;
}

constexpr TextureLabel label_of_rows(ClassRows rows) { return build_label(rows).label; }

}  // namespace grainmap

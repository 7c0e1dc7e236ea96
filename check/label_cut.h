// How a texture label was cut: which class names did not fit in its 42 characters.
//
// Contract of label_cut(rows), rows being one bit per row of kTextureClasses as
// class_memberships gives them:
//  1. The label is cut when the names of its rows (each with its leading "/") together are
//     longer than kTextureLabelLength; `cut` says so. An unknown texture is never cut.
//  2. cut_row is the row whose name the label ends in part: more than its "/" shows, but not
//     all of it; `shown` is that part without the "/". No such row: cut_row is kNoRow.
//  3. left_out holds the rows whose names do not show at all, or only as a last "/".
#pragma once

#include <cstddef>
#include <string_view>

#include "texture/texture_label.h"

namespace grainmap::check {

inline constexpr std::size_t kNoRow = kTextureClasses.size();

struct LabelCut {
  bool cut = false;
  std::size_t cut_row = kNoRow;
  std::string_view shown;  // the part of cut_row's name in the label, without its "/"
  ClassRows left_out = 0;
};

LabelCut label_cut(ClassRows rows);

// A class's name as the report shows it: without its leading "/".
constexpr std::string_view class_name(std::size_t row) {
  return kTextureClasses[row].name.substr(1);
}

}  // namespace grainmap::check

#include "check/label_cut.h"

namespace grainmap::check {

LabelCut label_cut(ClassRows rows) {
  LabelCut result;
  std::size_t start = 0;  // where the row's name starts in the uncut label
  for (std::size_t row = 0; row < kTextureClasses.size(); ++row) {
    if ((rows & row_bit(row)) == 0) continue;
    const std::string_view name = kTextureClasses[row].name;
    const std::size_t end = start + name.size();
    if (end > kTextureLabelLength) {
      result.cut = true;
      // More than the "/" fits: the label ends in part of this name.
      if (start + 1 < kTextureLabelLength) {
        result.cut_row = row;
        result.shown = name.substr(1, kTextureLabelLength - start - 1);
      } else {
        result.left_out = static_cast<ClassRows>(result.left_out | row_bit(row));
      }
    }
    start = end;
  }
  return result;
}

}  // namespace grainmap::check

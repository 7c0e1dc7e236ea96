/*
 * Walks a set of class bits in table order to build one label text.
 */
#include "texture/class_names.h"

namespace grainmap {

std::string joined_class_names(ClassRows rows, const ClassNames& names, std::string_view unknown) {
  if (rows == 0) return std::string(unknown);
  std::string joined;
  for (std::size_t row = 0; row < names.size(); ++row) {
    if ((rows & row_bit(row)) == 0) continue;
    // Empty only before the first name, so rows 0 and 3 give "arenoso/franco" in Portuguese.
    if (!joined.empty()) joined += '/';
    joined += names[row];
  }
  return joined;
}

}  // namespace grainmap

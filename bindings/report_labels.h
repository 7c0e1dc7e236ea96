// The labels as the report shows them, for every set of classes.
#pragma once

#include <cstddef>
#include <string_view>

#include "texture/texture_label.h"

namespace grainmap::bindings {

// Every set of rows of kTextureClasses, as ClassRows values below this.
inline constexpr std::size_t kRowSets = std::size_t{1} << kTextureClasses.size();

// The report drops the label's leading "/".
inline constexpr std::size_t kLongestReportLabel = kTextureLabelLength - 1;

// The report's label for `rows` (below kRowSets): the names of the rows in table order joined
// by "/", cut where the 42-character label is cut, or "unknown texture" for no row.
std::string_view report_label(ClassRows rows);

}  // namespace grainmap::bindings

// The classes' names in English, beside the Portuguese names that grainmap writes, in the order
// of kTextureClasses (the README's table of classes holds the same pairs).
#pragma once

#include <array>
#include <string_view>

#include "texture/class_table.h"

namespace grainmap::web {

inline constexpr std::array<std::string_view, kTextureClasses.size()> kEnglishClassNames{
    "sand",      "loamy sand", "sandy loam",      "loam",
    "silt",      "silt loam",  "silty clay loam", "sandy clay loam",
    "clay loam", "sandy clay", "silty clay",      "clay",
};

inline constexpr std::string_view kEnglishUnknownTexture = "outside the triangle";

}  // namespace grainmap::web

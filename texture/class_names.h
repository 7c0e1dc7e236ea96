// The classes' names as grainmap's report and its companions show them: in Portuguese, as the
// class table holds them, and in English, for the web page, tables and maps.
//
//  1. class_name(row) is the row's name without its leading "/" ("franco limoso"): the name a
//     report label holds. kUnknownTextureName is the label of no class ("unknown texture").
//  2. kEnglishClassNames[row] is the row's English name ("silt loam"); kEnglishUnknownTexture
//     stands for no class in English ("outside the triangle").
//  3. joined_class_names(rows, names) joins the names of the rows in table order with "/",
//     never cut; `unknown` alone for no rows. names is kPortugueseClassNames or
//     kEnglishClassNames.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "texture/class_table.h"
#include "texture/texture_label.h"

namespace grainmap {

constexpr std::string_view class_name(std::size_t row) {
  return kTextureClasses[row].name.substr(1);
}

inline constexpr std::string_view kUnknownTextureName = kUnknownTexture.substr(1);

using ClassNames = std::array<std::string_view, kTextureClasses.size()>;

inline constexpr ClassNames kPortugueseClassNames = [] {
  ClassNames names{};
  for (std::size_t row = 0; row < names.size(); ++row) names[row] = class_name(row);
  return names;
}();

inline constexpr ClassNames kEnglishClassNames{
    "sand",      "loamy sand", "sandy loam",      "loam",
    "silt",      "silt loam",  "silty clay loam", "sandy clay loam",
    "clay loam", "sandy clay", "silty clay",      "clay",
};

inline constexpr std::string_view kEnglishUnknownTexture = "outside the triangle";

std::string joined_class_names(ClassRows rows, const ClassNames& names, std::string_view unknown);

}  // namespace grainmap

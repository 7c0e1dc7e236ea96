/*
 * Attaches the legend of texture_layers.h to the two map bands. Both describe functions walk the
 * same rows: the class map gets them as colours, category names and an attribute table, the
 * classes' map as metadata items. The order of the rows matters, since category names and bit
 * numbers come from a row's position.
 */
#include "map/map_legend.h"

#include <cpl_string.h>
#include <gdal_rat.h>

#include <string>

#include "bindings/texture_layers.h"

namespace grainmap::map {
namespace {

using bindings::kTextureLegend;

// These indices follow the order of the CreateColumn calls in attribute_table. Green and Blue are
// reached as kRedColumn + 1 and + 2, so the three colour columns must stay side by side.
constexpr int kValueColumn = 0;
constexpr int kPortugueseColumn = 1;
constexpr int kEnglishColumn = 2;
constexpr int kRedColumn = 3;

// GDAL takes zero-terminated strings, which a view does not promise; the temporary copy lives
// until the call it is passed to returns.
std::string text_of(std::string_view view) { return std::string(view); }

GDALColorTable colour_table() {
  GDALColorTable table;
  for (const bindings::LegendRow& row : kTextureLegend) {
    // "#ff8000" gives 255, 128, 0: ff is 15 * 16 + 15 and 80 is 8 * 16 + 0.
    const std::array<std::uint8_t, 3> rgb = rgb_of(row.colour);
    const GDALColorEntry entry{rgb[0], rgb[1], rgb[2], 255};
    table.SetColorEntry(row.value, &entry);
  }
  const GDALColorEntry transparent{0, 0, 0, 0};
  table.SetColorEntry(bindings::kMissingClass, &transparent);
  return table;
}

GDALDefaultRasterAttributeTable attribute_table() {
  GDALDefaultRasterAttributeTable table;
  table.CreateColumn("Value", GFT_Integer, GFU_MinMax);
  table.CreateColumn("Portuguese", GFT_String, GFU_Name);
  table.CreateColumn("English", GFT_String, GFU_Generic);
  table.CreateColumn("Red", GFT_Integer, GFU_Red);
  table.CreateColumn("Green", GFT_Integer, GFU_Green);
  table.CreateColumn("Blue", GFT_Integer, GFU_Blue);
  table.SetRowCount(static_cast<int>(kTextureLegend.size()));
  for (std::size_t i = 0; i < kTextureLegend.size(); ++i) {
    const bindings::LegendRow& row = kTextureLegend[i];
    const int at = static_cast<int>(i);
    table.SetValue(at, kValueColumn, row.value);
    table.SetValue(at, kPortugueseColumn, text_of(row.portuguese).c_str());
    table.SetValue(at, kEnglishColumn, text_of(row.english).c_str());
    const std::array<std::uint8_t, 3> rgb = rgb_of(row.colour);
    for (int c = 0; c < 3; ++c)
      table.SetValue(at, kRedColumn + c, rgb[static_cast<std::size_t>(c)]);
  }
  return table;
}

}  // namespace

void describe_texture_class_band(GDALRasterBand& band) {
  band.SetNoDataValue(bindings::kMissingClass);
  band.SetDescription("texture class");
  const GDALColorTable colours = colour_table();
  band.SetColorTable(const_cast<GDALColorTable*>(&colours));
  // GDAL matches a name to a pixel value by its position, so row i of the legend has to be the one
  // for value i.
  CPLStringList names;
  for (const bindings::LegendRow& row : kTextureLegend)
    names.AddString(text_of(row.portuguese).c_str());
  band.SetCategoryNames(names.List());
  const GDALDefaultRasterAttributeTable table = attribute_table();
  band.SetDefaultRAT(&table);
}

void describe_texture_classes_band(GDALRasterBand& band) {
  band.SetNoDataValue(bindings::kMissingClasses);
  band.SetDescription("texture classes: bit k-1 set for each class k that holds the point");
  // Row 0 is the unknown texture, which has no bit. Row 3 gives CLASS_BIT_2, so a pixel held by
  // classes 1 and 3 has the value 1 + 4 = 5.
  for (std::size_t i = 1; i < kTextureLegend.size(); ++i) {
    const bindings::LegendRow& row = kTextureLegend[i];
    const std::string key = "CLASS_BIT_" + std::to_string(i - 1);
    const std::string value = text_of(row.portuguese) + " (" + text_of(row.english) + ")";
    band.SetMetadataItem(key.c_str(), value.c_str());
  }
}

}  // namespace grainmap::map

// The value of a raster's pixel (bindings/pixel_values.h) against the sample reader's value of
// the pixel's decimal text, through each of its paths: the table of 8- and 16-bit pixels, the
// exact decimal path of the others, the plain rule; and the nodata rules of each type.
#include "bindings/pixel_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "bindings/stored_value.h"
#include "driver/reader/number_conversion.h"

namespace grainmap::bindings {
namespace {

template <typename Pixel>
std::vector<float> stored(PixelType type, const PixelRule& rule, const std::vector<Pixel>& raw) {
  std::vector<float> out(raw.size());
  PixelValues(type, rule).store(std::as_bytes(std::span(raw)), out);
  return out;
}

float text_value(const std::string& text) { return convert_number(text).value; }

TEST(PixelValues, TheTableOfSixteenBitPixelsIsTheExactPathOfWiderOnes) {
  const PixelRule rule{.scale = 0.1, .offset = -2.5, .units = Units::GramsPerKilogram};
  std::vector<std::int16_t> narrow;
  std::vector<std::int32_t> wide;
  for (int value = -32768; value <= 32767; ++value) {
    narrow.push_back(static_cast<std::int16_t>(value));
    wide.push_back(value);
  }
  const std::vector<float> from_table = stored(PixelType::Int16, rule, narrow);
  const std::vector<float> exact = stored(PixelType::Int32, rule, wide);
  for (std::size_t i = 0; i < narrow.size(); i += 1) {
    ASSERT_EQ(std::memcmp(&from_table[i], &exact[i], sizeof(float)), 0) << narrow[i];
  }
  // 345 x 0.1 - 2.5 = 32 g/kg, 3.2 %: the value of the text "3.2".
  EXPECT_EQ(from_table[345 + 32768], text_value("3.2"));
}

TEST(PixelValues, EachPixelIsTheValueOfItsDecimalText) {
  struct Case {
    const char* what;
    PixelType type;
    PixelRule rule;
    double raw;
    const char* text;  // the quantity in percent, as a sample file would hold it
  };
  const std::vector<Case> cases{
      {"g/kg, scale 0.1", PixelType::Int16, {.scale = 0.1}, 345, "34.5"},
      {"g/kg units", PixelType::UInt16, {.units = Units::GramsPerKilogram}, 345, "34.5"},
      {"float32 g/kg", PixelType::Float32, {.units = Units::GramsPerKilogram}, 345.7, "34.57"},
      {"float32 fraction", PixelType::Float32, {.units = Units::Fraction}, 0.345, "34.5"},
      {"float64 fraction", PixelType::Float64, {.units = Units::Fraction}, 0.1, "10"},
      {"offset", PixelType::Int32, {.scale = 0.01, .offset = 0.005}, 4000, "40.005"},
      {"negative scale", PixelType::Int8, {.scale = -0.5}, -80, "40"},
      {"plain int64", PixelType::Int64, {}, 45, "45"},
      {"plain uint64 beyond int64",
       PixelType::UInt64,
       {},
       18446744073709549568.0,
       "18446744073709549568"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    float value = 0;
    with_pixel_type(c.type, [&](auto pixel) {
      using Pixel = decltype(pixel);
      value = stored<Pixel>(c.type, c.rule, {static_cast<Pixel>(c.raw)})[0];
    });
    EXPECT_EQ(value, text_value(c.text));
  }
}

TEST(PixelValues, PlainFloatsAreStoredAsTheModuleStoresThem) {
  const double halfway = 45.0 + std::ldexp(1.0, -19);  // halfway between two floats
  const std::vector<double> raw{halfway, std::nextafter(halfway, 0.0), 1e39, -1e39};
  const std::vector<float> out = stored(PixelType::Float64, {}, raw);
  for (std::size_t i = 0; i < raw.size(); ++i) EXPECT_EQ(out[i], stored_value(raw[i])) << raw[i];
  EXPECT_TRUE(std::isinf(out[2]) && out[2] > 0);
  // Past the largest float with a scale: an infinity of the quantity's sign.
  EXPECT_EQ(stored(PixelType::Int64, {.scale = -1e30}, std::vector<std::int64_t>{1LL << 62})[0],
            -std::numeric_limits<float>::infinity());
}

TEST(PixelValues, NodataIsComparedInThePixelsType) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A float32 pixel equals the nodata rounded to float; the double itself it would not.
  EXPECT_TRUE(std::isnan(stored(PixelType::Float32, {.nodata = 0.1}, std::vector<float>{0.1f})[0]));
  EXPECT_TRUE(std::isnan(stored(PixelType::Float32, {}, std::vector<float>{nan})[0]));
  const double nan_double = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(
      stored(PixelType::Float64, {.nodata = nan_double}, std::vector<double>{nan_double})[0]));
  // A nodata that no pixel of the type can hold marks no pixel.
  EXPECT_EQ(stored(PixelType::Int16, {.nodata = 1.5}, std::vector<std::int16_t>{1})[0], 1.0f);
  EXPECT_EQ(stored(PixelType::Int8, {.scale = 2, .nodata = 200}, std::vector<std::int8_t>{-56})[0],
            -112.0f);
  EXPECT_EQ(stored(PixelType::UInt64, {.nodata = 18446744073709551616.0},
                   std::vector<std::uint64_t>{~std::uint64_t{0}})[0],
            static_cast<float>(18446744073709551616.0));
  // One that it can, under a table and without.
  EXPECT_TRUE(std::isnan(stored(PixelType::Int16, {.scale = 0.1, .nodata = -9999},
                                std::vector<std::int16_t>{-9999})[0]));
  EXPECT_TRUE(
      std::isnan(stored(PixelType::Int32, {.nodata = -9999}, std::vector<std::int32_t>{-9999})[0]));
}

TEST(PixelValues, UnitTextsAndRules) {
  EXPECT_EQ(units_of_unit_text(""), Units::Percent);
  EXPECT_EQ(units_of_unit_text("%"), Units::Percent);
  EXPECT_EQ(units_of_unit_text("g kg-1"), Units::GramsPerKilogram);
  EXPECT_EQ(units_of_unit_text("fraction"), Units::Fraction);
  EXPECT_EQ(units_of_unit_text("m"), std::nullopt);
  for (const Units units : {Units::Percent, Units::GramsPerKilogram, Units::Fraction}) {
    EXPECT_EQ(units_named(name_of_units(units)), units);
  }
  EXPECT_FALSE(usable_rule({.scale = std::numeric_limits<double>::infinity()}));
  EXPECT_TRUE(std::isnan(
      stored(PixelType::Int16, {.offset = std::nan("")}, std::vector<std::int16_t>{1})[0]));
}

}  // namespace
}  // namespace grainmap::bindings

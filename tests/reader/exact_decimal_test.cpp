// Exact decimals: read as the reader reads a number, worked out without rounding, stored as the
// reader stores the decimal text of the result.
#include "driver/reader/exact_decimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include "driver/reader/number_conversion.h"

namespace grainmap::testing {
namespace {

constexpr std::uint32_t kOverflow = 0xFFFF'FFFF;  // not a float either conversion can give

std::uint32_t bits_of(const Conversion& conversion) {
  return conversion.ok ? std::bit_cast<std::uint32_t>(conversion.value) : kOverflow;
}

std::uint32_t reader_bits(const std::string& text) { return bits_of(convert_number(text)); }

ExactDecimal decimal(const std::string& text) {
  const std::optional<ExactDecimal> value = exact_decimal(text);
  EXPECT_TRUE(value.has_value()) << text;
  return value.value_or(ExactDecimal{});
}

std::uint32_t stored_bits(const ExactDecimal& value) { return bits_of(stored_float(value)); }

TEST(ExactDecimal, ReadsWhatTheReaderConverts) {
  for (const char* text : {"45.7", "-0.0", "1.5+1", "2D1", "4.5Q1", "45.", ".5", "+", ".", "",
                           "007.250", "3.4028235e38", "1.4e-45", "0.35", "1e-46"}) {
    EXPECT_EQ(stored_bits(decimal(text)), reader_bits(text)) << text;
  }
  // Not a number the reader converts, or one it takes as other than written.
  for (const char* text :
       {"abc", "1e5.0", "1-2.5", "4,5", "1..2", "e5", "1e99999", "1e-99999", "3.5e38"}) {
    const std::optional<ExactDecimal> value = exact_decimal(text);
    EXPECT_TRUE(!value || !stored_float(*value).ok) << text;
  }
}

// Random texts of the reader's alphabet: wherever exact_decimal reads one, the two agree bit for
// bit, and it reads every text the reader converts without error (exponents of four digits).
TEST(ExactDecimal, AgreesWithTheReaderOnRandomTexts) {
  std::mt19937_64 random(2027);
  const std::string alphabet = "0123456789000.+-eEdD";
  std::uniform_int_distribution<std::size_t> length(1, 34);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  int read = 0;
  for (int i = 0; i < 200'000; ++i) {
    std::string text(length(random), ' ');
    for (char& c : text) c = alphabet[pick(random)];
    const std::optional<ExactDecimal> value = exact_decimal(text);
    if (!value) continue;
    ++read;
    ASSERT_EQ(stored_bits(*value), reader_bits(text)) << text;
  }
  EXPECT_GT(read, 10'000);
}

TEST(ExactDecimal, SumsAndProductsAreExactAndRoundedOnce) {
  struct Case {
    ExactDecimal value;
    const char* text;  // the exact result
  };
  const Case cases[] = {
      {sum(decimal("12.3"), decimal("33.4")), "45.7"},
      {sum(decimal("0.1"), decimal("0.2")), "0.3"},
      {sum(decimal("5"), decimal("-7.5")), "-2.5"},
      {sum(decimal("-5"), decimal("7.25")), "2.25"},
      {sum(decimal("1.5"), decimal("-1.5")), "0"},
      {sum(decimal("99.99"), decimal("0.01")), "100"},
      {product(exact_decimal(345), decimal("0.1")), "34.5"},
      {product(decimal("-2"), decimal("0.25")), "-0.5"},
      {product(decimal("0.457"), decimal("100")), "45.7"},
      {times_power_of_ten(exact_decimal(345), -1), "34.5"},
      {times_power_of_ten(decimal("0.457"), 2), "45.7"},
      {in_percent(decimal("345"), Units::GramsPerKilogram), "34.5"},
      {in_percent(decimal("0.457"), Units::Fraction), "45.7"},
      {in_percent(decimal("45.7"), Units::Percent), "45.7"},
      {exact_decimal(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {exact_decimal(0), "0"},
      // 28 significant digits: the reader keeps 27 of the result's text and drops the last.
      {sum(decimal("1.00000000000000000000000001"), decimal("0.000000000000000000000000005")),
       "1.000000000000000000000000015"},
      // Beyond the largest float once added, though neither part is.
      {sum(decimal("3.4e38"), decimal("0.1e38")), "3.5e38"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stored_bits(c.value), reader_bits(c.text)) << c.text;
    EXPECT_EQ(stored_bits(c.value), stored_bits(decimal(c.text))) << c.text;
  }
}

// Near a halfway point between two floats the exact sum decides: rounded first, 16777216.6
// would be 2^24 and the sum 2^24 + 0.5, which rounds down again.
TEST(ExactDecimal, ASumNearAHalfwayPointIsRoundedOnce) {
  // 16777217 = 2^24 + 1 lies halfway between the floats 2^24 and 2^24 + 2.
  EXPECT_EQ(stored_float(sum(decimal("16777216.6"), decimal("0.5"))).value, 16777218.0f);
  EXPECT_EQ(stored_float(sum(decimal("16777216.5"), decimal("0.5"))).value, 16777216.0f);
  EXPECT_EQ(stored_float(sum(decimal("16777216.5"), decimal("0.49"))).value, 16777216.0f);
  EXPECT_EQ(stored_float(sum(decimal("16777216.5"), decimal("0.51"))).value, 16777218.0f);
}

TEST(ExactDecimal, UnitsByTheirNames) {
  EXPECT_EQ(units_named("percent"), Units::Percent);
  EXPECT_EQ(units_named("g/kg"), Units::GramsPerKilogram);
  EXPECT_EQ(units_named("fraction"), Units::Fraction);
  EXPECT_EQ(units_named("%"), std::nullopt);
  EXPECT_EQ(units_named("G/KG"), std::nullopt);
}

}  // namespace
}  // namespace grainmap::testing

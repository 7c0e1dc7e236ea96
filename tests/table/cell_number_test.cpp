// A cell's number as spreadsheets write it, and exactly the value grainmap stores for the same
// number written with a point; the short decimals' shortcut against the exact decimals.
#include "table/cell_number.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "driver/reader/number_conversion.h"
#include "table/short_decimal.h"

namespace grainmap::table {
namespace {

// Each row is read under a mark fixed beforehand, never one worked out from the cell, so "45.7"
// under Comma has to come back as OtherMark rather than as 45.7 or 457.
TEST(CellNumber, SpreadsheetNumbersOnlyNeverAGuess) {
  struct Case {
    std::string_view cell;
    DecimalMark mark;
    CellProblem problem;
    std::string_view text;  // with a point, when a number
  };
  // In an accepted cell only the mark changes: "45," becomes "45." and "4,57E+01" keeps its
  // exponent as typed. OtherMark is for a cell that would be a number under the other mark;
  // "1.234,5" holds both marks and is NotANumber. Every refused row expects an empty text.
  const Case cases[] = {
      {"45,7", DecimalMark::Comma, CellProblem::None, "45.7"},
      {"45", DecimalMark::Comma, CellProblem::None, "45"},
      {",5", DecimalMark::Comma, CellProblem::None, ".5"},
      {"45,", DecimalMark::Comma, CellProblem::None, "45."},
      {"-0,25", DecimalMark::Comma, CellProblem::None, "-0.25"},
      {"4,57E+01", DecimalMark::Comma, CellProblem::None, "4.57E+01"},
      {"45.7", DecimalMark::Point, CellProblem::None, "45.7"},
      {"+1e-3", DecimalMark::Point, CellProblem::None, "+1e-3"},
      {"45.7", DecimalMark::Comma, CellProblem::OtherMark, ""},
      {"45,7", DecimalMark::Point, CellProblem::OtherMark, ""},
      {"", DecimalMark::Comma, CellProblem::Empty, ""},
      {"n.d.", DecimalMark::Comma, CellProblem::NotANumber, ""},
      {"<2", DecimalMark::Comma, CellProblem::NotANumber, ""},
      {"-", DecimalMark::Comma, CellProblem::NotANumber, ""},
      {",", DecimalMark::Comma, CellProblem::NotANumber, ""},
      {"20-30", DecimalMark::Point, CellProblem::NotANumber, ""},  // a range, not 20e-30
      {"1.5+1", DecimalMark::Point, CellProblem::NotANumber, ""},
      {"2D1", DecimalMark::Point, CellProblem::NotANumber, ""},
      {"1.234,5", DecimalMark::Comma, CellProblem::NotANumber, ""},
      {"45,7%", DecimalMark::Comma, CellProblem::NotANumber, ""},
      {"45,7 3", DecimalMark::Comma, CellProblem::NotANumber, ""},
      {"1e", DecimalMark::Point, CellProblem::NotANumber, ""},
      {"NA", DecimalMark::Point, CellProblem::NotANumber, ""},
      {"T", DecimalMark::Point, CellProblem::NotANumber, ""},
      {"2*35", DecimalMark::Point, CellProblem::NotANumber, ""},
  };
  for (const Case& c : cases) {
    // A new reader for each row keeps a result from depending on the rows before it.
    CellNumbers numbers(c.mark);
    const NumberText read = numbers.read(c.cell);
    EXPECT_EQ(read.problem, c.problem) << c.cell;
    EXPECT_EQ(read.text, c.text) << c.cell;
  }
}

// The bytes C2 A0 are a no-break space in UTF-8, put here between a digit and a plain space, so
// trimming has to take both kinds in one run. A cell gives no mark in two cases: a number without
// one ("45") and text that is no number under either mark.
TEST(CellNumber, BlanksAroundACellAndItsDecimalMark) {
  EXPECT_EQ(trimmed_cell(" \t45,7\xC2\xA0 "), "45,7");
  EXPECT_EQ(trimmed_cell("   "), "");
  EXPECT_EQ(mark_of_cell("45,7"), DecimalMark::Comma);
  EXPECT_EQ(mark_of_cell("45.7"), DecimalMark::Point);
  EXPECT_EQ(mark_of_cell("45"), std::nullopt);
  EXPECT_EQ(mark_of_cell("n.d."), std::nullopt);
  EXPECT_EQ(mark_of_cell("1.234,5"), std::nullopt);
}

// Comparing bits tells -0.0 from 0.0, which == on floats treats as equal.
std::uint32_t bits(float value) { return std::bit_cast<std::uint32_t>(value); }

TEST(CellNumber, StoredValuesAreTheReadersForThePointText) {
  // 16777217 is 2^24 + 1, halfway between two neighbouring floats. 1e-46 is under half the
  // smallest float above zero, yet it and 1e-99999 must be stored without a problem.
  for (const std::string_view text : {"45.7", "0.35", "-0.0", "3.4028235e38", "1e-46", "1e-99999",
                                      "16777217", "0.1000000000000000055511151231257827"}) {
    const Conversion reader = convert_number(text);
    const StoredValue stored = stored_value(text);
    EXPECT_EQ(stored.problem, CellProblem::None) << text;
    EXPECT_EQ(bits(stored.value), bits(reader.value)) << text;
    const std::optional<ExactDecimal> exact = exact_value(text);
    ASSERT_TRUE(exact.has_value()) << text;
    EXPECT_EQ(bits(stored_float(*exact).value), bits(reader.value)) << text;
  }
  // The largest float is about 3.4028235e38, so 3.5e38 is refused while the loop's 3.4028235e38 is
  // accepted.
  EXPECT_EQ(stored_value("3.5e38").problem, CellProblem::OutOfRange);
  EXPECT_EQ(stored_value("1e99999").problem, CellProblem::OutOfRange);
  EXPECT_FALSE(exact_value("1e99999").has_value());
}

// The shortcut gives what the exact decimals give, for sums and for every unit's scale, over
// short texts of every length and at the edge of what it takes (2^24, 10 places).
TEST(CellNumber, ShortDecimalsGiveTheExactDecimalsFloat) {
  // A fixed seed, with % instead of a library distribution, gives the same texts on every
  // platform.
  std::mt19937_64 random(26);
  const auto text_of = [&random]() {
    const int digits = static_cast<int>(random() % kShortDigits) + 1;
    const int places = static_cast<int>(random() % static_cast<unsigned>(digits + 1));
    std::string text = random() % 4 == 0 ? "-" : "";
    for (int i = 0; i < digits; ++i) {
      // With 3 digits and 2 places the point goes before index 1, as in "4.57"; with 3 places it
      // goes before index 0, as in "0.457"; with 0 places the index is never reached and no point
      // is written.
      if (i == digits - places) text += i == 0 ? "0." : ".";
      text += static_cast<char>('0' + random() % 10);
    }
    return text;
  };
  std::size_t shortcut_taken = 0;
  for (int i = 0; i < 200'000; ++i) {
    const std::string a = text_of();
    const std::string b = text_of();
    const int power = std::array{-1, 0, 2}[static_cast<std::size_t>(i % 3)];
    // The exact path adds and scales before its single rounding to float in stored_float.
    const ExactDecimal exact = times_power_of_ten(sum(*exact_decimal(a), *exact_decimal(b)), power);
    const std::optional<ShortDecimal> short_a = short_decimal(a);
    const std::optional<ShortDecimal> short_b = short_decimal(b);
    if (!short_a || !short_b) continue;  // "0.123456789" has ten digits
    const std::optional<ShortDecimal> total = short_sum(*short_a, *short_b);
    if (!total) continue;  // the digits aligned reach 10^18
    const std::optional<ShortDecimal> scaled = short_scaled(*total, power);
    if (!scaled) continue;
    const std::optional<float> quick = short_stored(*scaled);
    if (!quick) continue;
    ++shortcut_taken;
    ASSERT_EQ(bits(*quick), bits(stored_float(exact).value))
        << a << " + " << b << " x 10^" << power;
  }
  // Rounds the shortcut declines are skipped, so without this count the loop could pass having
  // compared nothing.
  EXPECT_GT(shortcut_taken, 50'000u);
  // At the edges: 2^24 - 1 is taken, 2^24 not; ten places are, eleven not.
  EXPECT_TRUE(short_stored({16'777'215, 3}).has_value());
  EXPECT_FALSE(short_stored({16'777'216, 3}).has_value());
  // A float holds 10^10 exactly, since 5^10 = 9,765,625 is below 2^24, but not 10^11, since 5^11 =
  // 48,828,125 is above it.
  EXPECT_TRUE(short_stored({1, 10}).has_value());
  EXPECT_FALSE(short_stored({1, 11}).has_value());
  EXPECT_FALSE(short_decimal("1e5").has_value());
  EXPECT_FALSE(short_decimal("1234567890").has_value());
  // The expected bits are those of positive zero: the shortcut drops the sign of "-0.0".
  EXPECT_EQ(bits(*short_stored(*short_decimal("-0.0"))), bits(0.0f));
}

}  // namespace
}  // namespace grainmap::table

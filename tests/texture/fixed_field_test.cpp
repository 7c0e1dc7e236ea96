#include "texture/fixed_field.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace grainmap {
namespace {

struct FieldCase {
  float value;
  const char* text;
};

class FixedFieldCases : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FixedFieldCases, ShowsTheValueInFiveCharacters) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(fixed_field(c.value).view(), c.text) << std::bit_cast<std::uint32_t>(c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FixedFieldCases,
    ::testing::Values(
        FieldCase{40, " 40.0"}, FieldCase{0.5f, "  0.5"}, FieldCase{-0.5f, " -0.5"},
        FieldCase{9.96f, " 10.0"}, FieldCase{99.96f, "100.0"}, FieldCase{-99.9f, "-99.9"},
        FieldCase{0, "  0.0"}, FieldCase{100, "100.0"}, FieldCase{999.9f, "999.9"},
        // Exact halves round away from zero, unlike printf's ties to even.
        FieldCase{12.25f, " 12.3"}, FieldCase{-0.25f, " -0.3"}, FieldCase{0.25f, "  0.3"},
        FieldCase{0.75f, "  0.8"}, FieldCase{-12.25f, "-12.3"}, FieldCase{0.05f, "  0.1"},
        // Stored values just below a half round down.
        FieldCase{0.35f, "  0.3"}, FieldCase{1.15f, "  1.1"},
        // A rounded zero never shows a minus sign.
        FieldCase{-0.0f, "  0.0"}, FieldCase{-0.04f, "  0.0"}, FieldCase{-0.049999997f, "  0.0"},
        FieldCase{-0.05f, " -0.1"}, FieldCase{1e-30f, "  0.0"},
        // Texts longer than five characters.
        FieldCase{999.95f, "*****"}, FieldCase{1000, "*****"}, FieldCase{-99.95f, "-99.9"},
        FieldCase{-99.96f, "*****"}, FieldCase{-100, "*****"}, FieldCase{1e30f, "*****"},
        FieldCase{std::numeric_limits<float>::max(), "*****"},
        FieldCase{-std::numeric_limits<float>::max(), "*****"},
        // Subnormals, whatever their rounded value would be.
        FieldCase{1e-40f, "*****"}, FieldCase{-1e-40f, "*****"},
        FieldCase{std::numeric_limits<float>::denorm_min(), "*****"},
        FieldCase{std::numeric_limits<float>::min(), "  0.0"},
        FieldCase{std::numeric_limits<float>::infinity(), "*****"},
        FieldCase{std::numeric_limits<float>::quiet_NaN(), "*****"}));

// An exact model of the field in integers: value = significand * 2^exponent, no floating point.
std::string model_field(float value) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool sign = (bits >> 31) != 0;
  const std::uint32_t biased = (bits >> 23) & 0xFFu;
  const std::uint32_t fraction = bits & 0x7FFFFFu;
  if (biased == 0xFFu || (biased == 0 && fraction != 0)) return "*****";
  const std::uint64_t significand = biased == 0 ? 0 : (fraction | 0x800000u);
  const int exponent = static_cast<int>(biased) - 150;
  // tenths = round(significand * 10 * 2^exponent), halves away from zero.
  std::uint64_t tenths = 0;
  const std::uint64_t scaled = significand * 10;
  if (exponent >= 0) {
    if (exponent > 20) return "*****";  // far beyond 999.9
    tenths = scaled << exponent;
  } else if (exponent > -64) {
    const int shift = -exponent;
    tenths = scaled >> shift;
    const std::uint64_t remainder = scaled & ((std::uint64_t{1} << shift) - 1);
    if (remainder >= (std::uint64_t{1} << (shift - 1))) ++tenths;
  }
  std::string text = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  if (sign && tenths != 0) text = "-" + text;
  if (text.size() > 5) return "*****";
  return std::string(5 - text.size(), ' ') + text;
}

void expect_matches_model(std::uint32_t bits) {
  const float value = std::bit_cast<float>(bits);
  ASSERT_EQ(fixed_field(value).view(), model_field(value)) << std::hex << bits;
}

// Every float whose field is not trivially "*****" or "0.0", in steps that hit every exponent
// and many halves; the whole float range runs with GRAINMAP_EXHAUSTIVE.
TEST(FixedFieldModel, AgreesWithTheExactIntegerModel) {
#ifdef GRAINMAP_EXHAUSTIVE
  constexpr std::uint64_t kStep = 1;
#else
  constexpr std::uint64_t kStep = 997;
#endif
  for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += kStep) {
    expect_matches_model(static_cast<std::uint32_t>(bits));
  }
}

// Each value that lies exactly on a half of a tenth, in the range the field can show.
TEST(FixedFieldModel, RoundsEveryExactHalfAwayFromZero) {
  for (int twentieths = 1; twentieths < 20000; twentieths += 2) {
    const float value = static_cast<float>(twentieths) / 20.0f;
    if (static_cast<double>(value) * 20.0 != twentieths) continue;  // not a float
    expect_matches_model(std::bit_cast<std::uint32_t>(value));
    expect_matches_model(std::bit_cast<std::uint32_t>(-value));
  }
}

}  // namespace
}  // namespace grainmap

// convert_number: the exact rounding of number texts to single precision.
//
// The oracle for the sweeps is the C library's strtof, which rounds its whole input correctly;
// it is given texts of at most 27 significant digits, where that is the rule here too.
#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "driver/reader/number_conversion.h"
#include "driver/reader/number_text.h"

namespace grainmap::testing {
namespace {

constexpr std::uint32_t kOverflow = 0xFFFF'FFFF;  // not a float the conversion can give

std::uint32_t converted_bits(const std::string& text) {
  const Conversion conversion = convert_number(text);
  return conversion.ok ? std::bit_cast<std::uint32_t>(conversion.value) : kOverflow;
}

std::uint32_t strtof_bits(const std::string& text) {
  errno = 0;
  const float value = std::strtof(text.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(value)) return kOverflow;
  return std::bit_cast<std::uint32_t>(value);
}

// "d.ddd...e±x" cut to its first 27 significant digits, without rounding.
std::string first_27_digits(const std::string& scientific) {
  const std::size_t exponent = scientific.find('e');
  const std::size_t kept = 1 + 1 + 26;  // leading digit, point, 26 more
  return scientific.substr(0, std::min(kept, exponent)) + scientific.substr(exponent);
}

struct Case {
  const char* text;
  std::uint32_t bits;
};

template <std::size_t N>
void expect_bits(const Case (&cases)[N]) {
  for (const Case& c : cases) EXPECT_EQ(converted_bits(c.text), c.bits) << c.text;
}

TEST(ConvertNumber, FormsAndSigns) {
  const Case cases[] = {
      {"40", 0x4220'0000},          {"0.1", 0x3DCC'CCCD},     {"-2.5", 0xC020'0000},
      {"5e", 0x40A0'0000},          {"1.5+1", 0x4170'0000},   {"2-1", 0x3E4C'CCCD},
      {"+.5", 0x3F00'0000},         {"-.5D-0", 0xBF00'0000},  {"1e+", 0x3F80'0000},
      {"1.e1", 0x4120'0000},        {"4.5q1", 0x4234'0000},   {"1e0010", 0x5015'02F9},
      {"1e00000000038", 0x7E96'7699},
      // No nonzero digit: +0.0 whatever the sign and the exponent.
      {"-0.0", 0x0000'0000},        {"+", 0},                 {".", 0},
      {"-", 0},                     {"+-5", 0},               {"-0e99999", 0},
      // Characters after the exponent.
      {"1e5.0", kOverflow},         {"1-2.5", kOverflow},     {"1e5-3", kOverflow},
      {"1e+-5", kOverflow},         {"1+e5", kOverflow},      {"0e5.", kOverflow},
      // Exponents of more than four significant digits.
      {"1e9999", kOverflow},        {"1e10000", kOverflow},   {"1e-10000", 0x0000'0000},
      {"-1e-10000", 0x8000'0000},   {"-1e-50", 0x8000'0000},  {"1e-50", 0x0000'0000},
  };
  expect_bits(cases);
}

// Only four significant exponent digits are taken, even where the mantissa's point would bring
// the value back into range.
TEST(ConvertNumber, ExponentDigitsAgainstACompensatingMantissa) {
  const std::string point_and_9998_zeros = "0." + std::string(9998, '0');
  const std::string one_and_9999_zeros = "1" + std::string(9999, '0');
  const std::vector<std::pair<std::string, std::uint32_t>> cases = {
      {point_and_9998_zeros + "1e9999", 0x3F80'0000},
      {point_and_9998_zeros + "15e+09999", 0x3FC0'0000},
      {"-" + point_and_9998_zeros + "15e9999", 0xBFC0'0000},
      {one_and_9999_zeros + "e-9999", 0x3F80'0000},
      {point_and_9998_zeros + "01e10000", kOverflow},
      {point_and_9998_zeros + "01e+010000", kOverflow},
      {one_and_9999_zeros + "0e-10000", 0x0000'0000},
      {"-" + one_and_9999_zeros + "0e-10000", 0x8000'0000},
  };
  for (const auto& [text, bits] : cases) {
    EXPECT_EQ(converted_bits(text), bits) << text.substr(0, 3) << "... (" << text.size()
                                          << " characters) ..." << text.substr(text.size() - 8);
  }
}

TEST(ConvertNumber, EdgesOfTheRange) {
  const Case cases[] = {
      // The largest finite float, and the midpoint 2^128 - 2^103 above it
      // (340282356779733661637539395458142568448): a tie there would overflow, but its 27
      // digits fall short of it.
      {"3.4028235e38", 0x7F7F'FFFF},
      {"-3.4028235e38", 0xFF7F'FFFF},
      {"340282346638528859811704183484516925440", 0x7F7F'FFFF},
      {"340282356779733661637539395458142568448", 0x7F7F'FFFF},
      {"3.40282356779733661637539395e38", 0x7F7F'FFFF},
      {"3.40282356779733661637539396e38", kOverflow},
      {"3.4028236e38", kOverflow},
      {"-1e39", kOverflow},
      {"1234567890123456789012345678901234567890", kOverflow},
      // The smallest subnormal, 2^-149, and half of it (7.00649232162408535461864791644...e-46).
      {"1.4e-45", 0x0000'0001},
      {"1e-45", 0x0000'0001},
      {"7.00649232162408535461864792e-46", 0x0000'0001},
      {"7.00649232162408535461864791e-46", 0x0000'0000},
      {"-7.00649232162408535461864791e-46", 0x8000'0000},
      {"7e-46", 0x0000'0000},
      {"-2.8e-45", 0x8000'0002},
      // Between the largest subnormal and the smallest normal; the midpoint is
      // 1.17549428075736429172788299103...e-38.
      {"1.17549421e-38", 0x007F'FFFF},
      {"1.17549428075736429172788299e-38", 0x007F'FFFF},
      {"1.17549428075736429172788300e-38", 0x0080'0000},
      {"1.17549435e-38", 0x0080'0000},
  };
  expect_bits(cases);
}

TEST(ConvertNumber, TiesAndTheTwentySeventhDigit) {
  const Case cases[] = {
      // 2^24 + 1 and 2^24 + 3 are ties: to the even neighbour.
      {"16777217", 0x4B80'0000},
      {"16777219", 0x4B80'0002},
      // A hair above the tie, within 27 digits: up. Beyond the 27th digit: still a tie.
      {"16777217.0000000000000000001", 0x4B80'0001},
      {"16777217.00000000000000000001", 0x4B80'0000},
      {"16777217.00000000000000000009999", 0x4B80'0000},
      // 1 + 2^-24 and 1 + 3 x 2^-24, written exactly in 25 digits.
      {"1.000000059604644775390625", 0x3F80'0000},
      {"1.000000178813934326171875", 0x3F80'0002},
      {"1.00000005960464477539062501", 0x3F80'0001},
      {"1.000000059604644775390625001", 0x3F80'0000},
      {"1.00000005960464477539062499", 0x3F80'0000},
      // Dropped digits still place the point.
      {"123456789012345678901234567890e-10", 0x5F2B'54AA},
      {"0.000000000000000000000000000000123456789012345678901234567890e30", 0x3DFC'D6EA},
  };
  expect_bits(cases);
}

// Texts of random digits, point places and exponents, against strtof on their first 27 digits.
TEST(ConvertNumber, AgreesWithCorrectRoundingOnRandomTexts) {
  std::mt19937_64 random(20261222);
  for (int i = 0; i < 200'000; ++i) {
    const int digit_count = 1 + static_cast<int>(random() % 40);
    std::string digits(static_cast<std::size_t>(digit_count), '0');
    for (char& digit : digits) digit = static_cast<char>('0' + random() % 10);
    digits[0] = static_cast<char>('1' + random() % 9);
    const int point = static_cast<int>(random() % static_cast<unsigned>(digit_count + 1));
    const int exponent = static_cast<int>(random() % 120) - 75;
    const bool negative = random() % 2 == 0;

    std::string text = negative ? "-" : "";
    text += digits.substr(0, static_cast<std::size_t>(point)) + "." +
            digits.substr(static_cast<std::size_t>(point)) + "e" + std::to_string(exponent);
    // The same value with one leading digit and 27 digits at most.
    std::string oracle = std::string(negative ? "-" : "") + digits[0] + "." +
                         digits.substr(1, 26) + "e" + std::to_string(exponent + point - 1);
    ASSERT_EQ(converted_bits(text), strtof_bits(oracle)) << text;
  }
}

// The values that matter most, percentages to three decimals; and eight-digit mantissas on both
// sides of 2^24, where the quick exact product gives way to the long division.
TEST(ConvertNumber, AgreesWithCorrectRoundingOnPercentages) {
  char text[32];
  for (int i = 0; i <= 1'000'000; ++i) {
    std::snprintf(text, sizeof text, "%d.%03d", i / 1000, i % 1000);
    ASSERT_EQ(converted_bits(text), strtof_bits(text)) << text;
    std::snprintf(text, sizeof text, "%de-7", i + 16'000'000);
    ASSERT_EQ(converted_bits(text), strtof_bits(text)) << text;
  }
}

// Every float midpoint (or every n-th, outside the exhaustive build), written to 27 digits and
// to 40 digits, and every float in its shortest round-trip form.
// Short plain decimals take a shortcut of one division; an exponent of zero sends the same
// value down the general path, which must give the same bits.
TEST(ConvertNumber, PlainDecimalsMatchTheGeneralPath) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> digits_of(1, 7);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < 200000; ++i) {
    const int count = digits_of(random);
    std::string text = i % 3 == 0 ? "-" : (i % 3 == 1 ? "+" : "");
    const int point = std::uniform_int_distribution<int>(0, count)(random);
    for (int d = 0; d < count; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + digit(random));
    }
    if (point == count && i % 2 == 0) text += '.';
    ASSERT_EQ(converted_bits(text), converted_bits(text + "e0")) << text;
  }
}

TEST(ConvertNumber, MidpointsBetweenNeighbours) {
#ifdef GRAINMAP_EXHAUSTIVE
  constexpr std::uint32_t kStride = 1;
#else
  constexpr std::uint32_t kStride = 65'537;
#endif
  char text[80];
  for (std::uint64_t bits = 0; bits < 0x7F7F'FFFF; bits += kStride) {
    const float low = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    const float high = std::bit_cast<float>(static_cast<std::uint32_t>(bits + 1));
    // Exact: a float midpoint needs 25 bits.
    const double midpoint = (static_cast<double>(low) + static_cast<double>(high)) / 2;
    std::snprintf(text, sizeof text, "%.26e", midpoint);
    ASSERT_EQ(converted_bits(text), strtof_bits(text)) << text;
    std::snprintf(text, sizeof text, "%.39e", midpoint);
    ASSERT_EQ(converted_bits(text), strtof_bits(first_27_digits(text))) << text;
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(high));
    ASSERT_EQ(converted_bits(text), bits + 1) << text;
  }
}

TEST(NumberText, LexicalCheck) {
  for (const char* text : {"40", "+-4.5e-+", "", ".", "1d", "-q", "4.", "+++"}) {
    EXPECT_TRUE(passes_lexical_check(text)) << text;
  }
  for (const char* text : {"e5", "Q", "1..5", "1e2e3", "1e2d", "2O", "0x10", "4,5", "1 2",
                           "inf", "4*"}) {
    EXPECT_FALSE(passes_lexical_check(text)) << text;
  }
}

TEST(NumberText, RepeatCount) {
  EXPECT_EQ(repeat_count("2"), 2);
  EXPECT_EQ(repeat_count("+"), 0);
  EXPECT_EQ(repeat_count("-"), 0);
  EXPECT_EQ(repeat_count("-7"), -7);
  EXPECT_EQ(repeat_count("0000000000000000000003"), 3);
  EXPECT_EQ(repeat_count("2147483647"), 2147483647);
  EXPECT_EQ(repeat_count("-2147483648"), -2147483647 - 1);
  for (const char* text : {"2147483648", "-2147483649", "99999999999999999999", "1.5", "1e2",
                           "+-2", "2-", "--"}) {
    EXPECT_EQ(repeat_count(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace grainmap::testing

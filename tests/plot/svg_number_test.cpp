// The plot's numbers: printf's "%.2f" in the C locale without trailing zeros, digit for digit,
// written by the plot's own code, so that a process's locale changes nothing in the picture.
#include "plot/svg_number.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "plot/sample_tally.h"
#include "plot/svg_plot.h"

namespace grainmap::plot {
namespace {

std::string written(double value) {
  std::string out;
  append_svg_number(out, value);
  return out;
}

// The oracle: the C library's "%.2f" in the C locale, trailing zeros and a lone point removed.
std::string printf_digits(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", value);
  std::string digits = text;
  while (digits.ends_with('0')) digits.pop_back();
  if (digits.ends_with('.')) digits.pop_back();
  if (digits == "-0") digits = "0";
  return digits;
}

// Values the plot draws (positions, sizes, angles), exact ties of hundredths among them, and the
// doubles on either side of every hundredth boundary up to 1000.
std::vector<double> values_to_compare() {
  std::vector<double> values = {
      0.0,   -0.0,    0.004, -0.004, 0.005,
      0.995, 99.995,  1e17,  -1e17,  std::numeric_limits<double>::denorm_min(),
      0.125, 2.5e-300};
  std::mt19937_64 random(20240104);
  std::uniform_real_distribution<double> position(-100.0, 1000.0);
  for (int i = 0; i < 200000; ++i) values.push_back(position(random));
  for (int eighths = -8000; eighths <= 8000; ++eighths) values.push_back(eighths / 8.0);
  for (int hundredths = 0; hundredths <= 200000; hundredths += 7) {
    const double boundary = (hundredths + 0.5) / 100.0;
    values.push_back(std::nextafter(boundary, 0.0));
    values.push_back(boundary);
    values.push_back(std::nextafter(boundary, 2000.0));
    values.push_back(-boundary);
  }
  return values;
}

TEST(SvgNumber, IsPrintfsTwoDecimalsWithoutTrailingZeros) {
  ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
  int mismatches = 0;
  for (const double value : values_to_compare()) {
    const std::string expected = printf_digits(value);
    if (written(value) != expected && ++mismatches <= 10) {
      ADD_FAILURE() << std::hexfloat << value << ": " << written(value) << ", printf " << expected;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(SvgNumber, WritesWhatNoCoordinateReachesAsZero) {
  for (const double value :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN(), 1e18, -1e300}) {
    EXPECT_EQ(written(value), "0") << value;
  }
  EXPECT_EQ(written(12.5), "12.5");
  EXPECT_EQ(written(-0.25), "-0.25");
  EXPECT_EQ(written(-0.001), "0");
  EXPECT_EQ(written(0.999), "1");
}

// The first locale of these that the system has whose decimal point is a comma (the test's
// setup makes de_DE.UTF-8 where the system's locale sources allow, see tests/CMakeLists.txt).
const char* a_decimal_comma_locale() {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "pt_PT.UTF-8", "pt_PT.utf8", "fr_FR.UTF-8",
                           "fr_FR.utf8", "de_DE", "pt_PT", "fr_FR"}) {
    if (std::setlocale(LC_NUMERIC, name) != nullptr &&
        std::string_view(std::localeconv()->decimal_point) == ",") {
      return name;
    }
  }
  return nullptr;
}

// A host of the plot's code (a Python process, say) may set a locale with a decimal comma;
// printf would then write "76,5" where the picture needs "76.5".
TEST(SvgPlot, IsTheSameUnderADecimalCommaLocale) {
  SampleTally tally;
  for (const auto& [sand, clay] : {std::pair{40.0f, 20.0f},
                                   {45.0f, 27.0f},
                                   {12.34f, 56.78f},
                                   {60.0f, 60.0f},
                                   {33.3f, 33.3f}}) {
    tally.add_sample(sand, clay);
  }
  tally.count_bad_record();
  ASSERT_NE(std::setlocale(LC_NUMERIC, "C"), nullptr);
  const std::string in_c = render_plot(tally, "samples.txt");
  const char* comma = a_decimal_comma_locale();
  if (comma == nullptr) {
    std::setlocale(LC_NUMERIC, "C");
    GTEST_SKIP() << "no locale with a decimal comma on this system (LOCPATH: "
                 << (std::getenv("LOCPATH") != nullptr ? std::getenv("LOCPATH") : "not set") << ")";
  }
  const std::string in_comma = render_plot(tally, "samples.txt");
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_NE(in_c.find("cx=\"131.7\""), std::string::npos) << "the picture has no decimals";
  EXPECT_TRUE(in_comma == in_c) << "under " << comma << " the picture differs";
}

}  // namespace
}  // namespace grainmap::plot

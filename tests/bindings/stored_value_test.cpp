// The float stored for a long double (bindings/stored_value.h): the same whatever modes the x87
// unit is in, which the IEEE guard leaves alone, and infinite at the overflow threshold whose
// text lies beyond it.
#include "bindings/stored_value.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace grainmap::bindings {
namespace {

constexpr long double kOverflowThreshold = 0x1p128L - 0x1p103L;  // FLT_MAX and 2^103

std::uint32_t bits_of(float value) { return std::bit_cast<std::uint32_t>(value); }

// Halfway points between neighbouring floats where the two answers differ in a report (the
// fixed field's 12.35, the classes' edge at clay 12), and the long doubles a hair beside them.
std::vector<long double> values_around_halfway_points() {
  std::vector<long double> values;
  for (const float below : {12.35f, 12.0f, 40.0f, 0.1f, 99.9f, FLT_MIN, FLT_MAX / 2}) {
    const float above = std::nextafter(below, std::numeric_limits<float>::infinity());
    const long double halfway =
        (static_cast<long double>(below) + static_cast<long double>(above)) / 2;
    values.push_back(halfway);
    values.push_back(std::nextafterl(halfway, 0.0L));
    values.push_back(std::nextafterl(halfway, std::numeric_limits<long double>::infinity()));
  }
  values.push_back(kOverflowThreshold);
  values.push_back(std::nextafterl(kOverflowThreshold, 0.0L));
  return values;
}

TEST(StoredValue, GivesAnInfinityAtTheOverflowThresholdOfALongDouble) {
  // The long double's shortest text, 3.4028235677973366164e+38, lies beyond the threshold; the
  // double's, 3.4028235677973366e+38, below it.
  EXPECT_EQ(stored_value(kOverflowThreshold), std::numeric_limits<float>::infinity());
  EXPECT_EQ(stored_value(-kOverflowThreshold), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(stored_value(static_cast<double>(kOverflowThreshold)), FLT_MAX);
  EXPECT_EQ(stored_value(std::nextafterl(kOverflowThreshold, 0.0L)), FLT_MAX);
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && LDBL_MANT_DIG == 64

// The x87 control word for the length of a scope: its precision and rounding fields set, the
// caller's word given back.
class X87Modes {
 public:
  X87Modes(std::uint16_t precision, std::uint16_t rounding) {
    asm volatile("fnstcw %0" : "=m"(callers_));
    const auto word =
        static_cast<std::uint16_t>((callers_ & ~unsigned{kFields}) | precision | rounding);
    asm volatile("fldcw %0" : : "m"(word));
  }
  ~X87Modes() { asm volatile("fldcw %0" : : "m"(callers_)); }
  X87Modes(const X87Modes&) = delete;
  X87Modes& operator=(const X87Modes&) = delete;

  static constexpr std::uint16_t kFields = 0x0F00;
  static constexpr std::uint16_t kSingle = 0x0000, kDouble = 0x0200;
  static constexpr std::uint16_t kNearest = 0x0000, kDown = 0x0400, kUp = 0x0800,
                                 kTowardZero = 0x0C00;

 private:
  std::uint16_t callers_ = 0;
};

// A caller may have set the x87 unit to single or double precision (as Windows sets double),
// or to another rounding: a long double is only converted and compared, so nothing changes.
TEST(StoredValue, IsTheSameWhateverTheX87Modes) {
  const std::vector<long double> values = values_around_halfway_points();
  std::vector<std::uint32_t> expected;
  for (const long double value : values) expected.push_back(bits_of(stored_value(value)));
  for (const std::uint16_t precision : {X87Modes::kSingle, X87Modes::kDouble}) {
    for (const std::uint16_t rounding :
         {X87Modes::kNearest, X87Modes::kDown, X87Modes::kUp, X87Modes::kTowardZero}) {
      std::vector<std::uint32_t> stored;
      {
        const X87Modes modes(precision, rounding);
        for (const long double value : values) stored.push_back(bits_of(stored_value(value)));
      }
      EXPECT_EQ(stored, expected) << std::hex << "x87 precision " << precision << ", rounding "
                                  << rounding;
    }
  }
}

#endif

}  // namespace
}  // namespace grainmap::bindings

#include "plot/svg_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "common/unfused.h"

namespace grainmap::plot {
namespace {

constexpr double kLargest = 1e18;  // below 2^63: the whole part fits in 64 bits
constexpr int kMantissaBits = 53;

// `fraction` (0 <= fraction < 1) times 100, rounded to a whole number: to nearest, a tie to
// even, on the exact value. The fraction is bits / 2^shift with 53 bits and shift >= 53, so the
// product 100 * bits (below 2^60) and its parts are exact in 64 bits.
std::uint64_t rounded_hundredths(double fraction) {
  if (fraction == 0.0) return 0;
  int exponent = 0;
  const double mantissa = std::frexp(fraction, &exponent);  // in [0.5, 1); exponent <= 0
  const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, kMantissaBits));
  const int shift = kMantissaBits - exponent;
  // Beyond 60 the product is below 2^60, less than half of 2^shift: under half a hundredth.
  if (shift > 60) return 0;
  const std::uint64_t scaled = 100 * bits;
  std::uint64_t hundredths = scaled >> shift;
  const std::uint64_t rest = scaled & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  if (rest > half || (rest == half && hundredths % 2 != 0)) ++hundredths;
  return hundredths;
}

}  // namespace

void append_svg_number(std::string& out, double value) {
  value = unfused(value);
  if (!(std::fabs(value) < kLargest)) {
    out += '0';
    return;
  }
  const double magnitude = std::fabs(value);
  const double whole = std::floor(magnitude);
  auto units = static_cast<std::uint64_t>(whole);
  std::uint64_t hundredths = rounded_hundredths(magnitude - whole);  // an exact difference
  if (hundredths == 100) {
    ++units;
    hundredths = 0;
  }
  if (std::signbit(value) && (units != 0 || hundredths != 0)) out += '-';
  char digits[20];
  const std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, units);
  out.append(digits, written.ptr);
  if (hundredths == 0) return;
  out += '.';
  out += static_cast<char>('0' + hundredths / 10);
  if (hundredths % 10 != 0) out += static_cast<char>('0' + hundredths % 10);
}

}  // namespace grainmap::plot

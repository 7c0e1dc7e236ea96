#include "driver/reader/decimal_to_float.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "common/bit_cast.h"
#include "common/ieee_arithmetic.h"

namespace grainmap {
namespace {

constexpr int kSignificandBits = 24;  // with the hidden bit
constexpr int kMinScale = -149;       // the last bit of a subnormal is 2^-149
constexpr int kExponentBias = 150;    // biased exponent of q x 2^k is k + 150
constexpr std::uint32_t kMaxBiasedExponent = 254;
constexpr std::uint32_t kHiddenBit = 1u << (kSignificandBits - 1);
constexpr std::uint32_t kSignBit = 0x8000'0000u;

// Decimal magnitudes outside [kUnderflowMagnitude, kOverflowMagnitude) need no arithmetic:
// 10^39 is beyond 3.4028235e38, and everything below 10^-46 is under half of 2^-149 (7.0e-46).
constexpr std::int64_t kOverflowMagnitude = 39;
constexpr std::int64_t kUnderflowMagnitude = -46;

// Unsigned integer of fixed capacity. The largest operand is 10^72 shifted left by 24 bits,
// under 2^264, so 12 limbs of 32 bits always suffice.
class BigInt {
 public:
  static constexpr std::size_t kLimbs = 12;

  explicit BigInt(std::uint32_t value) {
    limbs_[0] = value;
    size_ = value == 0 ? 0 : 1;
  }

  void multiply_add(std::uint32_t factor, std::uint32_t addend) {
    std::uint64_t carry = addend;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint64_t product = std::uint64_t{limbs_[i]} * factor + carry;
      limbs_[i] = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_[size_++] = static_cast<std::uint32_t>(carry);
  }

  void multiply_power_of_ten(std::int64_t power) {
    constexpr std::uint32_t kTenToNine = 1'000'000'000u;
    for (; power >= 9; power -= 9) multiply_add(kTenToNine, 0);
    std::uint32_t rest = 1;
    for (; power > 0; --power) rest *= 10;
    multiply_add(rest, 0);
  }

  void shift_left(int bits) {
    if (size_ == 0 || bits == 0) return;
    const auto limb_shift = static_cast<std::size_t>(bits / 32);
    const int bit_shift = bits % 32;
    const std::size_t top = size_ + limb_shift;
    limbs_[top] = 0;
    for (std::size_t i = size_; i-- > 0;) {
      const std::uint64_t wide = std::uint64_t{limbs_[i]} << bit_shift;
      limbs_[i + limb_shift + 1] |= static_cast<std::uint32_t>(wide >> 32);
      limbs_[i + limb_shift] = static_cast<std::uint32_t>(wide);
    }
    std::fill_n(limbs_.begin(), limb_shift, 0u);
    size_ = top + 1;
    trim();
  }

  void shift_right_one() {
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint32_t high = i + 1 < size_ ? limbs_[i + 1] << 31 : 0u;
      limbs_[i] = (limbs_[i] >> 1) | high;
    }
    trim();
  }

  // Requires *this >= other.
  void subtract(const BigInt& other) {
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < size_; ++i) {
      const std::int64_t difference =
          std::int64_t{limbs_[i]} - (i < other.size_ ? other.limbs_[i] : 0u) - borrow;
      borrow = difference < 0 ? 1 : 0;
      limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    trim();
  }

  int bit_length() const {
    if (size_ == 0) return 0;
    return 32 * static_cast<int>(size_ - 1) + static_cast<int>(std::bit_width(limbs_[size_ - 1]));
  }

  friend int compare(const BigInt& a, const BigInt& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (std::size_t i = a.size_; i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }

 private:
  void trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint32_t, kLimbs + 1> limbs_{};
  std::size_t size_ = 0;
};

BigInt digits_value(std::span<const std::uint8_t> digits) {
  BigInt value(0);
  for (const std::uint8_t digit : digits) value.multiply_add(10, digit);
  return value;
}

// floor(numerator / (denominator x 2^scale)), known to be below 2^25, and where the remainder
// stands against half the divisor (-1 below, 0 exactly half, 1 above).
struct ScaledQuotient {
  std::uint32_t quotient;
  int remainder_against_half;
};

ScaledQuotient scaled_quotient(BigInt numerator, BigInt denominator, int scale) {
  if (scale < 0) numerator.shift_left(-scale);
  if (scale > 0) denominator.shift_left(scale);
  BigInt shifted = denominator;
  shifted.shift_left(kSignificandBits);
  std::uint32_t quotient = 0;
  for (int bit = kSignificandBits; bit >= 0; --bit) {
    if (compare(numerator, shifted) >= 0) {
      numerator.subtract(shifted);
      quotient |= 1u << bit;
    }
    shifted.shift_right_one();
  }
  numerator.shift_left(1);
  return {quotient, compare(numerator, denominator)};
}

RoundedFloat signed_result(std::uint32_t magnitude_bits, bool negative) {
  return {bit_cast<float>(magnitude_bits | (negative ? kSignBit : 0u)), false};
}

// Few digits and a small power of ten: both factors are exact floats, so one IEEE multiply or
// divide rounds the exact value once, correctly (float arithmetic done in float, rounded to
// nearest: common/ieee_arithmetic.h).
std::optional<float> exact_float_product(std::span<const std::uint8_t> digits,
                                         std::int64_t power_of_ten) {
  constexpr std::uint32_t kMaxExactInteger = 1u << kSignificandBits;
  constexpr std::array<float, 11> kExactPowersOfTen{1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                                    1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  constexpr std::int64_t kMaxExactPower = 10;
  if (digits.size() > 8 || power_of_ten > kMaxExactPower || power_of_ten < -kMaxExactPower) {
    return std::nullopt;
  }
  std::uint32_t integer = 0;
  for (const std::uint8_t digit : digits) integer = integer * 10 + digit;
  if (integer > kMaxExactInteger) return std::nullopt;
  const float mantissa = static_cast<float>(integer);
  const auto place = static_cast<std::size_t>(power_of_ten >= 0 ? power_of_ten : -power_of_ten);
  if (power_of_ten >= 0) return mantissa * kExactPowersOfTen[place];
  return mantissa / kExactPowersOfTen[place];
}

}  // namespace

RoundedFloat decimal_to_float(std::span<const std::uint8_t> digits, std::int64_t power_of_ten,
                              bool negative) {
  const std::int64_t magnitude = power_of_ten + static_cast<std::int64_t>(digits.size()) - 1;
  if (magnitude >= kOverflowMagnitude) return {0.0f, true};
  if (magnitude < kUnderflowMagnitude) return signed_result(0, negative);
  if (const std::optional<float> quick = exact_float_product(digits, power_of_ten)) {
    return {negative ? -*quick : *quick, false};
  }

  BigInt numerator = digits_value(digits);
  BigInt denominator(1);
  if (power_of_ten >= 0) {
    numerator.multiply_power_of_ten(power_of_ten);
  } else {
    denominator.multiply_power_of_ten(-power_of_ten);
  }
  // With this scale the quotient lies in [2^23, 2^25); one step up brings it under 2^24.
  int scale =
      std::max(numerator.bit_length() - denominator.bit_length() - kSignificandBits, kMinScale);
  ScaledQuotient scaled = scaled_quotient(numerator, denominator, scale);
  if (scaled.quotient >= 2 * kHiddenBit) scaled = scaled_quotient(numerator, denominator, ++scale);

  std::uint32_t significand = scaled.quotient;
  const bool round_up = scaled.remainder_against_half > 0 ||
                        (scaled.remainder_against_half == 0 && (significand & 1u) != 0);
  if (round_up) ++significand;
  if (significand == 2 * kHiddenBit) {
    significand = kHiddenBit;
    ++scale;
  }
  // Below the hidden bit the scale is kMinScale: a subnormal, or zero.
  if (significand < kHiddenBit) return signed_result(significand, negative);
  const auto biased_exponent = static_cast<std::uint32_t>(scale + kExponentBias);
  if (biased_exponent > kMaxBiasedExponent) return {0.0f, true};
  return signed_result((biased_exponent << (kSignificandBits - 1)) | (significand - kHiddenBit),
                       negative);
}

}  // namespace grainmap

/*
 * Works out short decimals in 64-bit integers, as digits and a count of places. A value is read by
 * short_decimal, may pass through short_sum or short_scaled, and becomes a float in short_stored.
 * Each step gives nothing rather than an inexact result.
 */
#include "table/short_decimal.h"

#include <array>
#include <cstddef>

namespace grainmap::table {
namespace {

// 10^0 to 10^18, the greatest power of ten that std::int64_t holds. The index must be from 0 to
// 18.
constexpr std::array<std::int64_t, 19> kPowersOfTen = [] {
  std::array<std::int64_t, 19> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

constexpr std::int64_t kFloatIntegers = std::int64_t{1} << 24;  // every integer below is a float
constexpr int kMostStoredPlaces = 10;
constexpr std::int64_t kMostDigits = 1'000'000'000'000'000'000;  // 10^18

constexpr int kMostPower = 18;

std::int64_t magnitude(std::int64_t digits) { return digits < 0 ? -digits : digits; }

// Times 10^power, power from 0 to 18; nothing when the digits would reach 10^18.
std::optional<std::int64_t> times_ten_to(std::int64_t digits, int power) {
  const std::int64_t factor = kPowersOfTen[static_cast<std::size_t>(power)];
  // The limit is divided, since multiplying first could overflow: for power 2, digits must be
  // below 10^16.
  if (magnitude(digits) >= kMostDigits / factor) return std::nullopt;
  return digits * factor;
}

}  // namespace

std::optional<ShortDecimal> short_decimal(std::string_view text) {
  std::size_t at = 0;
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) ++at;
  ShortDecimal value;
  int count = 0;
  bool point = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    // Leading zeros count as digits too, and a second point ends up here as a character that is no
    // digit.
    if (c < '0' || c > '9' || ++count > kShortDigits) return std::nullopt;
    // "45.7" becomes digits 457 with 1 place.
    value.digits = value.digits * 10 + (c - '0');
    if (point) ++value.places;
  }
  // An empty text, a lone sign or a lone point has no digit.
  if (count == 0) return std::nullopt;
  if (negative) value.digits = -value.digits;
  return value;
}

// Two values below 10^18 add up to less than 2^63.
std::optional<ShortDecimal> short_sum(ShortDecimal a, ShortDecimal b) {
  // Both are brought to the greater number of places: 12.5 + 3.25 is 1250 + 325 = 1575 with 2
  // places.
  const int places = a.places > b.places ? a.places : b.places;
  if (places - a.places > kMostPower || places - b.places > kMostPower) return std::nullopt;
  const std::optional<std::int64_t> x = times_ten_to(a.digits, places - a.places);
  const std::optional<std::int64_t> y = times_ten_to(b.digits, places - b.places);
  if (!x || !y) return std::nullopt;
  return ShortDecimal{*x + *y, places};
}

std::optional<ShortDecimal> short_scaled(ShortDecimal value, int power) {
  // Moving the point is enough here: 0.457 times 10^2 goes from 457 with 3 places to 457 with 1.
  // Otherwise zeros are added: 1.5 times 10^2 is 15 times 10.
  if (power <= value.places) return ShortDecimal{value.digits, value.places - power};
  if (power - value.places > kMostPower) return std::nullopt;
  const std::optional<std::int64_t> digits = times_ten_to(value.digits, power - value.places);
  if (!digits) return std::nullopt;
  return ShortDecimal{*digits, 0};
}

std::optional<float> short_stored(ShortDecimal value) {
  if (magnitude(value.digits) >= kFloatIntegers || value.places > kMostStoredPlaces) {
    return std::nullopt;
  }
  // +0.0 for zero, whatever the sign: digits of 0 have none.
  const auto digits = static_cast<float>(value.digits);
  return digits / static_cast<float>(kPowersOfTen[static_cast<std::size_t>(value.places)]);
}

}  // namespace grainmap::table

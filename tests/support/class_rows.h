// The rows of kTextureClasses by their names, for tests that speak of classes.
#pragma once

#include <cstddef>

namespace grainmap::testing {

inline constexpr std::size_t kArenoso = 0;
inline constexpr std::size_t kArenosoFranco = 1;
inline constexpr std::size_t kFrancoArenoso = 2;
inline constexpr std::size_t kFranco = 3;
inline constexpr std::size_t kLimoso = 4;
inline constexpr std::size_t kFrancoLimoso = 5;
inline constexpr std::size_t kFrancoArgiloLimoso = 6;
inline constexpr std::size_t kFrancoArgiloArenoso = 7;
inline constexpr std::size_t kFrancoArgiloso = 8;
inline constexpr std::size_t kArgiloArenoso = 9;
inline constexpr std::size_t kArgiloLimoso = 10;
inline constexpr std::size_t kArgiloso = 11;

}  // namespace grainmap::testing

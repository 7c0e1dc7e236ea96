// A value's bits as another type of the same size, as std::bit_cast gives them (constexpr too).
// The C++ library of the WebAssembly build has no std::bit_cast; GCC and Clang both have the
// builtin it is made of, so every build takes that.
#pragma once

#include <type_traits>

namespace grainmap {

template <typename To, typename From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) constexpr To bit_cast(const From& from) noexcept {
  return __builtin_bit_cast(To, from);
}

}  // namespace grainmap

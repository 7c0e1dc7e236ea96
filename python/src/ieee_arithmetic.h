// The arithmetic grainmap's results are defined in, for the length of one scope.
//
// The classifier and the reader round to nearest and keep subnormal values (common/rounding.h).
// Inside a Python process another library may have left a different rounding mode, or the
// processor's flush-to-zero and denormals-are-zero modes, which some libraries built for speed
// turn on when they are loaded; either would change the classification of a point near an edge.
// IeeeArithmetic sets round to nearest with subnormals kept in the calling thread, and gives the
// thread back its own environment at the end, so that the caller's arithmetic is left as it was.
#pragma once

#include <cfenv>

#if defined(__x86_64__) || defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace grainmap::python {

class IeeeArithmetic {
 public:
  IeeeArithmetic() {
    std::fegetenv(&saved_);
    std::fesetround(FE_TONEAREST);
#if defined(__x86_64__) || defined(__SSE2__)
    constexpr unsigned kFlushToZero = 0x8000;
    constexpr unsigned kDenormalsAreZero = 0x0040;
    _mm_setcsr(_mm_getcsr() & ~(kFlushToZero | kDenormalsAreZero));
#endif
  }
  ~IeeeArithmetic() { std::fesetenv(&saved_); }
  IeeeArithmetic(const IeeeArithmetic&) = delete;
  IeeeArithmetic& operator=(const IeeeArithmetic&) = delete;

 private:
  std::fenv_t saved_{};
};

}  // namespace grainmap::python

// grainmap computes in IEEE single and double precision, each operation rounded to nearest with
// ties to even, with no excess precision. Both are preconditions of every result it gives.
//
//  1. Excess precision (float or double operations carried out wider, as on the x87 unit) would
//     change a decision of the polygon test and a converted sample value: the build refuses it.
//  2. The rounding mode is the calling thread's: each public entry that computes sets round to
//     nearest when another mode is in force, and leaves it set.
#pragma once

#include <cfenv>
#include <cfloat>

#if defined(__SSE2_MATH__)
#include <xmmintrin.h>
#endif

static_assert(FLT_EVAL_METHOD == 0,
              "float and double operations must be evaluated in their own precision");

namespace grainmap {

// Where float and double arithmetic runs in SSE (x86-64), its rounding mode is the one in the
// MXCSR register, read by one instruction in line: the check costs next to nothing per call.
inline bool rounds_to_nearest() {
#if defined(__SSE2_MATH__)
  return (_mm_getcsr() & _MM_ROUND_MASK) == _MM_ROUND_NEAREST;
#else
  return std::fegetround() == FE_TONEAREST;
#endif
}

inline void use_round_to_nearest() {
  if (!rounds_to_nearest()) std::fesetround(FE_TONEAREST);
}

}  // namespace grainmap

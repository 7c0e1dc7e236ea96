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

static_assert(FLT_EVAL_METHOD == 0,
              "float and double operations must be evaluated in their own precision");

namespace grainmap {

inline void use_round_to_nearest() {
  if (std::fegetround() != FE_TONEAREST) std::fesetround(FE_TONEAREST);
}

}  // namespace grainmap

// grainmap computes in IEEE single and double precision, each operation rounded to nearest with
// ties to even, subnormal values kept, with no excess precision. These are preconditions of every
// result it gives, and IeeeArithmetic is the one place that sees to them.
//
//  1. Excess precision (float or double operations carried out wider, as on the x87 unit) would
//     change a decision of the polygon test and a converted sample value: the build refuses it.
//  2. The modes are the calling thread's, and a caller may have others: a directed rounding mode,
//     or flush-to-zero and denormals-are-zero, which a library built for speed turns on for the
//     whole process when it is loaded. Every public entry that computes holds an IeeeArithmetic
//     for the length of the call: it sets the IEEE modes when others are in force, and gives the
//     caller its own modes back, exactly, at the end (also when an exception leaves the scope).
//  3. Where float and double arithmetic runs in SSE (x86-64), its modes are in the MXCSR register:
//     rounding (bits 13-14), flush-to-zero (bit 15), denormals-are-zero (bit 6) and the exception
//     masks (bits 7-12; IEEE's default masks them all, so that nothing traps). One read of the
//     register, in line, tells whether they are IEEE's: the check costs next to nothing per
//     call, and the register is written only when they are not (twice a call, some 20 ns).
//     Elsewhere (no such target is built today) only the rounding mode is checked and set, with
//     fegetround and fesetround.
//  4. The exception flags (MXCSR bits 0-5) are never cleared or set by the guard: the call's own
//     arithmetic raises them as any arithmetic would (inexact, mostly), and those the caller had
//     raised stay raised.
//  5. The x87 unit's modes, which only long double arithmetic uses, are neither read nor changed.
//  6. use_ieee_arithmetic is for a program's start, before it starts any thread: the IEEE modes
//     for good, for every thread it starts later (a thread inherits its creator's modes).
#pragma once

#include <cfenv>
#include <cfloat>

#if defined(__SSE2_MATH__)
#include <xmmintrin.h>
#endif

static_assert(FLT_EVAL_METHOD == 0,
              "float and double operations must be evaluated in their own precision");

namespace grainmap {

namespace float_modes {

#if defined(__SSE2_MATH__)
using Modes = unsigned;
// Denormals-are-zero, the exception masks, the rounding mode and flush-to-zero.
inline constexpr Modes kModeBits = 0xFFC0;
// Every exception masked, round to nearest, nothing flushed.
inline constexpr Modes kIeee = 0x1F80;

inline Modes current() { return _mm_getcsr() & kModeBits; }

// The exception flags and the register's other bits stay as they are.
inline void set(Modes modes) { _mm_setcsr((_mm_getcsr() & ~kModeBits) | modes); }
#else
using Modes = int;
inline constexpr Modes kIeee = FE_TONEAREST;

inline Modes current() { return std::fegetround(); }

inline void set(Modes modes) { std::fesetround(modes); }
#endif

}  // namespace float_modes

class IeeeArithmetic {
 public:
  IeeeArithmetic() : callers_(float_modes::current()) {
    if (callers_ != float_modes::kIeee) [[unlikely]] {
      float_modes::set(float_modes::kIeee);
    }
  }
  ~IeeeArithmetic() {
    if (callers_ != float_modes::kIeee) [[unlikely]] {
      float_modes::set(callers_);
    }
  }
  IeeeArithmetic(const IeeeArithmetic&) = delete;
  IeeeArithmetic& operator=(const IeeeArithmetic&) = delete;

 private:
  float_modes::Modes callers_;
};

inline void use_ieee_arithmetic() {
  if (float_modes::current() != float_modes::kIeee) float_modes::set(float_modes::kIeee);
}

}  // namespace grainmap

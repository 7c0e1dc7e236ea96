// A float or double operation's result, rounded on its own before anything else uses it.
//
// C++ lets a compiler contract a product and the addition or subtraction that takes it into one
// fused multiply-add, rounded once instead of twice. grainmap's own builds forbid that with
// -ffp-contract=off, but its code is also built by others' rules: an R package is compiled with
// R's flags, which carry no such option (and a package may not add it). GCC contracts by default
// wherever the processor has the instruction (aarch64, or x86 given -mfma or -march=...), and
// Clang under -ffp-contract=fast even fuses a product that is also used elsewhere (on processors
// such as Apple's, where it counts fusing as profitable).
//
// Contract of unfused(value):
//  1. It gives back `value` itself, and costs no instruction (but where item 3 says otherwise).
//  2. The operation that produced `value` is carried out and rounded as written: the compiler
//     cannot fold it into any operation that uses the result, whatever -ffp-contract says.
//  3. GCC and Clang: an empty assembly statement that holds the value in a floating-point
//     register and declares that it may have changed there; no optimisation looks through it.
//     (GCC's __builtin_assoc_barrier does not hold: its vectoriser drops the barrier when it
//     packs two such sums into one vector, and then fuses them, as GCC 12 did with the plot's
//     centroid at -O3 -mfma -ffp-contract=fast. The compilers' own switches do not hold either:
//     Clang disregards
//     `#pragma clang fp contract(off)` under -ffp-contract=fast, and GCC's optimize attribute
//     keeps a function from being inlined.) Where no floating-point register constraint is known
//     the value goes through memory, one store and one load. MSVC contracts only under /fp:fast
//     or /fp:contract: nothing is done there. tests/texture/contracted.cmake builds the
//     texture, reader and plot libraries with contraction forced on and finds no fused
//     instruction in them.
//  4. Not for constant expressions, which are never contracted.
#pragma once

#include <concepts>

namespace grainmap {

template <typename Value>
requires std::same_as<Value, double> || std::same_as<Value, float>
inline Value unfused(Value value) {
#if defined(__GNUC__) && defined(__SSE2_MATH__)
  asm("" : "+x"(value));
#elif defined(__GNUC__) && defined(__aarch64__)
  asm("" : "+w"(value));
#elif defined(__GNUC__)
  asm("" : "+m"(value));
#endif
  return value;
}

}  // namespace grainmap

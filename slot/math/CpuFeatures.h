#pragma once
// The vector paths of the slot math: SLOT_MATH_AVX2 is defined where the compiler can build them
// (x86-64 with GCC or clang, each function marked for AVX2), and cpuHasAvx2() says, once per
// process, whether this processor runs them; elsewhere the scalar paths run.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define SLOT_MATH_AVX2 1

inline bool cpuHasAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

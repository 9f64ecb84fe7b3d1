#pragma once
// Seeding of the process-wide random generators: the dSFMT global state (period 521)
// and the 48-bit generator of the C library (srand48/lrand48). Game code draws from
// them directly; they are seeded once at start-up from real entropy, or by a test.
#include <cstdint>

#include <dSFMT.h>

namespace engine {

class Random {
public:
    // Seeds both generators from one seed (tests, repeatable runs).
    static void seed(uint32_t seed);
    // Seeds both generators from the system's entropy source.
    static void seedFromEntropy();
    // The seed used last (for repeatable runs to print).
    static uint32_t lastSeed();
    // A draw in [0, 1) from the dSFMT global state.
    static double uniform();
    // A draw in [0, n) from the dSFMT global state; 0 when n <= 0.
    static int below(int n);
};

}  // namespace engine

#pragma once
// The random generators. The game's: the dSFMT global state (period 521) and the 48-bit generator
// of the C library (srand48/lrand48); game code draws from them directly, and they are seeded once
// at start-up from real entropy, or by a test. The effects': a small generator apart from the
// game's (XorShift32), for draws that only decorate.
#include <cstdint>

#include <dSFMT.h>

namespace engine {

// A small generator with a state of its own (xorshift, 32 bits): what each particle system and the
// effects draw from, so that they never move the game's generators. Deterministic from its seed.
class XorShift32 {
public:
    explicit XorShift32(uint32_t seed = 0x2545F491u) { setSeed(seed); }
    // A zero seed is taken as 1 (the generator would stay at zero).
    void setSeed(uint32_t seed) { _state = seed ? seed : 1; }
    // The next value, in [1, 2^32).
    uint32_t next() {
        uint32_t x = _state;
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        _state = x;
        return x;
    }

private:
    uint32_t _state = 1;
};

class Random {
public:
    // Seeds both game generators, and the effects' generator, from one seed (tests, repeatable runs).
    static void seed(uint32_t seed);
    // Seeds them from the system's entropy source.
    static void seedFromEntropy();
    // The seed used last (for repeatable runs to print).
    static uint32_t lastSeed();
    // A draw in [0, 1) from the dSFMT global state.
    static double uniform();
    // A draw in [0, n) from the dSFMT global state; 0 when n <= 0.
    static int below(int n);

    // Draws for what only decorates (clouds, pauses, bobs, flight paths, sparkles, the choice of a
    // sound or of a picture variant), from the effects' generator: how many frames an effect runs
    // cannot move the game's draws. Nothing that decides what the player gets draws from here.
    // A draw in [0, 1).
    static double effectUniform();
    // A non-negative draw in [0, 2^31), where lrand48 would be used.
    static long effectRand48();
};

}  // namespace engine

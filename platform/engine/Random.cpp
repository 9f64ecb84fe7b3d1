#include "engine/Random.h"

#include <cstdlib>
#include <random>

namespace engine {

namespace {
uint32_t g_lastSeed = 0;

XorShift32& effects() {
    static XorShift32 generator;
    return generator;
}
}  // namespace

void Random::seed(uint32_t s) {
    g_lastSeed = s;
    dsfmt_gv_init_gen_rand(s);
    srand48(static_cast<long>(s));
    effects().setSeed(s ^ 0x9E3779B9u);
}

void Random::seedFromEntropy() {
    std::random_device rd;
    seed(rd());
}

uint32_t Random::lastSeed() { return g_lastSeed; }

double Random::uniform() { return dsfmt_gv_genrand_close_open(); }

int Random::below(int n) {
    if (n <= 0) return 0;
    int v = static_cast<int>(dsfmt_gv_genrand_close_open() * n);
    return v >= n ? n - 1 : v;
}

double Random::effectUniform() { return (effects().next() - 1) / 4294967296.0; }

long Random::effectRand48() { return static_cast<long>(effects().next() >> 1); }

}  // namespace engine

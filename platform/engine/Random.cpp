#include "engine/Random.h"

#include <cstdlib>
#include <random>

namespace engine {

namespace {
uint32_t g_lastSeed = 0;
}

void Random::seed(uint32_t s) {
    g_lastSeed = s;
    dsfmt_gv_init_gen_rand(s);
    srand48(static_cast<long>(s));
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

}  // namespace engine

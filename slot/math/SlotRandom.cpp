/*
 * Forwards both draws to process-wide generators, so the shared source holds no state itself.
 */
#include "slot/math/SlotRandom.h"

#include <cstdlib>

#include "engine/Random.h"

double SystemSlotRandom::uniform() { return engine::Random::uniform(); }

long SystemSlotRandom::rand48() { return lrand48(); }

SlotRandom& systemSlotRandom() {
    static SystemSlotRandom source;
    return source;
}

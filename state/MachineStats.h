#pragma once
// The side feature of a machine. The credits ledger books a spin win by its machine's feature.
#include <cstdint>

// The side feature of a machine. The value 5 is never used.
enum LocationFeatureType : int32_t {
    kFeatureNone = 0,  // the machine has the progressive jackpot
    kFeatureWheel = 1,
    kFeatureMysteryGift = 2,
    kFeatureJackpotScratch = 3,
    kFeatureMoneyMeter = 4,
    kFeatureRiver = 6,
};

// The LocationFeatureType of the machine on a location row.
int checkRiverState(int row);

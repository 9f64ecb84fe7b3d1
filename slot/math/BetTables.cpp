/*
 * Holds the constant bet tables and the lookups that guard them. The bet index is the shared key:
 * the level, location and feature tables yield indexes, betLadderStake turns an index into
 * credits, and the jackpot table uses it as its column. Out-of-range input is handled per lookup:
 * stakes and levels are clamped, a bad location gives 0 or null, and high levels take the
 * configured stage length.
 */
#include "slot/math/BetTables.h"

// Stakes rise strictly, and other tables store positions in this list, so inserting or moving an
// entry would shift the meaning of their indexes.
const int32_t betLadder[kBetLadderSize] = {
    1500,    3000,    5000,    7500,     12500,    25000,    37500,    50000,
    100000,  250000,  375000,  500000,   750000,   1000000,  1500000,  2000000,
    3000000, 5000000, 10000000, 20000000, 50000000, 75000000, 100000000,
};

// Entries never decrease, and some levels add no step: level indexes 6 and 7 both stop at 11. The
// last entry, 22, opens the whole ladder.
const int32_t maxBetStepByLevel[kMaxBetStepLevels] = {
    2, 3, 4, 5, 7, 9, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 19, 20, 20, 21, 21, 22,
};

const int32_t stageLengthByLevel[kStageLengthLevels] = {8, 12, 16, 20, 25};

// Columns 23..25 are never read.
const int32_t jackpotBetLevelTable[kJackpotBetLevelRows][kJackpotBetLevelColumns] = {
    /*  0 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 3, 5, 7, 10, 13, 20, 27, 40, 67, 133, 267, 0, 0, 0},
    /*  1 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3, 4, 5, 8, 10, 15, 20, 30, 50, 100, 200, 0, 0, 0},
    /*  2 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 3, 5, 7, 10, 13, 20, 33, 67, 133, 0, 0, 0},
    /*  3 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 8, 11, 16, 27, 53, 107, 0, 0, 0},
    /*  4 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 3, 4, 6, 8, 12, 20, 40, 80, 0, 0, 0},
    /*  5 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 2, 3, 4, 5, 8, 13, 27, 53, 0, 0, 0},
    /*  6 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 8, 13, 27, 53, 0, 0, 0},
    /*  7 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 5, 8, 13, 27, 53, 0, 0, 0},
    /*  8 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 3, 4, 6, 10, 20, 40, 0, 0, 0},
    /*  9 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 3, 4, 6, 10, 20, 40, 0, 0, 0},
    /* 10 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 9, 18, 36, 0, 0, 0},
    /* 11 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 9, 18, 36, 0, 0, 0},
    /* 12 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 3, 4, 7, 13, 27, 0, 0, 0},
    /* 13 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 3, 5, 10, 20, 0, 0, 0},
    /* 14 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 3, 5, 10, 20, 0, 0, 0},
    /* 15 */ {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 2, 4, 8, 16, 0, 0, 0},
};

// Entries are ladder positions, not credits: row 3 stands for 7500, 37500, 100000, 500000 and
// 1000000. The third entry of a row also sets featureMinimumBet, so changing it moves that
// threshold too.
const int32_t featureBetIndexes[kLocationCount][kFeatureBetCount] = {
    {0, 2, 5, 8, 10},    {1, 3, 6, 9, 11},    {2, 4, 7, 9, 11},    {3, 6, 8, 11, 13},   {3, 6, 8, 11, 14},
    {3, 5, 8, 11, 13},   {4, 6, 8, 11, 14},   {4, 6, 9, 12, 15},   {5, 7, 10, 13, 16},  {6, 8, 10, 13, 16},
    {7, 9, 11, 14, 17},  {8, 9, 11, 14, 17},  {8, 9, 11, 14, 17},  {9, 10, 12, 15, 18}, {9, 10, 12, 15, 18},
    {9, 10, 12, 15, 18}, {9, 10, 12, 15, 18}, {9, 10, 12, 15, 18}, {9, 10, 12, 15, 18}, {9, 10, 12, 15, 18},
    {7, 10, 13, 16, 19}, {8, 10, 13, 16, 19}, {9, 11, 14, 17, 20}, {9, 11, 14, 17, 20}, {9, 11, 14, 17, 20},
};

// Bounds must stay in ascending order because poolGrowthPercent stops at the first one above the
// bank.
const double poolGrowthTable[kPoolGrowthRows][2] = {
    {80, 25000}, {70, 50000}, {60, 100000}, {20, 200000}, {10, 500000}, {5, 1000000}, {2, 2147483647},
};

int32_t betLadderStake(int betIndex) {
    if (betIndex < 0) betIndex = 0;
    if (betIndex >= kBetLadderSize) betIndex = kBetLadderSize - 1;
    return betLadder[betIndex];
}

int32_t maxBetStepForLevel(int level, bool sneakPreview) {
    // Sneak preview is decided before the level is looked at, so the level has no effect there.
    if (sneakPreview) return kBetLadderSize - 1;
    if (level < 0) level = 0;
    if (level >= kMaxBetStepLevels) level = kMaxBetStepLevels - 1;
    return maxBetStepByLevel[level];
}

int32_t minBetStepForLocation(int location) {
    if (location < 0 || location >= kLocationCount) return 0;
    return minBetStepByLocation[location];
}

int32_t stageLengthForLevel(int level, int32_t configuredStageLength) {
    // Negative levels are caught first; the next test alone would let them index before the table.
    if (level < 0) return stageLengthByLevel[0];
    if (level < kStageLengthLevels) return stageLengthByLevel[level];
    return configuredStageLength;
}

int32_t jackpotBetLevelFor(int location, int betIndex) {
    if (location < 0 || location >= kJackpotBetLevelRows) return 0;
    // The limit is the ladder size, not the wider column count, which keeps the padding columns
    // out of reach. With step 10, location 0 gives level 1 and location 1 gives 0.
    if (betIndex < 0 || betIndex >= kBetLadderSize) return 0;
    return jackpotBetLevelTable[location][betIndex];
}

const int32_t* featureBetIndexesFor(int location) {
    if (location < 0 || location >= kLocationCount) return nullptr;
    // The pointer refers to the static table, so it stays valid and must not be freed; callers
    // test it for null and read at most five entries.
    return featureBetIndexes[location];
}

double poolGrowthPercent(double bank) {
    // The comparison is strict, so a bank equal to a bound moves to the next row: 24999 gives 80,
    // 25000 gives 70.
    for (const auto& row : poolGrowthTable)
        if (row[1] > bank) return row[0];
    return 0.0;
}

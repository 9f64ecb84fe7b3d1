#pragma once
// The compiled-in bet tables of the slot machine and their checked lookups. A bet index, level
// or location row from outside is checked here before it indexes a table.
#include <cstdint>

#include "catalogue/Tables.h"

constexpr int kBetLadderSize = 23;           // bet indexes 0..22
constexpr int kMaxBetStepLevels = 29;        // level indexes 0..28
constexpr int kStageLengthLevels = 5;        // level indexes 0..4
constexpr int kJackpotBetLevelRows = 16;     // locations 0..15
constexpr int kJackpotBetLevelColumns = 26;  // bet indexes (23..25 never read)
constexpr int kFeatureBetCount = 5;
constexpr int kPoolGrowthRows = 7;

// Stake in credits of each bet index.
extern const int32_t betLadder[kBetLadderSize];
// Highest selectable bet index by level index.
extern const int32_t maxBetStepByLevel[kMaxBetStepLevels];
// Lowest bet index by location row (the catalogue's table).
inline constexpr const int32_t (&minBetStepByLocation)[kLocationCount] = locationMinBetStep;
// Spins per stage for level indexes 0..4.
extern const int32_t stageLengthByLevel[kStageLengthLevels];
// Jackpot level of a bet: [location 0..15][bet index].
extern const int32_t jackpotBetLevelTable[kJackpotBetLevelRows][kJackpotBetLevelColumns];
// Five bet indexes per location row whose stakes replace the server's jackpot-panel bets.
extern const int32_t featureBetIndexes[kLocationCount][kFeatureBetCount];
// Piggy-bank growth: {percent of the stake, upper bound of the bank}.
extern const double poolGrowthTable[kPoolGrowthRows][2];

// The stake of a bet index; an index outside 0..22 is clamped into it.
int32_t betLadderStake(int betIndex);
// The highest selectable bet index at a level index (above 28 as 28, below 0 as 0);
// 22 in sneak-preview mode.
int32_t maxBetStepForLevel(int level, bool sneakPreview);
// The lowest bet index of a location row; 0 for a row outside the table.
int32_t minBetStepForLocation(int location);
// The stage length of a level index: the table for 0..4, the configured length from 5 on
// (and for a negative index, the first entry).
int32_t stageLengthForLevel(int level, int32_t configuredStageLength);
// The jackpot level of a bet on a location: 0 (the bet does not play for the jackpot) for a
// location without a row (16 and above) and for a bet index outside 0..22.
int32_t jackpotBetLevelFor(int location, int betIndex);
// The five feature bet indexes of a location row; null outside 0..24.
const int32_t* featureBetIndexesFor(int location);
// The percent of a stake that goes into a piggy bank holding `bank`: the first row whose upper
// bound is above the bank; 0 once the bank reaches the last bound.
double poolGrowthPercent(double bank);

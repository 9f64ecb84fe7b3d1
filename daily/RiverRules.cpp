/*
 * Holds the tables of a ten-step challenge chain and the functions that measure and pay it. A
 * machine's stored count is the current step; riverChallengeForStep turns it into a challenge
 * type, and that type selects the statistic in riverProgress and the target in riverChallengeDone.
 * claimRiverStep raises the count and resets the baseline, so the same calls then describe the
 * next step. Some tables are indexed by step and others by type, and the two must not be mixed.
 */
#include "daily/RiverRules.h"

#include <algorithm>

#include "engine/Numbers.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/MachineStats.h"
#include "state/ProfileSync.h"

// By step, unlike the targets below: step 1 pays 400,000 for challenge type 9.
const double riverRewards[kRiverStepCount] = {200000,  400000,  600000,  800000,  1200000,
                                              1600000, 2400000, 2800000, 4000000, 6000000};

const int riverTargets[kRiverStepCount] = {100, 1000, 5, 4, 3, 4, 4, 10, 20, 1};

// Holds each type from 0 to 9 exactly once, so no challenge repeats on a machine. Step 2, for
// example, is type 7, a win of 10 times the bet.
const int riverStepOrder[kRiverStepCount] = {0, 9, 7, 3, 6, 1, 2, 4, 8, 5};

const char* const riverChallengeTexts[kRiverStepCount] = {
    "Spin 100 times",
    "Spin 1000 times",
    "Win the jackpot 5 times",
    "Win free spins 4 times",
    "Get 3 wilds on a line",
    "Get 4 wilds on a line",
    "Play bonus game 4 times",
    "Win 10 times or more your bet",
    "Win 20 times or more your bet",
    "Get 5 Symbol9 in a row",
};

const char* const RiverItemSpriteName[kRiverStepCount] = {
    "ror_game_spin_100.png", "ror_game_spin_1000.png", "ror_game_jackpot.png", "ror_game_scatter.png",
    "ror_game_wild.png",     "ror_game_mega_wild.png", "ror_game_feature.png", "ror_game_big_win.png",
    "ror_game_mega_win.png", "ror_game_5_in_a_row.png",
};

const engine::Vec2 islandPos[kRiverStepCount] = {
    {0.209f, 0.234f}, {0.447f, 0.288f}, {0.682f, 0.33f},  {0.879f, 0.457f}, {0.638f, 0.515f},
    {0.383f, 0.524f}, {0.144f, 0.628f}, {0.361f, 0.696f}, {0.594f, 0.745f}, {0.818f, 0.785f},
};

// One entry more than there are steps, because the boat also needs a place once all ten are
// collected.
const RiverBoatPlace boatPos[kRiverStepCount + 1] = {
    {0.107f, 0.209f, -1}, {0.331f, 0.248f, -1}, {0.574f, 0.309f, -1}, {0.804f, 0.377f, -1},
    {0.75f, 0.507f, 1},   {0.508f, 0.544f, 1},  {0.253f, 0.564f, 1},  {0.27f, 0.699f, 1},
    {0.482f, 0.712f, -1}, {0.723f, 0.765f, -1}, {0.708f, 0.835f, 1},
};

namespace {

constexpr int kWildSymbol = 9;
constexpr int kFreeSpinSymbol = 10;
constexpr int kBonusSymbol = 11;
constexpr int kJackpotSymbol = 12;

}  // namespace

int riverDoneCount(int row) {
    const int machine = machineIndexForRow(row);
    if (_cData == nullptr || machine < 0) return 0;
    return std::clamp(_cData->riverAchievementsDone[machine], 0, kRiverStepCount);
}

int riverChallengeForStep(int done) {
    if (done < 0 || done >= kRiverStepCount) return -1;
    return riverStepOrder[done];
}

// Several types share a statistic and differ only in their target, such as the two spin counts.
// The ratio loses its fraction at the end: 9.9 becomes 9 and does not reach a target of 10.
int riverProgress(int row, int type) {
    double value = 0;
    switch (type) {
        case kRiverAchivementTotalA:
        case kRiverAchivementTotalB: value = riverMachineWinTimes(row, -1, kMachineStatInvestTimes); break;
        case kRiverAchivementTotalC:
        case kRiverAchivementTotalD:
        case kRiverAchivementTotalE: value = riverMachineWinTimes(row, -1, kMachineStatMaxRatio); break;
        case kRiverAchivementFreeSpinWins: value = riverMachineWinTimes(row, kFreeSpinSymbol, kMachineStatWinsAll); break;
        case kRiverAchivementBonusGameWins: value = riverMachineWinTimes(row, kBonusSymbol, kMachineStatWinsAll); break;
        case kRiverAchivementJackpotWins: value = riverMachineWinTimes(row, kJackpotSymbol, kMachineStatWinsAll); break;
        case kRiverAchivementWildWinsA: value = riverMachineWinTimes(row, kWildSymbol, kMachineStatWins3); break;
        case kRiverAchivementWildWinsB:
            // A line of five wilds counts towards the four-wild challenge too.
            value = riverMachineWinTimes(row, kWildSymbol, kMachineStatWins4) +
                    riverMachineWinTimes(row, kWildSymbol, kMachineStatWins5);
            break;
        default: break;
    }
    return engine::clampToInt32(value);
}

bool riverChallengeDone(int row, int type, int* progress) {
    const int p = riverProgress(row, type);
    // Written before the type is checked, so the caller gets a value, 0, even for an unknown type.
    if (progress) *progress = p;
    if (type < 0 || type >= kRiverStepCount) return false;
    return p >= riverTargets[type];
}

double claimRiverStep(int row, int step) {
    const int machine = machineIndexForRow(row);
    if (_cData == nullptr || machine < 0 || step < 0 || step >= kRiverStepCount) return 0;
    // Refuses a step that is already paid or not yet reached: with three collected, only step 3
    // passes. A repeated claim therefore returns 0.
    if (riverDoneCount(row) != step) return 0;
    // Raised before the credit is added, so the step already counts as collected when addCredit
    // runs.
    _cData->riverAchievementsDone[machine] = step + 1;
    const double reward = riverRewards[step];
    addCredit(reward, kCreditAddFromRiver, 0);
    setRiverBaseline(row);
    // Comes after the count, the credit and the baseline have all changed, so the upload follows
    // the complete claim.
    saveUserInfo();
    return reward;
}

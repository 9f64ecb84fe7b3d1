/*
 * Answers the level-up view's questions by table lookup, keeping no state. Some functions take the
 * 1-based level and others a 0-based index.
 */
#include "daily/LevelUpRules.h"

#include <algorithm>

#include "slot/math/BetTables.h"

// Level 17 pays 1500 x 18 = 27000; on a lucky day that becomes 135000, of which 108000 is the
// extra.
LevelUpReward levelUpReward(int level, bool luckySevenDay) {
    const int l = std::clamp(level, kFirstLevelUp, kLastLevel);
    LevelUpReward r;
    r.reward = levelRewardCoins[static_cast<size_t>(l - 2)];
    r.vipPoints = levelRewardVipPoints[static_cast<size_t>(l - 1)];
    if (luckySevenDay) {
        // Computed first, while reward still holds the plain amount.
        r.luckyExtra = 4 * r.reward;
        r.reward = 5 * r.reward;
    }
    return r;
}

bool isLuckySevenLevelUp(int level, double wheelDaySecondsLeft) { return wheelDaySecondsLeft > 0 && level % 10 == 7; }

bool levelUpShowsMaxBet(int levelIndex) {
    // Index 0 has no earlier level to compare with.
    if (levelIndex < 1 || levelIndex >= kMaxBetStepLevels) return false;
    return maxBetStepByLevel[levelIndex] != maxBetStepByLevel[levelIndex - 1];
}

int levelUpMaxBet(int levelIndex) { return betLadderStake(maxBetStepForLevel(levelIndex, false)); }

int levelUpNextRow(const bool (&locationUnlocked)[kLocationCount]) {
    for (int row = 0; row < kLocationCount; ++row) {
        if (locationUnlocked[row]) continue;
        return locationTable[row].id == kMachineNone ? -1 : row;
    }
    return -1;
}

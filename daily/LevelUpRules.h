#pragma once
// The rules of the level-up view, as functions of their inputs: the reward tables by level, the
// lucky-7 day, the max-bet block, and the next machine still locked. LevelUpView calls these;
// tests call them directly. "level" is the 1-based level just reached (2..300).
#include <array>

#include "catalogue/Tables.h"

constexpr int kFirstLevelUp = 2;
constexpr int kLastLevel = 300;

// Coins by level reached, at index level - 2: 4,000 for level 2, then 1,500 x (level + 1).
inline constexpr std::array<int, kLastLevel - 1> levelRewardCoins = [] {
    std::array<int, kLastLevel - 1> coins{};
    coins[0] = 4000;
    for (int level = 3; level <= kLastLevel; ++level) coins[level - 2] = 1500 * (level + 1);
    return coins;
}();

// VIP points by the 0-based level reached (entry 0 is 0): 5 for levels 2..11, 10 for 12..21, 2 more
// for each further ten levels (44 for 182..191), 45 from 192 up.
inline constexpr std::array<int, kLastLevel> levelRewardVipPoints = [] {
    std::array<int, kLastLevel> points{};
    for (int level = 2; level <= kLastLevel; ++level) {
        int p = 0;
        if (level <= 11) p = 5;
        else if (level <= 21) p = 10;
        else if (level <= 191) p = 12 + 2 * ((level - 22) / 10);
        else p = 45;
        points[level - 1] = p;
    }
    return points;
}();

struct LevelUpReward {
    double reward = 0;      // coins paid (already multiplied on a lucky-7 day)
    double vipPoints = 0;
    double luckyExtra = 0;  // the lucky-7 part of the reward (0 on other days)
};

// The level's reward; a level outside 2..300 is read as the nearest of them.
LevelUpReward levelUpReward(int level, bool luckySevenDay);
// The lucky-7 day: some of the wheel-event day is left (its seconds left above 0; -1 on other
// days) and the level ends in 7.
bool isLuckySevenLevelUp(int level, double wheelDaySecondsLeft);
// Whether the view shows "MAX BET:": the 0-based level is 1..28 and its highest bet step differs
// from the level before's.
bool levelUpShowsMaxBet(int levelIndex);
// The highest stake of a 0-based level (the bet ladder at its highest step; 28 and above as 28).
int levelUpMaxBet(int levelIndex);
// The next machine still locked: the first row of the table that is not unlocked; -1 when every
// row is unlocked or that first row is an empty one (rows are not skipped).
int levelUpNextRow(const bool (&locationUnlocked)[kLocationCount]);

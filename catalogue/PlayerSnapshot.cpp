/*
 * Copies the game record into a plain snapshot, narrowing the wide figures by clamping; without a
 * record the zero defaults stand.
 */
#include "catalogue/PlayerSnapshot.h"

#include "catalogue/CommonUtiles.h"
#include "state/GameData.h"
#include "state/Numbers.h"

PlayerSnapshot playerSnapshotFigures() {
    PlayerSnapshot s;
    if (_cData == nullptr) return s;
    const GameData& g = *_cData;
    s.credits = clampToInt32(g.credits);
    // The stored level counts from 0, so a stored 4 is reported as 5.
    s.level = g.level + 1;
    s.xp = clampToInt32(g.XP);
    s.purchaseTimes = g.purchaseTimes;
    s.totalMoneySpent = clampToInt32(g.totalMoneySpent);
    s.killStreakCount = g.killStreakCount;
    s.lastKillStreak = g.lastKillStreak;
    s.biggestWinX = clampToInt32(g.biggestWinX);
    return s;
}

PlayerSnapshot takePlayerSnapshot() {
    std::string playTime = CommonUtiles::getTotalTime();
    PlayerSnapshot s = playerSnapshotFigures();
    s.playTime = std::move(playTime);
    return s;
}

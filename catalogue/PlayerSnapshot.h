#pragma once
// The player snapshot that opens every analytics event: eight figures of the record, each held
// within the int range (a balance of billions arrives as the largest int, not wrapped), and the
// play-time text. Read at the moment of the event, after the caller's own changes.
#include <string>

struct PlayerSnapshot {
    int credits = 0;          // GameData::credits
    int level = 0;            // GameData::level + 1
    int xp = 0;               // GameData::XP
    int purchaseTimes = 0;    // GameData::purchaseTimes
    int totalMoneySpent = 0;  // GameData::totalMoneySpent
    int killStreakCount = 0;  // GameData::killStreakCount
    int lastKillStreak = 0;   // GameData::lastKillStreak
    int biggestWinX = 0;      // GameData::biggestWinX
    std::string playTime;     // CommonUtiles::getTotalTime() (it moves the stored play time on)
};

// The eight figures (zeros while there is no record) and the play-time text.
PlayerSnapshot takePlayerSnapshot();
// The eight figures only; playTime stays empty and the stored play time is not touched.
PlayerSnapshot playerSnapshotFigures();

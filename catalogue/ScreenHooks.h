#pragma once
// What core code asks of the screens above it. Core includes no screen: where one of its classes
// acts on a screen (the dialog kinds that leave the machine or give the lobby its touches back,
// the common utilities that log analytics events or open the review prompt), it calls a hook of
// this table, and each screen folder fills in its own hooks from a file of its own as the program
// starts. A hook left empty does nothing (its caller says what it does instead).
#include <string>

namespace engine {
class Node;
}

struct ScreenHooks {
    // ---- lobby ----
    // The first button of a lobby notice was pressed: the lobby takes touches again (unless the
    // notice came from the slot screen).
    void (*lobbyNoticeClosed)() = nullptr;

    // ---- slot screen ----
    // Leaves the machine for the lobby (when a slot screen is shown).
    void (*leaveMachine)() = nullptr;

    // ---- store ----
    // The review prompt of a kind, autoreleased; the caller adds it to the scene.
    engine::Node* (*createReviewPrompt)(int kind) = nullptr;
    // The analytics events of the play session; each begins with the player snapshot (credits,
    // level + 1, XP, purchase count, money spent, kill-streak count, last kill streak, biggest win
    // multiple) and the play-time text.
    void (*logSessionStartEvent)(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                 int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                                 int playCount) = nullptr;
    void (*logSessionEndEvent)(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                               int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                               float creditsRatio, int spinCount, int statueWinCount, int featureWinCount,
                               int jackpotWinCount, int wagered, int creditsTotal, int reservedCountA, int credit345,
                               int wildCredit, int levelUpCredit, int cardCredit, int returnBonusCredit,
                               int reservedCountB, int bigWinCount, int iapCredit, int sessionSeconds) = nullptr;
    void (*logRegistrationEvent)(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                 int killStreakCount, int lastKillStreak, int biggestWinX,
                                 std::string playTime) = nullptr;
};

// The one table of the process.
ScreenHooks& screenHooks();

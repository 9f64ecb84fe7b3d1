/*
 * Flattens a record into a sorted map from field name to double, so that two moments of the same
 * record can be compared as plain data. A test takes one snapshot before an operation and one
 * after it, and changes() reduces the pair to the entries that moved. The names are made from the
 * field expressions themselves, so they follow a renamed field. A field takes part only if
 * snapshot() lists it, and a few containers take part by length alone.
 */
#pragma once
// Every number of a GameData record by name ("credits", "machineWins[3]", "gameField[1][2][3]"),
// so that a test can check that an operation changed exactly the fields it should.
#include <cstdio>
#include <iterator>
#include <map>
#include <string>

#include "state/GameData.h"

namespace statetest {

using Snapshot = std::map<std::string, double>;

// Index -1 means "not given", and the last index present picks the format: ("machineWins", 3)
// gives "machineWins[3]" and ("gameField", 1, 2, 3) gives "gameField[1][2][3]". A k needs a j with
// it, since a k alone would print the -1 of j.
inline std::string indexed(const char* name, int i, int j = -1, int k = -1) {
    // Longer names are cut at 127 characters. Names must stay below that, because two cut names
    // could become equal and one entry would overwrite the other.
    char buf[128];
    if (k >= 0) std::snprintf(buf, sizeof buf, "%s[%d][%d][%d]", name, i, j, k);
    else if (j >= 0) std::snprintf(buf, sizeof buf, "%s[%d][%d]", name, i, j);
    else std::snprintf(buf, sizeof buf, "%s[%d]", name, i);
    // The return type is std::string, so the text is copied out before the local buffer goes away.
    return buf;
}

// The record is only read. A new field of GameData needs a line here, with S for a single value
// and A1, A2 or A3 by the number of dimensions; without it a change of that field never shows up
// in changes().
inline Snapshot snapshot(const GameData& d) {
    Snapshot s;
// #f turns the argument into text, so S(credits) becomes s["credits"] =
// static_cast<double>(d.credits). The macros rely on the locals s and d, and are undefined at the
// end of the function so that their short names do not reach the tests that include this header.
// As doubles, flags become 0 or 1, and whole numbers are exact up to 2^53.
#define S(f) s[#f] = static_cast<double>(d.f)
// The bound comes from the array itself, so a resized array needs no change here. std::size
// rejects a plain pointer at compile time. The loop variable lives inside the statement, which
// lets the macro be used many times in one function.
#define A1(f) for (int i = 0; i < (int)std::size(d.f); ++i) s[indexed(#f, i)] = static_cast<double>(d.f[i])
// The inner bound is taken from row 0, which is enough because all rows of a built-in array have
// the same length.
#define A2(f)                                                    \
    for (int i = 0; i < (int)std::size(d.f); ++i)                \
        for (int j = 0; j < (int)std::size(d.f[0]); ++j) s[indexed(#f, i, j)] = static_cast<double>(d.f[i][j])
// Every cell gets its own entry, so a difference names the exact cell, such as
// "reelConfigs[0][2][5]", and not just the array.
#define A3(f)                                                    \
    for (int i = 0; i < (int)std::size(d.f); ++i)                \
        for (int j = 0; j < (int)std::size(d.f[0]); ++j)         \
            for (int k = 0; k < (int)std::size(d.f[0][0]); ++k)  \
                s[indexed(#f, i, j, k)] = static_cast<double>(d.f[i][j][k])
    // The order of these lines does not matter, as the map sorts by name; listing a field twice
    // would only write the same value again.
    S(anifarmingCount);
    S(anitifarmingOn);
    S(autoSpin);
    S(currentBet);
    S(selectedBet);
    S(bofTickets);
    S(bofTimes);
    S(bofTicketsUsed);
    S(bonusGameWin);
    S(bonusGamesCount);
    S(freeSpinsLeft);
    S(freeSpinsWin);
    S(bonusSpinResult);
    S(initialized);
    S(betIndex);
    S(currentMusic);
    S(currentSpin);
    S(runXpUnits);
    S(scatterMultiplier);
    S(dailyIndex);
    A1(dailyStatus);
    S(dailyTime);
    S(defaultConfig);
    S(endSpinCount);
    S(euCollect);
    S(freeBonusSpinsGamesCount);
    S(jackpotFrenzyOn);
    S(bonusSpinStageOn);
    S(friendCount);
    S(worldSceneFlag);
    S(fountainCredit);
    A3(gameField);
    S(gameState);
    S(sundaySlot);
    S(mondaySlot);
    S(tuesdaySlot);
    S(wednesdaySlot);
    S(thursdaySlot);
    S(fridaySlot);
    S(saturdaySlot);
    S(happyOfferCounter);
    A1(heldReels);
    S(hrUnlockedShowIdx);
    S(iapOpenTimes);
    S(jackpotSpinsWin);
    A1(jackpotStatus);
    A2(jackpotValue);
    A2(jackpotMinimum);
    A2(jackpotTrigger);
    A1(jackpotIncrementRate);
    A2(jackpotBetValues);
    S(jackpotBetLevel);
    S(jackpotWinnerFlag);
    S(jackpotSpinResult);
    S(killStreakCount);
    S(killStreakResult);
    S(freeSpinTriggerCount);
    S(lastLostCount);
    S(jackpotSpinsLeft);
    S(jackpotSymbolsCollected);
    S(lastKillStreak);
    S(lastSpinResult);
    S(lastBigWin);
    S(lastLinesResult);
    S(lastRuneLevel);
    S(lastRuneTime);
    S(lastLighteningTime);
    S(lastLuckyTime);
    S(reelRuleId);
    S(lastRiverActiveTime);
    S(leaderboardTutorialPending);
    S(levelSpinWinCount);
    S(levelStatusWinCount);
    S(levelFeatureWinCount);
    S(levelJackpotWinCount);
    S(levelStatueCredit);
    S(levelFeatureCredit);
    S(levelJackpotCredit);
    S(levelCreditSpent);
    S(level345Credit);
    S(levelWildCredit);
    S(levelStartTime);
    S(lizardBank);
    A1(locationUnlocked);
    S(lucky7Bonus);
    S(machinelessWin);
    A1(machineWagers);
    A1(machineWins);
    A1(machineTimeSpent);
    A1(machineSpins);
    A1(reelLengths);
    S(credits);
    S(creditsFromTrigger);
    S(creditsFromTriggerForTourney);
    S(statueWinCount);
    S(statueWinCountForTourney);
    S(featureWinCount);
    S(featureWinCountforTourney);
    S(jackpotWinCount);
    S(jackpotWinCountforTourney);
    S(mixCreditsFromIAP);
    S(mixCreditsFromFriend);
    S(mixCreditsLevelUp);
    S(mixCreditsReturnBonus);
    S(mixCreditsCard);
    S(mixCardPurchased);
    S(mixCardCollectedCount);
    S(mixCreditsScratch);
    S(mixScratchWinCount);
    S(mixCreditsVideo);
    S(mixCreditsNotification);
    S(mixCreditsFromLizard);
    S(mixMoneyForScratcher);
    S(wildCredit);
    S(wildCreditForTourney);
    S(credit345);
    S(credit345ForTourney);
    S(luckLastPlace);
    S(purchaseTimes);
    S(biggestWinX);
    S(totalXP);
    S(totalTime);
    S(mixTotalWheelPurchase);
    S(mixTotalWheelCredits);
    S(mixTotalWheelSpins);
    S(mixTotalWheelMultipliers);
    S(moneyBeforeSwitch);
    S(moneyForSwitch);
    S(moneyPayed);
    S(monthlyCardStartDay);
    S(monthlyCardLastDay);
    S(musicVolume);
    S(bucketId);
    S(myOrder);
    S(promoMultiValue);
    S(wheelPopupResult);
    S(next2xCount);
    S(noWinCount);
    S(noLossToSwitch);
    S(noLossToSwitchCurrent);
    S(orbBonusPerStage);
    S(totalWin);
    S(payAverage);
    S(payingStatus);
    S(totalMoneySpent);
    S(lastSpinGameState);
    S(playCount);
    S(playingReelConfig);
    S(prevLinesResult);
    S(prevXP);
    S(sneakPreviewMode);
    A3(reelConfigs);
    S(riverIsActive);
    A1(riverAchievementsDone);
    S(riverDialogShown);
    S(richStatus);
    S(runeLevel);
    S(dateCheckDone);
    A2(preWinField);
    S(sessionScratchOpens);
    S(scratch);
    S(scratchCount);
    S(scratchCountUsed);
    S(scratchPurchased);
    S(sessionStartCredits);
    S(sessionSpinCount);
    S(sessionStatueWinCount);
    S(sessionFeatureWinCount);
    S(sessionJackpotWinCount);
    S(sessionStatueCredit);
    S(sessionFeatureCredit);
    S(sessionJackpotCredit);
    S(sessionWagered);
    S(sessionCreditsTotal);
    S(sessionReservedCountA);
    S(session345Credit);
    S(sessionWildCredit);
    S(sessionLevelUpCredit);
    S(sessionCardCredit);
    S(returnBonusHistory);
    S(sessionReturnBonusCredit);
    S(sessionReservedCountB);
    S(sessionBiggestWin);
    S(sessionBigWinCount);
    S(sessionIapCredit);
    S(sessionSource18Credit);
    S(sessionWheelBets);
    S(sessionLevelUpPurchases);
    S(sessionLevelUpPurchaseCredit);
    S(sessionFountainCredit);
    S(sessionScratchCredit);
    A1(sessionCreditBySource);
    A1(sessionCountBySource);
    A2(sessionWagerByEvent);
    A2(sessionOffEventSpins);
    A2(sessionSpinsByEvent);
    S(sessionScratchCount);
    S(sessionScratchWinCount);
    S(sessionScratchPurchases);
    S(sessionVideoCredit);
    S(sessionNotificationCredit);
    S(sessionLizardCredit);
    S(sessionWheelPurchaseSpins);
    S(sessionWheelPurchaseCredit);
    S(sessionDoubleGameCredit);
    S(sessionDoubleGameCount);
    S(runMode);
    S(luckValue);
    S(spinPressed);
    S(spinCount);
    S(sessionWheelOpens);
    S(riskyMode);
    S(level);
    S(stageLength);
    S(stageNextCount);
    S(fbStatusCheckCount);
    A2(symbolPayouts);
    S(startupCounter);
    S(sessionBetOfFaithOpens);
    S(totalBigWins);
    S(totalLabelTime);
    S(tournamentPayout);
    S(tournamentTime);
    S(tournamentCredit);
    S(tournamentWinCount);
    S(tutorFountain);
    S(under5KCount);
    S(under10KCount);
    S(videoShownTimes);
    S(videoLastLevelIdx);
    S(wasDoubleGame);
    S(wagerAverage);
    S(wheelFrenzyTime);
    S(whTier);
    S(whSpins);
    S(whSpinsUsed);
    S(worldMode);
    S(XP);
    S(endSpinCountMin);
    S(endSpinCountMinRange);
    S(moneyForSwitchBackRange);
    S(moneyForSwitchBackMinimum);
    S(numNoLosses2SwitchEndMin);
    S(numNoLosses2SwitchEndRange);
    S(vipLevel);
    S(vipPoint);
    // Members of a nested struct work too: the key keeps the dot, giving "luckHistory.num" here
    // and "luckHistory.data[0]" and so on below.
    S(luckHistory.num);
    A1(luckHistory.data);
    S(state.win);
    S(state.bet);
    // Only the length is recorded for these two, under hand-written keys. Adding an element shows
    // as a difference of 1, but replacing one in place leaves the snapshot unchanged.
    s["betValues.size"] = static_cast<double>(d.betValues.size());
    s["notifications.size"] = static_cast<double>(d.notifications.size());
#undef S
#undef A1
#undef A2
#undef A3
    return s;
}

// The fields whose values differ, with the difference after - before.
inline std::map<std::string, double> changes(const Snapshot& before, const Snapshot& after) {
    // Only differing fields are entered, so an empty result means that no recorded field changed,
    // and a test can compare the whole map with the one it expects.
    std::map<std::string, double> diff;
    for (const auto& [name, value] : after) {
        // at() throws std::out_of_range for a name missing from the earlier snapshot, so both maps
        // should come from snapshot(). Names found only in the earlier one are not looked at.
        double old = before.at(name);
        // The comparison is exact, with no tolerance. Credits going from 100 to 250 give 150, from
        // 100 to 40 give -60, and a flag being cleared gives -1.
        if (value != old) diff[name] = value - old;
    }
    return diff;
}

}  // namespace statetest

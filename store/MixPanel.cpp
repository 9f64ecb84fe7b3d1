#include "store/MixPanel.h"

#include "bridge/JavaBridge.h"
#include "store/JavaActivity.h"

void MixPanel::logSessionStartEvent(int, int, int, int, int, int, int, int, std::string, int) {}

void MixPanel::logSessionEndEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                  int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                                  float creditsRatio, int spinCount, int statueWinCount, int featureWinCount,
                                  int jackpotWinCount, int wagered, int creditsTotal, int reservedCountA,
                                  int credit345, int wildCredit, int levelUpCredit, int cardCredit,
                                  int returnBonusCredit, int reservedCountB, int bigWinCount, int iapCredit,
                                  int sessionSeconds) {
    if (!bridge::JavaBridge::getStaticMethodInfo(kAppActivityClass, "logSessionEndEvent", kSessionEndSignature))
        return;
    bridge::JavaBridge::callStaticVoidMethod(
        kAppActivityClass, "logSessionEndEvent", kSessionEndSignature, credits, level, xp, purchaseTimes,
        totalMoneySpent, killStreakCount, lastKillStreak, biggestWinX, playTime, creditsRatio, spinCount,
        statueWinCount, featureWinCount, jackpotWinCount, wagered, creditsTotal, reservedCountA, credit345,
        wildCredit, levelUpCredit, cardCredit, returnBonusCredit, reservedCountB, bigWinCount, iapCredit,
        sessionSeconds);
}

void MixPanel::logRegistrationEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                    int killStreakCount, int lastKillStreak, int biggestWinX,
                                    std::string playTime) {
    if (!bridge::JavaBridge::getStaticMethodInfo(kAppActivityClass, "logRegistrationEvent", kRegistrationSignature))
        return;
    bridge::JavaBridge::callStaticVoidMethod(kAppActivityClass, "logRegistrationEvent", kRegistrationSignature,
                                             credits, level, xp, purchaseTimes, totalMoneySpent, killStreakCount,
                                             lastKillStreak, biggestWinX, playTime);
}

void MixPanel::logLevelUpEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                               int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                               int spinCount, int statueWinCount, int featureWinCount, int jackpotWinCount,
                               int moneyPayed, int creditsFromTrigger, int credit345, int wildCredit, int reservedA,
                               int location, int reservedB, int levelSeconds) {
    if (!bridge::JavaBridge::getStaticMethodInfo(kAppActivityClass, "logLevelUpEvent", kLevelUpSignature)) return;
    bridge::JavaBridge::callStaticVoidMethod(kAppActivityClass, "logLevelUpEvent", kLevelUpSignature, credits, level,
                                             xp, purchaseTimes, totalMoneySpent, killStreakCount, lastKillStreak,
                                             biggestWinX, playTime, spinCount, statueWinCount, featureWinCount,
                                             jackpotWinCount, moneyPayed, creditsFromTrigger, credit345, wildCredit,
                                             reservedA, location, reservedB, levelSeconds);
}

void MixPanel::logFriendsShareEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                    int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                                    int first, int second) {
    if (!bridge::JavaBridge::getStaticMethodInfo(kAppActivityClass, "logFriendsShareEvent", kFriendsShareSignature))
        return;
    bridge::JavaBridge::callStaticVoidMethod(kAppActivityClass, "logFriendsShareEvent", kFriendsShareSignature,
                                             credits, level, xp, purchaseTimes, totalMoneySpent, killStreakCount,
                                             lastKillStreak, biggestWinX, playTime, first, second);
}

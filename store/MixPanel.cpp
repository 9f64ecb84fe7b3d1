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

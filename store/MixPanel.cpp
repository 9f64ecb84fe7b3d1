/*
 * Forwards game events to static void methods of the Java activity, one C++ function per event.
 * Each function hands its figures to send(), which adds the class name and passes them to the
 * bridge with a signature constant. No state is kept and no result comes back, so the calls need
 * no order among themselves. The argument list, the signature constant and the Java method must
 * agree in order and type, and the variadic template does not check that.
 */
#include "store/MixPanel.h"

#include "bridge/JavaBridge.h"
#include "store/JavaActivity.h"

namespace {

// Calls the activity's static void method; one it does not have is not called (the bridge counts
// the attempt as missed).
template <typename... Args>
void send(const char* method, const char* signature, const Args&... args) {
    // The arguments keep the types they have in the caller: an int stays an int and a bool a bool.
    // Changing a parameter's type in one of the functions below therefore also means changing its
    // signature constant.
    bridge::JavaBridge::callStaticVoidMethod(kAppActivityClass, method, signature, args...);
}

}  // namespace

void MixPanel::logBuyIapEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                              int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                              double price, int amount, const char* label) {
    // The label comes last in the C++ call but goes first to Java, so the two orders differ on
    // purpose of the signature. A null label is sent as an empty string, which keeps a null
    // pointer from reaching the bridge as text.
    send("logBuyIapEvent", kBuyIapSignature, label ? label : "", credits, level, xp, purchaseTimes, totalMoneySpent,
         killStreakCount, lastKillStreak, biggestWinX, playTime, price, amount);
}

void MixPanel::logRegistrationEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                    int killStreakCount, int lastKillStreak, int biggestWinX,
                                    std::string playTime) {
    // Sends just the nine profile figures, credits to playTime. The other events carry the same
    // nine in the same order, so a change to this group has to be made in all of them.
    send("logRegistrationEvent", kRegistrationSignature, credits, level, xp, purchaseTimes, totalMoneySpent,
         killStreakCount, lastKillStreak, biggestWinX, playTime);
}

void MixPanel::logLevelUpEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                               int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                               int spinCount, int statueWinCount, int featureWinCount, int jackpotWinCount,
                               int moneyPayed, int creditsFromTrigger, int credit345, int wildCredit, int reservedA,
                               int location, int reservedB, int levelSeconds) {
    // Apart from playTime, these are all ints, so two swapped arguments would still compile and
    // would only show up as wrong figures in the event. The reserved values hold their places in
    // the list and can't be dropped without changing the signature.
    send("logLevelUpEvent", kLevelUpSignature, credits, level, xp, purchaseTimes, totalMoneySpent, killStreakCount,
         lastKillStreak, biggestWinX, playTime, spinCount, statueWinCount, featureWinCount, jackpotWinCount,
         moneyPayed, creditsFromTrigger, credit345, wildCredit, reservedA, location, reservedB, levelSeconds);
}

void MixPanel::logSessionEndEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                  int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                                  float creditsRatio, int spinCount, int statueWinCount, int featureWinCount,
                                  int jackpotWinCount, int wagered, int creditsTotal, int reservedCountA,
                                  int credit345, int wildCredit, int levelUpCredit, int cardCredit,
                                  int returnBonusCredit, int reservedCountB, int bigWinCount, int iapCredit,
                                  int sessionSeconds) {
    // creditsRatio is the one float here, between the string playTime and a long run of ints,
    // whereas the price in logBuyIapEvent is a double. The two are different types in a Java
    // signature, so neither can stand in for the other.
    send("logSessionEndEvent", kSessionEndSignature, credits, level, xp, purchaseTimes, totalMoneySpent,
         killStreakCount, lastKillStreak, biggestWinX, playTime, creditsRatio, spinCount, statueWinCount,
         featureWinCount, jackpotWinCount, wagered, creditsTotal, reservedCountA, credit345, wildCredit,
         levelUpCredit, cardCredit, returnBonusCredit, reservedCountB, bigWinCount, iapCredit, sessionSeconds);
}

void MixPanel::logFriendsShareEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                    int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                                    int first, int second) {
    // The two event figures follow the shared nine; both are ints, so only their position tells
    // them apart.
    send("logFriendsShareEvent", kFriendsShareSignature, credits, level, xp, purchaseTimes, totalMoneySpent,
         killStreakCount, lastKillStreak, biggestWinX, playTime, first, second);
}

void MixPanel::logFriendsInviteEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                     int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                                     bool first, bool second, bool third, int invited, int last) {
    // The three flags go over as bools, not as ints, and come before the two counts. C++ would
    // convert silently between bool and int at the call to this function, so callers must watch
    // the order themselves.
    send("logFriendsInviteEvent", kFriendsInviteSignature, credits, level, xp, purchaseTimes, totalMoneySpent,
         killStreakCount, lastKillStreak, biggestWinX, playTime, first, second, third, invited, last);
}

void MixPanel::logFriendsGiftEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                   int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                                   bool received, bool sent, bool third, int friendCount, int amount, int giftKind) {
    // The flags follow playTime directly, as in the invite event, with friendCount and amount
    // after them.
    send("logFriendsGiftEvent", kFriendsGiftSignature, credits, level, xp, purchaseTimes, totalMoneySpent,
         killStreakCount, lastKillStreak, biggestWinX, playTime, received, sent, third, friendCount, amount);
}

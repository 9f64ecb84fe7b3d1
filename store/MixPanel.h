#pragma once
// The analytics facade: each event is one static void method of the Java activity
// (kAppActivityClass) of the same name, called by name and JNI signature. A method the activity
// does not have is skipped without a message. Every event with a body starts with the player
// snapshot (PlayerSnapshot: eight ints and the play-time text); the purchase event alone puts its
// label first. The events marked "not sent" keep their signatures and return at once.
#include <string>

class MixPanel {
public:
    // "logBuyIapEvent" "(Ljava/lang/String;IIIIIIIILjava/lang/String;DI)V": the label, the
    // snapshot, the price in dollars and the amount granted.
    static void logBuyIapEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                               int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                               double price, int amount, const char* label);

    // "logRegistrationEvent" "(IIIIIIIILjava/lang/String;)V": the snapshot.
    static void logRegistrationEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                     int killStreakCount, int lastKillStreak, int biggestWinX,
                                     std::string playTime);

    // "logLevelUpEvent" "(IIIIIIIILjava/lang/String;IIIIIIIIIIII)V": the snapshot and twelve
    // figures of the level just finished, in this order.
    static void logLevelUpEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                                int spinCount, int statueWinCount, int featureWinCount, int jackpotWinCount,
                                int moneyPayed, int creditsFromTrigger, int credit345, int wildCredit, int reservedA,
                                int location, int reservedB, int levelSeconds);

    // "logSessionEndEvent" "(IIIIIIIILjava/lang/String;FIIIIIIIIIIIIIIII)V": the snapshot, the
    // credits ratio of the session and sixteen session figures, in this order.
    static void logSessionEndEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                   int killStreakCount, int lastKillStreak, int biggestWinX,
                                   std::string playTime, float creditsRatio, int spinCount, int statueWinCount,
                                   int featureWinCount, int jackpotWinCount, int wagered, int creditsTotal,
                                   int reservedCountA, int credit345, int wildCredit, int levelUpCredit,
                                   int cardCredit, int returnBonusCredit, int reservedCountB, int bigWinCount,
                                   int iapCredit, int sessionSeconds);

    // "logFriendsShareEvent" "(IIIIIIIILjava/lang/String;II)V": the snapshot and two ints.
    static void logFriendsShareEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                     int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                                     int first, int second);

    // "logFriendsInviteEvent" "(IIIIIIIILjava/lang/String;ZZZII)V": the snapshot, three flags and
    // two ints.
    static void logFriendsInviteEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                      int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                                      bool first, bool second, bool third, int invited, int last);

    // "logFriendsGiftEvent" "(IIIIIIIILjava/lang/String;ZZZII)V": the snapshot, the three flags
    // and the first two of the three ints; the third is not passed on.
    static void logFriendsGiftEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                    int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                                    bool received, bool sent, bool third, int friendCount, int amount, int giftKind);

    // ---- not sent ----
    static void logSessionStartEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                     int killStreakCount, int lastKillStreak, int biggestWinX,
                                     std::string playTime, int playCount) {}
    static void logTutorialEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                 int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                                 int step, bool done) {}
    static void logLoginEvent(const std::string& id, const std::string& name) {}
    static void logJSEvent(double amount, int kind) {}
    static void logEarlyUnlockEvent(std::string name) {}
    static void sendIAPWindowOpen(const char* windowName) {}
    static void logPopupEvent(int popupId) {}

    static constexpr const char* kBuyIapSignature = "(Ljava/lang/String;IIIIIIIILjava/lang/String;DI)V";
    static constexpr const char* kRegistrationSignature = "(IIIIIIIILjava/lang/String;)V";
    static constexpr const char* kLevelUpSignature = "(IIIIIIIILjava/lang/String;IIIIIIIIIIII)V";
    static constexpr const char* kSessionEndSignature = "(IIIIIIIILjava/lang/String;FIIIIIIIIIIIIIIII)V";
    static constexpr const char* kFriendsShareSignature = "(IIIIIIIILjava/lang/String;II)V";
    static constexpr const char* kFriendsInviteSignature = "(IIIIIIIILjava/lang/String;ZZZII)V";
    static constexpr const char* kFriendsGiftSignature = "(IIIIIIIILjava/lang/String;ZZZII)V";
};

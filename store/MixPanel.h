#pragma once
// The analytics facade: each event is one static void method of the Java activity
// (kAppActivityClass), called by name and JNI signature. A method the activity does not have is
// skipped without a message. Every event with a body starts with the player snapshot: eight ints
// (credits, level + 1, XP, purchase count, money spent, kill-streak count, last kill streak,
// biggest win multiple) and the play-time text.
#include <string>

class MixPanel {
public:
    // The session-start event is not sent: returns at once.
    static void logSessionStartEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                     int killStreakCount, int lastKillStreak, int biggestWinX,
                                     std::string playTime, int playCount);

    // "logSessionEndEvent" "(IIIIIIIILjava/lang/String;FIIIIIIIIIIIIIIII)V": the snapshot, the
    // credits ratio of the session and sixteen session figures, in this order.
    static void logSessionEndEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                   int killStreakCount, int lastKillStreak, int biggestWinX,
                                   std::string playTime, float creditsRatio, int spinCount, int statueWinCount,
                                   int featureWinCount, int jackpotWinCount, int wagered, int creditsTotal,
                                   int reservedCountA, int credit345, int wildCredit, int levelUpCredit,
                                   int cardCredit, int returnBonusCredit, int reservedCountB, int bigWinCount,
                                   int iapCredit, int sessionSeconds);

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

    // "logFriendsShareEvent" "(IIIIIIIILjava/lang/String;II)V": the snapshot and two ints.
    static void logFriendsShareEvent(int credits, int level, int xp, int purchaseTimes, int totalMoneySpent,
                                     int killStreakCount, int lastKillStreak, int biggestWinX, std::string playTime,
                                     int first, int second);

    static constexpr const char* kLevelUpSignature = "(IIIIIIIILjava/lang/String;IIIIIIIIIIII)V";
    static constexpr const char* kFriendsShareSignature = "(IIIIIIIILjava/lang/String;II)V";
    static constexpr const char* kSessionEndSignature = "(IIIIIIIILjava/lang/String;FIIIIIIIIIIIIIIII)V";
    static constexpr const char* kRegistrationSignature = "(IIIIIIIILjava/lang/String;)V";
};

#pragma once
// The daily quests: the lobby rolls a new set once a day.
// Until the quests are built no set has been rolled, so a roll is always due, and a roll pays
// nothing and draws nothing.
class QuestLayer {
public:
    // Seconds until the next roll is due (0: due now).
    static double getTimeToQuestRoll();
    // Pays the finished quests of the last set and draws a new one.
    static void rollQuest();
};

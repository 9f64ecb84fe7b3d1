#pragma once
// The lobby's daily rewards as the headless player plays them, on the live lobby:
//
// - playReturnBonus: the return bonus over the lobby, tapped as it waits (tapReturnBonus) until it
//   has gone; once the server agreed to the collect, "return bonus day 1: credit +30,250 return
//   bonus".
// - reportQuests: the day's four quests as the lobby's roll drew them, a line each.
// - playTimedWheel: the game clock moved on by the wheel's first wait, the fountain tapped, and the
//   timed wheel played through (NEXT, chests until an empty one, NEXT, START, DOUBLE WIN's video,
//   COLLECT, TO LOBBY): "timed wheel: 3 markers, credit +95,000, double win +95,000".
// - playQuestList, playGoals: the quest list and a machine's goals opened over the lobby by their
//   entries, every finished row collected, and closed.
//
// Each step advances the game by the session's own frame step and reports what it did; the
// credits ledger is listened to only while a step runs.
#include <functional>
#include <string>

class ReturnBonusLayer;
class WorldLayer;

class DailyPlay {
public:
    using Step = std::function<bool()>;
    using Report = std::function<void(const std::string&)>;

    DailyPlay(Step step, Report report) : _step(std::move(step)), _report(std::move(report)) {}

    bool playReturnBonus(ReturnBonusLayer* popup);
    bool reportQuests();
    bool playTimedWheel(WorldLayer* lobby);
    bool playQuestList(WorldLayer* lobby);
    bool playGoals(WorldLayer* lobby, int row);

    // Why the last step failed ("" when none did).
    const std::string& why() const { return _why; }

private:
    bool fail(const std::string& why);
    bool stepUntil(const std::function<bool()>& done, double seconds, const std::string& what);

    Step _step;
    Report _report;
    std::string _why;
};

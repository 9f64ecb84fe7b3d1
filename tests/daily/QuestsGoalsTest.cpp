// The daily quests (their roll, targets, progress and claims, and the list popup) and a machine's
// goals (levels reached, the list and its claims).
#include <gtest/gtest.h>

#include <set>

#include "daily/GoalList.h"
#include "daily/GoalsLayer.h"
#include "daily/QuestLayer.h"
#include "engine/Clock.h"
#include "engine/MenuItem.h"
#include "engine/ScrollView.h"
#include "tests/daily/WheelsFixture.h"

namespace {

using engine::Value;
using engine::ValueMap;

// These tests drive QuestLayer and GoalsLayer through static calls and through their popups, and
// both work on the one profile in record. A test writes statistics or quest entries straight into
// that profile, calls a roll, a claim or a list, and then reads the profile back. Quest state
// lives in record.questInfo and machine statistics in record.betStats, so a test that needs a
// known start resets or overwrites them first. Time comes from a fixed clock that a test moves by
// hand, which lets the daily refresh be checked to the second.
class QuestsGoalsTest : public wheeltest::WheelsTest {
protected:
    void SetUp() override {
        WheelsTest::SetUp();
        engine::Clock::setFixed(1800000000.0);
    }
    // The fixed clock is static state, so real time has to come back here or later tests would run
    // at this one's hour.
    void TearDown() override {
        engine::Clock::useRealTime();
        WheelsTest::TearDown();
    }
    // Returned by reference: writing a key here changes what the next progress or level query
    // reads.
    ValueMap& stats(int row) { return QuestLayer::getMachineStats(row); }
    // Creates the map when the profile has none, so a test about a missing map must query
    // QuestLayer or record directly before it calls this.
    ValueMap& info() {
        if (!record.questInfo) record.questInfo.emplace();
        return *record.questInfo;
    }
    // Dereferenced unchecked: the slot must hold a quest, from rollQuest or setQuests.
    const ValueMap& quest(int slot) { return *QuestLayer::questAt(slot); }
    double X(int slot) { return engine::valueForKey(quest(slot), "X").asDouble(); }
    // The quest's row number within questTable[slot].
    int type(int slot) { return engine::valueForKey(quest(slot), "type").asInt(); }
    // One quest set of the test's own: slot 2's three-of-a-kind on row 3 with X = 5.
    void setQuests() {
        // Emptied first because a quest's slot is its position in this vector; the order of the
        // four calls below decides which slot each one gets.
        info()["quests"] = Value(engine::ValueVector{});
        QuestLayer::addQuest("Scratch a card 2 times", 0, 2, 1, 1, -1, -1);
        QuestLayer::addQuest("Win 100,000 coin on map (MAP)", 0, 100000, 1, 0, 3, -1);
        QuestLayer::addQuest("Get three of a kind 5 times on map (MAP)", 0, 5, 2, 0, 3, -1);
        QuestLayer::addQuest("Place a bet of 5,000 credits or more on map (MAP)", 6, 5000, 2, 1, 3, -1);
        // A claimed flag left from an earlier set would keep the new quest in that slot from
        // paying.
        for (int s = 0; s < 4; ++s) info()["claimed_" + std::to_string(s)] = Value(false);
        // Puts the next roll a full day ahead, so an opened list keeps this set instead of rolling
        // over it.
        info()["last_time"] = Value(engine::Clock::now());
    }
};

TEST_F(QuestsGoalsTest, AFreshProfileRollsFourQuestsOnce) {
    record.questInfo.reset();
    EXPECT_DOUBLE_EQ(QuestLayer::getTimeToQuestRoll(), 0);
    QuestLayer::rollQuest();
    // Checked before info() is used, which would create the map itself and hide a roll that stored
    // nothing.
    ASSERT_TRUE(record.questInfo);
    EXPECT_EQ(engine::valueForKey(info(), "quests").asValueVector().size(), 4u);
    EXPECT_EQ(engine::valueForKey(info(), "times").asInt(), 0);
    EXPECT_DOUBLE_EQ(engine::valueForKey(info(), "last_time").asDouble(), engine::Clock::now());
    EXPECT_DOUBLE_EQ(QuestLayer::getTimeToQuestRoll(), 86400);
    for (int s = 0; s < 4; ++s) EXPECT_FALSE(QuestLayer::isQuestClaimed(s));
    // Slot 0 is tied to no machine, hence -1.
    EXPECT_EQ(engine::valueForKey(quest(0), "param1").asInt(), -1);
    EXPECT_EQ(engine::valueForKey(quest(0), "rewardType").asInt(), 1);
    // The fifth entry is for slot 4, one past the last, which has no rows.
    const int counts[5] = {9, 9, 18, 9, 0};
    for (int s = 0; s < 5; ++s) EXPECT_EQ(QuestLayer::getQuestTypeCount(s), counts[s]);
    EXPECT_EQ(QuestLayer::getQuestTypeCount(-1), 0);
}

TEST_F(QuestsGoalsTest, TheDrawsKeepToTheirRows) {
    record.level = 20;
    std::set<int> slot1Row0;
    bool hardWithTimesTwo = false;
    for (int round = 0; round < 400; ++round) {
        // Set before each roll, so the draw does not depend on what the previous roll left there.
        info()["times"] = Value(round < 300 ? 0 : 2);
        QuestLayer::rollQuest();
        for (int s = 0; s < 4; ++s) {
            const double* row = questTable[s][type(s)];
            if (round < 300) {
                EXPECT_NE(row[0], 2) << "difficulty 2 with times 0";
            } else {
                // Which row comes up is chance, so a single difficulty 2 row in the last 100
                // rounds is enough.
                hardWithTimesTwo |= row[0] == 2;
            }
            EXPECT_GE(X(s), row[3]) << s << " row " << type(s);  // never below one step
            const double reward = engine::valueForKey(quest(s), "reward").asDouble();
            EXPECT_EQ(reward, row[5]) << "a range min..min+1 pays its minimum";
            const int machine = engine::valueForKey(quest(s), "param1").asInt();
            if (s > 0) {
                EXPECT_TRUE(machine >= 0 && machine <= 1) << machine;  // row 0 open, row 1 the next locked
            }
        }
        if (type(1) == 0) {
            EXPECT_GE(X(1), 300000);
            EXPECT_LE(X(1), 1490000);
            EXPECT_EQ(static_cast<long>(X(1)) % 10000, 0);
            // Steps of 10,000 from 300,000 to 1,490,000 allow 120 targets; more than five
            // different ones show that the target really varies.
            slot1Row0.insert(static_cast<int>(X(1)));
        }
    }
    EXPECT_TRUE(hardWithTimesTwo);
    EXPECT_GT(slot1Row0.size(), 5u);

    // Slot 1's rows 6..8 at level 0: steps above their minimum, raised to one step.
    record.level = 0;
    for (int round = 0; round < 300; ++round) {
        QuestLayer::rollQuest();
        if (type(1) >= 6) {
            EXPECT_GE(X(1), questTable[1][type(1)][3]);
        }
    }
}

TEST_F(QuestsGoalsTest, ProgressIsReadNowAndAQuestPaysOnce) {
    record.locationUnlocked[0] = true;
    setQuests();
    stats(3)["3_win_times"] = Value(3);
    // 3 of 5 wins is 60 %, and the claim that follows must pay nothing below 100 %.
    EXPECT_EQ(QuestLayer::getQuestPercent(2), 60);
    QuestLayer::claimQuest(2);
    EXPECT_EQ(record.scratchCount, 0);
    stats(3)["3_win_times"] = Value(6);
    // 6 of 5 is 120 %: the percentage is not capped, so finished means 100 or more.
    EXPECT_EQ(QuestLayer::getQuestPercent(2), 120);
    QuestLayer::claimQuest(2);
    // The first claim pays 2 cards and sets the flag; this one finds the flag, so the total stays
    // 2, not 4.
    QuestLayer::claimQuest(2);
    EXPECT_EQ(record.scratchCount, 2);
    EXPECT_TRUE(QuestLayer::isQuestClaimed(2));
    // Slot 0 counts scratch cards used, whatever its row.
    info()["quests"].asValueVector()[0].asValueMap()["type"] = Value(7);
    record.scratchCountUsed = 1;
    EXPECT_EQ(QuestLayer::getQuestPercent(0), 50);
    EXPECT_EQ(QuestLayer::getQuestPercent(4), 0);
    EXPECT_EQ(QuestLayer::getQuestPercent(-1), 0);
    // A stored target of 0 is never reached and divides nothing.
    info()["quests"].asValueVector()[3].asValueMap()["X"] = Value(0.0);
    EXPECT_EQ(QuestLayer::getQuestPercent(3), 0);

    // 23 h later no roll is due; at 24 h the roll pays the finished quests not yet paid.
    stats(3)["win"] = Value(200000.0);
    engine::Clock::advance(23 * 3600);
    EXPECT_GE(static_cast<int>(QuestLayer::getTimeToQuestRoll()), 1);
    engine::Clock::advance(3600);
    EXPECT_LT(static_cast<int>(QuestLayer::getTimeToQuestRoll()), 1);
    // Slot 0 stands at 50 % and slot 3 at 0 %, so slot 1's single card is the only one added: 2 +
    // 1 = 3.
    QuestLayer::rollQuest();
    EXPECT_EQ(record.scratchCount, 3);  // slot 1 paid its 1; slot 2 was paid already
}

TEST_F(QuestsGoalsTest, TheQuestListOrdersItsRowsAndClaimsOnce) {
    setQuests();
    stats(3)["3_win_times"] = Value(6);
    QuestLayer* popup = QuestLayer::createQuestLayer(0);
    owner->addChild(popup, 10);
    harness.stepSeconds(1);
    ASSERT_EQ(popup->rowSlots.size(), 4u);
    EXPECT_EQ(popup->rowSlots[0], 2);  // done first
    // Rows are in display order and rowSlots maps each to its quest slot. A claim reorders them,
    // so the button is fetched again from rows afterwards.
    engine::MenuItem* collect = daily::goalRowButton(popup->rows[0]);
    ASSERT_NE(collect, nullptr);
    EXPECT_TRUE(wheeltest::endsWith(wheeltest::pictureOf(static_cast<engine::MenuItemSprite*>(collect)->getNormalImage()),
                                    "goals/goal_btn_collect_orange.png"));
    ASSERT_TRUE(tap(collect));
    harness.step(2);
    EXPECT_EQ(record.scratchCount, 2);
    ASSERT_EQ(popup->rowSlots.size(), 4u);
    EXPECT_EQ(popup->rowSlots[3], 2);  // claimed last
    // Calls the handler directly, so the refusal is shown to come from the claim and not from a
    // button that ignores taps.
    popup->onQuestClaim(daily::goalRowButton(popup->rows[3]));
    EXPECT_EQ(record.scratchCount, 2);

    // The list rolls once the refresh time has run out.
    engine::Clock::advance(86400);
    harness.step(2);
    EXPECT_FALSE(QuestLayer::isQuestClaimed(2));
    EXPECT_GT(QuestLayer::getTimeToQuestRoll(), 86000);
    popup->onClose(nullptr);
    harness.stepSeconds(1);
    EXPECT_EQ(QuestLayer::getInstance(), nullptr);
}

TEST_F(QuestsGoalsTest, GoalLevelsAndTheirItems) {
    // No statistics: every kind shows its first level at 0 %.
    engine::ValueVector items = GoalsLayer::listItems(7);
    ASSERT_EQ(items.size(), 5u);
    for (int kind = 0; kind < 5; ++kind) {
        const ValueMap& m = items[kind].asValueMap();
        EXPECT_EQ(engine::valueForKey(m, "achieveId").asInt(), kind);
        EXPECT_EQ(engine::valueForKey(m, "level").asInt(), 0);
        EXPECT_EQ(engine::valueForKey(m, "progress").asInt(), 0);
    }
    const struct { const char* key; double value; int kind, reached; } cases[] = {
        {"5_win_times", 3, 4, 1}, {"5_win_times", 31, 4, 4}, {"4_win_times", 1024, 3, 5},
        {"win", 99999, 0, 1},     {"invest", 1e10, 1, 7},
    };
    for (const auto& c : cases) {
        // Leaves only this case's statistic in place; the last case's invest value stays for the
        // listing below.
        record.betStats.reset();
        stats(7)[c.key] = Value(c.value);
        EXPECT_EQ(GoalsLayer::levelsReached(7, c.kind), c.reached) << c.key << " " << c.value;
    }
    // A kind with every level reached has no next row (its table ends in the 0 marker).
    items = GoalsLayer::listItems(7);  // invest at 1e10: all seven levels of kind 1
    int kind1 = 0;
    for (const Value& v : items)
        if (engine::valueForKey(v.asValueMap(), "achieveId").asInt() == 1) {
            ++kind1;
            EXPECT_EQ(engine::valueForKey(v.asValueMap(), "progress").asInt(), 100);
        }
    EXPECT_EQ(kind1, 7);
}

TEST_F(QuestsGoalsTest, AGoalIsCollectedOnceFromItsList) {
    stats(7)["5_win_times"] = Value(3);
    GoalsLayer* popup = GoalsLayer::createGoalsLayerForLocationAndSymbol(7);
    popup->setOwner(owner);
    owner->addChild(popup, 10);
    harness.stepSeconds(1);
    // Kind 4 has one reached level and its next one, the other four kinds one row each: 2 + 4 = 6.
    ASSERT_EQ(popup->items.size(), 6u);
    const ValueMap& first = popup->items[0].asValueMap();
    EXPECT_EQ(engine::valueForKey(first, "achieveId").asInt(), 4);
    EXPECT_EQ(engine::valueForKey(first, "progress").asInt(), 100);
    const ValueMap& next = popup->items[5].asValueMap();
    EXPECT_EQ(engine::valueForKey(next, "level").asInt(), 1);
    // 3 wins towards a second level of 4 make 75 %.
    EXPECT_EQ(engine::valueForKey(next, "progress").asInt(), 75);

    ASSERT_TRUE(tap(daily::goalRowButton(popup->rows[0])));
    harness.step(2);
    EXPECT_EQ(record.scratchCount, 4);
    // The key holds the machine row 7 first, then level 0 and kind 4 at its end.
    EXPECT_TRUE(engine::valueForKey(*record.achievementUnlockLvl, "7_-1_0_4").asBool());
    ASSERT_EQ(popup->items.size(), 6u);
    // Read from the list again, since collecting moved the row from first to last.
    const ValueMap& done = popup->items[5].asValueMap();
    EXPECT_TRUE(engine::valueForKey(done, "claimed").asBool());
    // The done button pays nothing.
    ASSERT_TRUE(tap(daily::goalRowButton(popup->rows[5])));
    harness.step(2);
    EXPECT_EQ(record.scratchCount, 4);

    popup->onClose(nullptr);
    harness.stepSeconds(1);
    // One code in all: the collect sent the owner nothing, only the close did.
    ASSERT_EQ(owner->codes.size(), 1u);
    EXPECT_EQ(owner->codes[0], kActionClose);
    EXPECT_EQ(GoalsLayer::getInstance(), nullptr);
}

}  // namespace

// A machine's eleven achievements: their thresholds, the count of done ones and the high-roller
// unlock it opens (on the machine's own row, also for the second high-roller machine), and the
// popup that lists them.
#include <gtest/gtest.h>

#include <string>

#include "catalogue/AssetAccess.h"
#include "engine/Label.h"
#include "daily/AchievementsLayer.h"
#include "engine/ScrollView.h"
#include "state/MachineStats.h"
#include "state/ProfileSync.h"
#include "app/player/PlayerTaps.h"
#include "tests/slot/PopupTestFixture.h"

namespace {

using engine::Value;
using engine::ValueMap;

// Fixture that writes machine statistics straight into record.betStats and reads back what
// AchievementsLayer makes of them. The statistics are nested maps with text keys: the row, then
// the symbol, then a counter such as "3_win_times". Counters for the whole machine, such as
// "invest", sit directly in the row's entry.
class AchievementsTest : public popuptest::PopupTest {
protected:
    AchievementsTest() : PopupTest(1000) {}

    // The statistics of a row's machine entry (symbol -1) or of one of its symbol maps, made when missing.
    ValueMap& stats(int row, int symbol) {
        // Every level is created on demand, and a value that is not a map is replaced by an empty
        // one. The result is a reference into the record, so assigning through it changes what the
        // code under test reads; it must not be kept across betStats.reset().
        if (!record.betStats) record.betStats.emplace();
        Value& entry = (*record.betStats)[std::to_string(row)];
        if (!entry.isMap()) entry = Value(ValueMap{});
        if (symbol < 0) return entry.asValueMap();
        Value& map = entry.asValueMap()[std::to_string(symbol)];
        if (!map.isMap()) map = Value(ValueMap{});
        return map.asValueMap();
    }
    // Reaches achievement id on a row.
    void complete(int row, int id) {
        struct Reach { int symbol; const char* key; double value; };
        // Indexed by achievement id, so the order has to follow the list. Each value is exactly
        // the target, and every entry uses a different symbol, so completing one achievement
        // cannot overwrite the counter of another.
        static const Reach reach[kAchievementCount] = {
            {12, "3_win_times", 5},  {10, "4_win_times", 3}, {11, "5_win_times", 3},  {2, "3_win_times", 20},
            {6, "4_win_times", 50},  {8, "4_win_times", 40}, {5, "3_win_times", 200}, {-1, "invest", 1e8},
            {0, "3_win_times", 100}, {7, "5_win_times", 8},  {4, "3_win_times", 100},
        };
        stats(row, reach[id].symbol)[reach[id].key] = Value(reach[id].value);
    }
    int done(int row, int id) {
        // The list is built anew on each call, so the answer reflects the record as it stands now.
        return engine::valueForKey(AchievementsLayer::getAchievements(row)[id].asValueMap(), "done").asInt();
    }
};

TEST_F(AchievementsTest, TheListOfAFreshMachineAndItsTexts) {
    const engine::ValueVector items = AchievementsLayer::getAchievements(4);
    ASSERT_EQ(items.size(), 11u);
    // all is the target and symbolid the symbol counted; the spending goal belongs to no symbol
    // and has -1.
    const struct { int all, symbolid; const char* description; } expected[11] = {
        {5, 12, "Win the jackpot 5 times"}, {3, 10, "Win free spins 3 times"}, {3, 11, "Play bonus game 3 times"},
        {20, 2, "Get 3            on a line"}, {50, 6, "Get 4            on a line"}, {40, 8, "Get 4            on a line"},
        {200, 5, "Get 3            on a line"}, {100000000, -1, "Spend 100,000,000 coins"},
        {100, 0, "Get 3            on a line"}, {8, 7, "Get 5            on a line"}, {100, 4, "Get 3            on a line"},
    };
    for (int i = 0; i < 11; ++i) {
        const ValueMap& item = items[i].asValueMap();
        EXPECT_EQ(engine::valueForKey(item, "id").asInt(), i);
        EXPECT_EQ(engine::valueForKey(item, "done").asInt(), 0) << i;
        EXPECT_EQ(engine::valueForKey(item, "all").asInt(), expected[i].all) << i;
        EXPECT_EQ(engine::valueForKey(item, "symbolid").asInt(), expected[i].symbolid) << i;
        EXPECT_EQ(engine::valueForKey(item, "description").asString(), expected[i].description) << i;
    }
    EXPECT_EQ(AchievementsLayer::getAchievementDoneCount(4), 0);
    EXPECT_FALSE(AchievementsLayer::isAchievementDoneForLevel(4));

    // The machine's own bonus game when the list names it.
    bonusGameNames[locationTable[4].id] = "Temple Run";
    EXPECT_EQ(engine::valueForKey(AchievementsLayer::getAchievements(4)[2].asValueMap(), "description").asString(),
              "Play Temple Run 3 times");
    bonusGameNames[locationTable[4].id].clear();
}

TEST_F(AchievementsTest, EachAchievementTurnsDoneAtItsTarget) {
    // Each case stands one short of its target and then on it. Free spins and the bonus game use
    // other win lengths here than in complete(), so those counters are shown to count at more than
    // one length.
    const struct { int id, symbol; const char* key; double below, at; } cases[] = {
        {0, 12, "5_win_times", 4, 5},           // jackpot wins of any length add up
        {1, 10, "3_win_times", 2, 3},
        {2, 11, "4_win_times", 2, 3},
        {3, 2, "3_win_times", 19, 20},
        {4, 6, "4_win_times", 49, 50},
        {5, 8, "4_win_times", 39, 40},
        {6, 5, "3_win_times", 199, 200},
        {7, -1, "invest", 99999999, 100000000},
        {8, 0, "3_win_times", 99, 100},
        {9, 7, "5_win_times", 7, 8},
        {10, 4, "3_win_times", 99, 100},
    };
    for (const auto& c : cases) {
        // Starts each case with no statistics; otherwise achievements left over from earlier cases
        // would raise the done count above 1.
        record.betStats.reset();
        stats(6, c.symbol)[c.key] = Value(c.below);
        EXPECT_EQ(done(6, c.id), 0) << c.id;
        stats(6, c.symbol)[c.key] = Value(c.at);
        EXPECT_EQ(done(6, c.id), 1) << c.id;
        EXPECT_EQ(AchievementsLayer::getAchievementDoneCount(6), 1) << c.id;
    }
}

TEST_F(AchievementsTest, AllElevenUnlockTheHighRollerMachineAfterTheRow) {
    // Ten of eleven are completed first, to show that a single open achievement keeps the next
    // machine locked.
    for (int id = 0; id < 10; ++id) complete(20, id);
    EXPECT_EQ(AchievementsLayer::getAchievementDoneCount(20), 10);
    EXPECT_FALSE(AchievementsLayer::isAchievementDoneForLevel(20));
    complete(20, 10);
    EXPECT_EQ(AchievementsLayer::getAchievementDoneCount(20), 11);
    EXPECT_TRUE(AchievementsLayer::isAchievementDoneForLevel(20));

    // The restore's test gets a machine kind and reads that kind's row: Neverland (row 21) opens
    // from Las Vegas (kind 12, row 20), not from row 12.
    EXPECT_TRUE(isAchievementDoneForLevel(kMachineLasVegas));
    EXPECT_FALSE(isAchievementDoneForLevel(kMachineArabianNight));
    EXPECT_FALSE(isAchievementDoneForLevel(kMachineNone));
    applyLocationUnlocks();
    EXPECT_TRUE(record.locationUnlocked[21]);

    // The flag was set by the call above, so it is cleared before showing that the next call does
    // not set it. Las Vegas is kind 12, so code that mistook the kind for a row would find row 12
    // complete and open Neverland.
    record.locationUnlocked[21] = false;
    record.betStats.reset();
    for (int id = 0; id < 11; ++id) complete(12, id);  // all done on row 12 only
    applyLocationUnlocks();
    EXPECT_FALSE(record.locationUnlocked[21]);
}

TEST_F(AchievementsTest, ThePopupListsTheProgressAndReportsItsClose) {
    // One counter lies below its target and one above, to show both plain progress and the cap:
    // 250,000,000 spent is displayed as 100000000.
    stats(4, 2)["3_win_times"] = Value(7);
    stats(4, -1)["invest"] = Value(250000000.0);
    AchievementsLayer* popup = AchievementsLayer::createSceneForLocationAndSymbol(4);
    ASSERT_NE(popup, nullptr);
    popup->setOwner(owner);
    owner->addChild(popup, 200);
    harness.stepSeconds(0.8);

    // Row texts: the progress towards the target (never past it), from the top of the list.
    std::vector<std::string> plates;
    // Labels are collected exactly three levels down: row, part, text. Expecting eleven means one
    // such label per row, so a change in how the rows are nested shows up here first.
    for (engine::Node* row : popup->list->getContainer()->getChildren())
        for (engine::Node* part : row->getChildren())
            for (engine::Node* text : part->getChildren())
                if (auto* label = dynamic_cast<engine::Label*>(text)) plates.push_back(label->getString());
    ASSERT_EQ(plates.size(), 11u);
    EXPECT_EQ(plates[0], "0 of 5");
    EXPECT_EQ(plates[3], "7 of 20");
    EXPECT_EQ(plates[7], "100000000 of 100,000,000");
    EXPECT_EQ(popup->list->getContentOffset(), popup->list->minContainerOffset());

    std::string miss;
    ASSERT_TRUE(tapMenuItem(popup->closeButton, &miss)) << miss;
    EXPECT_TRUE(owner->codes.empty()) << "the owner hears of it after the close animation";
    harness.stepSeconds(0.8);
    ASSERT_EQ(owner->codes.size(), 1u);
    EXPECT_EQ(owner->codes[0], kActionClose);
    // The popup has left its owner by now, so the popup pointer should not be used after this
    // point.
    EXPECT_TRUE(owner->getChildren().empty());
}

}  // namespace

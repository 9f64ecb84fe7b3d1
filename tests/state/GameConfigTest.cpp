/*
 * Runs loadGameConfig against fixture folders and the app's own file, then inspects the GameData
 * record it fills. The fixture points the global _cData at its own record, fixes the random seed
 * and narrows the file search to one folder, so a result depends on that folder and the record
 * alone. A load on a record not yet initialized first resets it to first-run defaults and then
 * lays the file's values over them. A load on an initialized record keeps progress such as XP but
 * applies the file's values again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "state/GameConfig.h"
#include "state/GameData.h"

namespace {

class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogQuiet(true);
        // The record pointer and the search paths are shared by the whole process, so both are
        // saved before being replaced. Without the restore in TearDown, later tests would search
        // this test's folder and _cData would point at a destroyed record.
        _savedData = _cData;
        _savedPaths = engine::FileUtils::getInstance()->getSearchPaths();
        record = GameData{};
        _cData = &record;
        engine::Random::seed(7);
    }
    void TearDown() override {
        engine::FileUtils::getInstance()->setSearchPaths(_savedPaths);
        _cData = _savedData;
        engine::setLogQuiet(false);
    }
    // Loads the configuration file from one folder only.
    void loadFrom(const std::string& folder) {
        // The list is replaced, not extended, so a file missing from the folder cannot be found in
        // another one.
        engine::FileUtils::getInstance()->setSearchPaths({folder});
        loadGameConfig();
    }
    static std::string fixture(const char* name) { return std::string(TEST_DATA_DIR) + "/state/" + name; }

    GameData record;

private:
    GameData* _savedData = nullptr;
    std::vector<std::string> _savedPaths;
};

// Holds the checks shared by every load that found no usable file. Values a test wants to tie to
// its own case, such as credits and stageLength, stay with the caller.
void expectFirstRunDefaults(const GameData& d) {
    EXPECT_TRUE(d.initialized);
    EXPECT_EQ(d.level, 0);
    EXPECT_EQ(d.luckLastPlace, 99);
    EXPECT_EQ(d.luckHistory.num, 6);
    // The bits are drawn at random, so only their range is checked here; a separate test checks
    // that they repeat for a seed.
    for (int v : d.luckHistory.data) EXPECT_TRUE(v == 0 || v == 1);
    for (int row = 0; row < GameData::kLocationRows; ++row) {
        EXPECT_EQ(d.locationUnlocked[row], row == 0 || row == 20) << row;
    }
    // A failed ASSERT leaves this helper only, not the calling test. That is enough to keep the
    // dereferences below from touching an empty optional.
    ASSERT_TRUE(d.betStats.has_value());
    ASSERT_TRUE(d.achievementUnlockLvl.has_value());
    ASSERT_TRUE(d.questInfo.has_value());
    EXPECT_TRUE(d.betStats->empty());
    EXPECT_TRUE(d.questInfo->empty());
    EXPECT_EQ(d.stageNextCount, 8);
}

TEST_F(GameConfigTest, MissingFileLeavesTheFirstRunDefaults) {
    // The flag is global and an earlier test may have left it true, so it is cleared to show that
    // this load sets it. It is set even when no file is found.
    configLoaded = false;
    loadFrom(fixture("no_such_folder"));
    EXPECT_TRUE(configLoaded);
    expectFirstRunDefaults(record);
    EXPECT_EQ(record.credits, 0.0);
    EXPECT_EQ(record.stageLength, 33);
    EXPECT_EQ(record.noLossToSwitch, 100);
    EXPECT_EQ(record.orbBonusPerStage, 25);
    EXPECT_EQ(record.moneyForSwitchBackRange, 0.2);
    EXPECT_EQ(record.moneyForSwitchBackMinimum, 0.1);
    EXPECT_EQ(record.endSpinCountMin, 15.0);
    EXPECT_EQ(record.endSpinCountMinRange, 5.0);
    EXPECT_EQ(record.numNoLosses2SwitchEndMin, 10);
    EXPECT_EQ(record.numNoLosses2SwitchEndRange, 20);
    for (const auto& row : record.symbolPayouts)
        for (float v : row) EXPECT_EQ(v, 0.0f);
}

TEST_F(GameConfigTest, UnreadableFilesCountAsEmpty) {
    for (const char* folder : {"config_malformed", "config_not_a_dict"}) {
        // A fresh record has initialized false again, so the second folder goes through the reset
        // as well. The 777 credits then show that the reset ran.
        record = GameData{};
        record.credits = 777;
        loadFrom(fixture(folder));
        expectFirstRunDefaults(record);
        EXPECT_EQ(record.credits, 0.0) << folder;  // cleared by the reset; no "Bet" was read
        EXPECT_EQ(record.stageLength, 33) << folder;
    }
}

TEST_F(GameConfigTest, FirstRunResetClearsTheRecordWithTheLocalResults) {
    record.credits = 5;
    record.level = 40;
    record.XP = 12;
    record.lizardBank = 3;
    record.reelStrips[1].assign(110, 4);
    record.locationUnlocked[7] = true;
    record.bonusSpinResult = 11.5;  // read by the loading scene from "bscr", "ksr" and "jpcr"
    record.killStreakResult = 2.0;
    record.jackpotSpinResult = 300.0;
    loadFrom(fixture("no_such_folder"));
    expectFirstRunDefaults(record);
    EXPECT_EQ(record.credits, 0.0);
    EXPECT_EQ(record.XP, 0.0);
    EXPECT_EQ(record.lizardBank, 0.0);
    EXPECT_TRUE(record.reelStrips[1].empty());
    EXPECT_EQ(record.bonusSpinResult, 0.0);
    EXPECT_EQ(record.killStreakResult, 0.0);
    EXPECT_EQ(record.jackpotSpinResult, 0.0);
}

TEST_F(GameConfigTest, LuckBitsComeFromTheSeededGenerator) {
    loadFrom(fixture("no_such_folder"));
    // Taken as a copy, because the record is overwritten before the second load.
    const lrHistoryType first = record.luckHistory;
    record = GameData{};
    // The first load has already drawn numbers, so the generator must go back to the seed used in
    // SetUp for the same bits to come out.
    engine::Random::seed(7);
    loadFrom(fixture("no_such_folder"));
    for (int i = 0; i < 6; ++i) EXPECT_EQ(record.luckHistory.data[i], first.data[i]) << i;
}

TEST_F(GameConfigTest, EdgeFileFillsRowsInOrderAndDropsWhatDoesNotFit) {
    loadFrom(fixture("config_edge"));
    const auto& p = record.symbolPayouts;
    // Row 0 from the first array; the empty second array and the non-array take no row.
    EXPECT_EQ(p[0][0], 1.0f);
    EXPECT_EQ(p[0][2], 3.0f);
    EXPECT_EQ(p[1][0], 4.0f);  // its fourth value is dropped
    EXPECT_EQ(p[1][2], 6.0f);
    EXPECT_EQ(p[2][0], 30.0f);
    // Row 2 starts with 30 and row 12 with 130, ten per row, so a row skipped or taken twice in
    // between would shift this value.
    EXPECT_EQ(p[12][0], 130.0f);
    EXPECT_EQ(p[12][2], 132.0f);  // rows past 12 (140.., 150..) are dropped

    const auto& r = record.reelConfigs;
    // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2, where rounding down would give
    // -3.
    EXPECT_EQ(r[0][0][0], 2);   // 2.9
    EXPECT_EQ(r[0][0][1], -2);  // -2.9
    EXPECT_EQ(r[0][0][2], 7);
    EXPECT_EQ(r[0][0][3], 2147483647);   // out of range: held at the int limits
    EXPECT_EQ(r[0][0][4], -2147483647 - 1);
    EXPECT_EQ(r[0][1][4], 5);   // the empty array takes no row; the sixth value is dropped
    EXPECT_EQ(r[0][2][0], 0);
    EXPECT_EQ(r[0][12][0], 10);  // rows past 12 dropped
    EXPECT_EQ(r[1][0][0], 3);
    EXPECT_EQ(r[1][0][1], 3);
    EXPECT_EQ(r[1][0][2], 0);   // a short row fills what it has
    // Tables 2 and 3 stay at zero, so rows dropped from the first two do not spill into them.
    for (int k : {2, 3})
        for (const auto& row : r[k])
            for (int v : row) EXPECT_EQ(v, 0) << k;

    EXPECT_EQ(record.credits, 5000.0);               // "Bet" with "z_value"
    EXPECT_EQ(record.noLossToSwitch, 150);           // 150.7 truncated
    EXPECT_EQ(record.numNoLosses2SwitchEndMin, 7);   // 7.9 as an integer
    EXPECT_EQ(record.endSpinCountMin, 18.5);         // a numeric text is taken as its number
    EXPECT_EQ(record.stageLength, 40);
    EXPECT_EQ(record.orbBonusPerStage, 25);          // missing: the default stays
    EXPECT_EQ(record.stageNextCount, 8);             // level index 0
}

TEST_F(GameConfigTest, LaterCallsKeepTheRecordAndSetTheStageOfTheLevel) {
    loadFrom(fixture("config_edge"));
    record.credits = 123;
    record.XP = 50;
    // Levels outside the table use its nearest end: 5 and 7 both give 40, and -2 gives 8 just as 0
    // does.
    const struct { int level; int stage; } cases[] = {{0, 8}, {3, 20}, {4, 25}, {5, 40}, {7, 40}, {-2, 8}};
    for (const auto& c : cases) {
        // The level must be set before the load, which derives stageNextCount from it. It survives
        // only because the load above has already initialized the record; a first-run reset would
        // put it back to 0.
        record.level = c.level;
        loadFrom(fixture("config_edge"));
        EXPECT_EQ(record.stageNextCount, c.stage) << c.level;
        EXPECT_EQ(record.credits, 5000.0) << c.level;  // "Bet" sets the credits at every call
        EXPECT_EQ(record.XP, 50.0) << c.level;
    }
}

TEST_F(GameConfigTest, BetWithoutValueGivesNoCredits) {
    loadFrom(fixture("config_edge"));
    // Starting from 5000 on an initialized record proves that the second load itself writes the 0,
    // since no reset runs any more.
    ASSERT_EQ(record.credits, 5000.0);
    loadFrom(fixture("config_bet_without_value"));
    EXPECT_EQ(record.credits, 0.0);
    EXPECT_EQ(record.orbBonusPerStage, 30);
}

TEST_F(GameConfigTest, TheAppsConfigurationFillsEveryTable) {
    loadFrom(SLOTGAME_RESOURCES_DIR);
    // This file may be retuned, so the checks ask for order and sign rather than exact figures:
    // each paying symbol must pay strictly more from one column to the next.
    for (int s = 0; s <= 9; ++s) {  // the paying symbols
        EXPECT_GT(record.symbolPayouts[s][0], 0.0f) << s;
        EXPECT_LT(record.symbolPayouts[s][0], record.symbolPayouts[s][1]) << s;
        EXPECT_LT(record.symbolPayouts[s][1], record.symbolPayouts[s][2]) << s;
    }
    for (int k = 0; k < GameData::kReelConfigs; ++k)
        for (int row = 0; row < GameData::kReelConfigRows; ++row)
            for (int reel = 0; reel < GameData::kReelCount; ++reel)
                EXPECT_GT(record.reelConfigs[k][row][reel], 0) << k << " " << row << " " << reel;
    EXPECT_EQ(record.credits, 0.0);  // the app's file carries no starting balance
    EXPECT_GT(record.stageLength, 25);
    EXPECT_GT(record.noLossToSwitch, 0);
    EXPECT_GT(record.endSpinCountMin, 0.0);
}

TEST_F(GameConfigTest, WithoutARecordOnlyTheFlagIsSet) {
    // TearDown puts the saved pointer back, so clearing it here does not leak into other tests.
    _cData = nullptr;
    configLoaded = false;
    loadFrom(SLOTGAME_RESOURCES_DIR);
    EXPECT_TRUE(configLoaded);
}

}  // namespace

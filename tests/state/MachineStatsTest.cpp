// Per-machine statistics, the side feature of each machine and the river event window.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "catalogue/ServerConfig.h"
#include "engine/Clock.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "state/GameData.h"
#include "state/MachineStats.h"
#include "state/ProfileSync.h"
#include "support/DevServerFixture.h"

using engine::Value;
using engine::ValueMap;

namespace {

class MachineStatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogQuiet(true);
        _savedData = _cData;
        _cData = &record;
        profileRestored = false;  // the event start's upload stays local here
    }
    void TearDown() override {
        _cData = _savedData;
        engine::setLogQuiet(false);
    }

    const ValueMap& entry(int row) { return record.betStats->at(std::to_string(row)).asValueMap(); }
    const ValueMap& symbolMap(int row, int symbol) { return entry(row).at(std::to_string(symbol)).asValueMap(); }
    static double stat(const ValueMap& map, const char* key) { return engine::valueForKey(map, key).asDouble(); }

    GameData record;
    engine::ScopedClock clock{1700000000.0};

private:
    GameData* _savedData = nullptr;
};

TEST_F(MachineStatsTest, ReadingAMachineNeverRecordedGivesZeroAndCreatesNothing) {
    for (unsigned kind = 0; kind <= 8; ++kind) {
        EXPECT_EQ(getMachineWinTimes(3, -1, kind), 0.0) << kind;
        EXPECT_EQ(getMachineWinTimes(3, 9, kind), 0.0) << kind;
    }
    EXPECT_FALSE(record.betStats.has_value());
    record.betStats.emplace();
    recordMachineResult(3, -1, 0, 10, 5);
    EXPECT_EQ(getMachineWinTimes(3, 9, kMachineStatWins3), 0.0);
    EXPECT_EQ(entry(3).count("9"), 0u) << "reading a symbol creates no symbol map";
    EXPECT_EQ(record.betStats->size(), 1u);

    GameData* saved = _cData;
    _cData = nullptr;
    EXPECT_EQ(getMachineWinTimes(3, -1, kMachineStatWin), 0.0);
    _cData = saved;
}

TEST_F(MachineStatsTest, SymbolWinCountsInTheSymbolMapAndTheMachineEntry) {
    recordMachineResult(4, 5, 4, 300, 100);
    const ValueMap& machine = entry(4);
    EXPECT_EQ(stat(machine, "4_win_times"), 1);
    for (const char* key : {"3_win_times", "5_win_times", "win", "invest", "invest_times", "max_single_win",
                            "max_ratio", "max_bet"}) {
        EXPECT_EQ(stat(machine, key), 0) << key;
    }
    const ValueMap& symbol = symbolMap(4, 5);
    const std::map<std::string, double> expected = {
        {"3_win_times", 0}, {"4_win_times", 1}, {"5_win_times", 0}, {"win", 300}, {"invest", 100},
        {"invest_times", 0}, {"max_single_win", 300}, {"max_ratio", 3}, {"max_bet", 100},
    };
    EXPECT_EQ(symbol.size(), expected.size());
    for (const auto& [key, value] : expected) EXPECT_EQ(stat(symbol, key.c_str()), value) << key;
    EXPECT_EQ(getMachineWinTimes(4, 5, kMachineStatWins4), 1);
    EXPECT_EQ(getMachineWinTimes(4, 5, kMachineStatMaxRatio), 3);
    EXPECT_EQ(getMachineWinTimes(4, 5, kMachineStatWinsAll), 1);
}

TEST_F(MachineStatsTest, RunTotalsCountStakesOnlyWhenPositive) {
    recordMachineResult(2, -1, 0, 500, 100);
    recordMachineResult(2, -1, 0, 500, 100);
    recordMachineResult(2, -1, 0, 0, 100);
    const ValueMap& machine = entry(2);
    EXPECT_EQ(stat(machine, "invest_times"), 3);
    EXPECT_EQ(stat(machine, "invest"), 300);
    EXPECT_EQ(stat(machine, "win"), 1000);
    EXPECT_EQ(stat(machine, "max_single_win"), 500);
    EXPECT_EQ(stat(machine, "max_ratio"), 5);
    EXPECT_EQ(stat(machine, "max_bet"), 100);

    recordMachineResult(2, -1, 0, 800, 0);  // a run with no stake
    EXPECT_EQ(stat(entry(2), "win"), 1800);
    EXPECT_EQ(stat(entry(2), "max_single_win"), 800);
    EXPECT_EQ(stat(entry(2), "invest_times"), 3);
    EXPECT_EQ(stat(entry(2), "max_ratio"), 5);
    EXPECT_EQ(getMachineWinTimes(2, -1, kMachineStatInvestTimes), 3);
    EXPECT_EQ(getMachineWinTimes(2, -1, kMachineStatInvest), 300);
}

TEST_F(MachineStatsTest, CountsOutsideThreeToFiveChangeNoCounter) {
    for (unsigned count : {0u, 2u, 6u, static_cast<unsigned>(-1)}) recordMachineResult(1, 7, count, 50, 10);
    EXPECT_EQ(getMachineWinTimes(1, 7, kMachineStatWinsAll), 0);
    EXPECT_EQ(getMachineWinTimes(1, -1, kMachineStatWinsAll), 0);
    EXPECT_EQ(stat(symbolMap(1, 7), "win"), 200);
    EXPECT_EQ(stat(symbolMap(1, 7), "invest"), 40);
    for (const auto& [key, value] : symbolMap(1, 7)) EXPECT_NE(key, "2_win_times");

    // A line of five of symbol 4 with three wilds, recorded for the symbol and for the wild.
    recordMachineResult(1, 4, 5, 90, 10);
    recordMachineResult(1, 9, 3, 90, 10);
    EXPECT_EQ(getMachineWinTimes(1, -1, kMachineStatWins5), 1);
    EXPECT_EQ(getMachineWinTimes(1, -1, kMachineStatWins3), 1);
    EXPECT_EQ(getMachineWinTimes(1, 4, kMachineStatWins5), 1);
    EXPECT_EQ(getMachineWinTimes(1, 9, kMachineStatWins3), 1);
}

TEST_F(MachineStatsTest, MaximaOnlyRiseOnGreaterValuesAndMissingKeysCountFromZero) {
    // An entry from an older profile: a number kind of its own and keys missing.
    record.betStats = ValueMap{{"6", Value(ValueMap{{"win", Value(10)}, {"3_win_times", Value(2.0)}})}};
    recordMachineResult(6, -1, 0, 40, 20);
    recordMachineResult(6, -1, 0, 40, 20);
    const ValueMap& machine = entry(6);
    EXPECT_EQ(stat(machine, "win"), 90);
    EXPECT_EQ(stat(machine, "max_single_win"), 40);
    EXPECT_EQ(stat(machine, "max_ratio"), 2);
    EXPECT_EQ(stat(machine, "invest_times"), 2);
    EXPECT_EQ(getMachineWinTimes(6, -1, kMachineStatWins3), 2);

    // Members of the wrong kind (a damaged profile) are replaced, never read as a map.
    record.betStats = ValueMap{{"6", Value(5)}, {"7", Value(ValueMap{{"2", Value("x")}})}};
    EXPECT_EQ(getMachineWinTimes(6, -1, kMachineStatWin), 0);
    EXPECT_EQ(getMachineWinTimes(7, 2, kMachineStatWin), 0);
    recordMachineResult(6, 3, 3, 10, 5);
    recordMachineResult(7, 2, 3, 10, 5);
    EXPECT_EQ(getMachineWinTimes(6, 3, kMachineStatWins3), 1);
    EXPECT_EQ(getMachineWinTimes(7, 2, kMachineStatWins3), 1);
}

TEST_F(MachineStatsTest, ResetZeroesAnEntryAndItsSymbolsOnly) {
    recordMachineResult(5, 2, 3, 100, 10);
    recordMachineResult(5, -1, 0, 100, 10);
    resetMachineStats(5);
    resetMachineStats(8);
    const ValueMap& machine = entry(5);
    EXPECT_EQ(machine.size(), 9u);
    for (const auto& [key, value] : machine) EXPECT_EQ(value.asDouble(), 0) << key;
    EXPECT_EQ(record.betStats->count("8"), 0u);
}

// ---- The river event -----------------------------------------------------------------------------

TEST_F(MachineStatsTest, FirstCheckStartsTheEventAndLaterChecksReportTheirFixedRest) {
    recordMachineResult(4, 2, 3, 100, 10);
    record.riverAchievementsDone[3] = 5;
    record.riverDialogShown = 1;
    record.richStatus = false;
    EXPECT_EQ(riverSecondsLeft(), -1.0);  // started, not reported without the rich status
    EXPECT_EQ(record.riverIsActive, 1);
    EXPECT_EQ(record.lastRiverActiveTime, 1700000000.0);
    EXPECT_EQ(record.riverAchievementsDone[3], 0);
    EXPECT_EQ(record.riverDialogShown, 0);
    // The statistics stay; the river counts from a baseline taken now.
    EXPECT_EQ(getMachineWinTimes(4, 2, kMachineStatWins3), 1);
    EXPECT_EQ(riverMachineWinTimes(4, 2, kMachineStatWins3), 0);
    ASSERT_TRUE(record.riverBaseline.has_value());
    EXPECT_EQ(record.riverBaseline->count("4"), 1u);
    EXPECT_EQ(record.riverBaseline->count("5"), 0u) << "a machine never played gets no baseline";

    // Every later check counts the event as begun six days less 100 seconds ago.
    record.richStatus = true;
    EXPECT_EQ(riverSecondsLeft(), kRiverSecondsShown);
    EXPECT_EQ(record.lastRiverActiveTime, 1700000000.0 - kRiverEventSeconds + kRiverSecondsShown);

    // The check that starts an event with the rich status set reports the whole six days.
    record.riverIsActive = 0;
    EXPECT_EQ(riverSecondsLeft(), kRiverEventSeconds);
}

TEST_F(MachineStatsTest, TimeNeverRestartsTheEvent) {
    // A running event that began six days and ten seconds ago, with progress on it.
    record.riverIsActive = 1;
    record.richStatus = true;
    record.lastRiverActiveTime = 1700000000.0 - 518410.0;
    record.riverAchievementsDone[3] = 5;
    recordMachineResult(4, -1, 0, 50, 10);
    for (int day = 0; day < 8; ++day) {
        EXPECT_EQ(riverSecondsLeft(), kRiverSecondsShown) << day;
        EXPECT_EQ(checkRiverState(4), kFeatureRiver) << day;
        engine::Clock::advance(86400.0);
    }
    EXPECT_EQ(record.riverAchievementsDone[3], 5);
    EXPECT_EQ(getMachineWinTimes(4, -1, kMachineStatInvestTimes), 1) << "the statistics stay";
}

TEST_F(MachineStatsTest, FeatureOfEveryMachineRowWithAndWithoutTheRiver) {
    struct Row { int row; int kind; bool river; };
    const Row rows[] = {
        {0, 1, false}, {1, 0, true},  {2, 2, false}, {3, 0, false}, {4, 3, true},  {5, 0, true},  {6, 4, true},
        {7, 1, true},  {8, 0, true},  {9, 2, true},  {10, 0, true}, {11, 3, true}, {12, 0, true}, {13, 4, false},
        {14, 0, true}, {15, 4, true}, {16, 2, false}, {20, 1, false}, {21, 0, true},
    };
    record.riverIsActive = 1;
    record.lastRiverActiveTime = 1700000000.0;
    record.richStatus = false;
    for (const auto& r : rows) EXPECT_EQ(checkRiverState(r.row), r.kind) << r.row;
    record.richStatus = true;
    for (const auto& r : rows) EXPECT_EQ(checkRiverState(r.row), r.river ? kFeatureRiver : r.kind) << r.row;

    // Eleven river steps done on a machine: it shows its own feature. The count is the machine's own
    // (a machine that borrows another's feature row keeps its own count; row 21 has entry 18).
    record.riverAchievementsDone[6] = 11;
    EXPECT_EQ(checkRiverState(6), kFeatureMoneyMeter);
    EXPECT_EQ(checkRiverState(15), kFeatureRiver);
    record.riverAchievementsDone[15] = 11;
    EXPECT_EQ(checkRiverState(15), kFeatureMoneyMeter);
    record.riverAchievementsDone[15] = 10;
    EXPECT_EQ(checkRiverState(15), kFeatureRiver);
    record.riverAchievementsDone[18] = 11;
    EXPECT_EQ(checkRiverState(21), kFeatureNone);
    EXPECT_EQ(checkRiverState(12), kFeatureRiver) << "row 12 is not Neverland's entry";

    // Rows without a machine are never passed; they read as no feature and touch nothing.
    for (int row : {17, 22, 24, 25, -1}) EXPECT_EQ(checkRiverState(row), kFeatureNone) << row;
}

// ---- The river baselines ---------------------------------------------------------------------------

TEST_F(MachineStatsTest, TheRiverCountsFromTheBaselineAndTheStatisticsStay) {
    for (int i = 0; i < 30; ++i) recordMachineResult(21, -1, 0, 0, 10);
    recordMachineResult(21, -1, 0, 500, 10);  // a 50x win
    recordMachineResult(21, 9, 4, 40, 10);
    // No baseline yet: the river reads the statistics themselves.
    EXPECT_EQ(riverMachineWinTimes(21, -1, kMachineStatInvestTimes), 31);
    EXPECT_EQ(riverMachineWinTimes(21, -1, kMachineStatMaxRatio), 50);

    setRiverBaseline(21);
    for (unsigned kind = 0; kind <= 7; ++kind) {
        EXPECT_EQ(riverMachineWinTimes(21, -1, kind), 0) << kind;
        EXPECT_EQ(riverMachineWinTimes(21, 9, kind), 0) << kind;
    }
    recordMachineResult(21, -1, 0, 150, 10);  // 15x: below the old maximum, above nothing
    recordMachineResult(21, 9, 4, 40, 10);
    recordMachineResult(21, 12, 3, 40, 10);  // a symbol first recorded after the baseline
    EXPECT_EQ(riverMachineWinTimes(21, -1, kMachineStatInvestTimes), 1);
    EXPECT_EQ(riverMachineWinTimes(21, -1, kMachineStatMaxRatio), 15);
    EXPECT_EQ(riverMachineWinTimes(21, -1, kMachineStatWin), 150);
    EXPECT_EQ(riverMachineWinTimes(21, 9, kMachineStatWins4), 1);
    EXPECT_EQ(riverMachineWinTimes(21, 12, kMachineStatWinsAll), 1);
    // What the achievements read is untouched.
    EXPECT_EQ(getMachineWinTimes(21, -1, kMachineStatInvestTimes), 32);
    EXPECT_EQ(getMachineWinTimes(21, -1, kMachineStatMaxRatio), 50);
    EXPECT_EQ(getMachineWinTimes(21, 9, kMachineStatWins4), 2);

    // Statistics below their baseline (cleared some other way) read 0, never negative.
    resetMachineStats(21);
    EXPECT_EQ(riverMachineWinTimes(21, -1, kMachineStatInvestTimes), 0);
    EXPECT_EQ(riverMachineWinTimes(21, 9, kMachineStatWins4), 0);
}

TEST(RiverUploadTest, EventStartUploadsTheProfileOnce) {
    testsupport::CapturingServer capture;
    ServerConfig::setHost(capture.baseUrl());
    GameData record;
    GameData* saved = _cData;
    _cData = &record;
    profileRestored = true;
    riverSecondsLeft();
    riverSecondsLeft();
    checkRiverState(1);
    ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());
    ASSERT_EQ(capture.requestCount(), 1u);
    EXPECT_EQ(capture.requests().front().path, "/quenara/api/quenara/setUserInfo");
    _cData = saved;
    profileRestored = false;
    engine::setLogQuiet(false);
}

}  // namespace

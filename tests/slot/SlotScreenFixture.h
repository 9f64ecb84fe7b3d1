#pragma once
// A live slot screen for the screen tests: the engine under the test harness, a fresh writable
// directory (and preference store), a game record of the test's own, reel-rule files written from
// a ReelRules description and recorded under "config_file_%d", placeholders of the sizes of the
// game's manifest, and helpers that tap the spin button and step the frames until the screen is
// idle again (tapping the popups that wait for a player), recording every game state seen.
//
// Outcomes are chosen by the reel tables: a table whose rows are all the same row gives that row
// on every row of the field on every spin (setTable on the live screen).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ReelRuleBuilder.h"
#include "app/player/PlayerTaps.h"
#include "catalogue/Globals.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MenuItem.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/TestHarness.h"
#include "engine/UserDefault.h"
#include "lobby/FacebookInterface.h"
#include "slot/GameControllerView.h"
#include "slot/SlotScreenGlobals.h"
#include "slot/math/SlotMath.h"
#include "slot/reels/GameFieldView.h"
#include "slot/reels/ReelGlobals.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "store/AdsManager.h"

namespace slottest {

// Rules whose every spin shows the one row on all four rows: L1 pays 1, 2, 5 line bets for 3, 4, 5,
// F1 awards 2, 3, 4 free spins, B1's bonus draws are 10, 20, 30 stakes; three lines in one step.
inline ReelRules screenRules(const std::string& row = "L1-L2-L3-L4-H1") {
    ReelRules r;
    r.table.assign(8, row);
    r.tableFs.assign(8, "L1-L2-L3-L4-H1");
    r.payouts = {{"L1", {0, 0, 1, 2, 5}},  {"H1", {0, 0, 2, 10, 40}}, {"W1", {0, 0, 5, 10, 50}},
                 {"F1", {0, 0, 2, 3, 4}},  {"B1", {10, 20, 30}},      {"JL", {0, 0, 20, 50, 100}}};
    return r;
}

// The same rules where the scatters that a reel cannot hold twice (below the first row they become
// H4 for free spins, H5 for the bonus) pay one line bet for three, so a run that starts a feature
// also wins lines.
inline ReelRules screenRulesWithPayingScatterRows(const std::string& row) {
    ReelRules r = screenRules(row);
    r.payouts.push_back({"H4", {0, 0, 1, 1, 1}});
    r.payouts.push_back({"H5", {0, 0, 1, 1, 1}});
    return r;
}

class SlotScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/slot-screen-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(dir);
        engine::setLogQuiet(true);
        // The art is missing: placeholders of the sizes the game's manifest gives them.
        ASSERT_TRUE(engine::PlaceholderManifest::getInstance()->load(std::string(SLOTGAME_RESOURCES_DIR) + "/" +
                                                                    engine::PlaceholderManifest::kFileName));
        engine::Random::seed(1234);
        GameControllerView::setFieldGeneratorSeed(99);
        resetPayoutRateModel();
        engine::AudioEngine::getInstance()->reset();
        AdsManager::resetRewardVideos();
        winSize = engine::Size(960, 640);
        fScaleN = fScaleX = fScaleY = 1.0f;
        realN = realX = realY = 960.0 / 1152.0;
        gameCount = 0;
        locationIndex = 1;  // a machine with the progressive jackpot and no side feature
        fbIndex = 0;
        fb_log_status = false;
        profileRestored = false;  // no upload leaves the test
        _newHabar = NewHabarRecord{};
        previous = _cData;
        record = GameData{};
        record.credits = 1000000;
        record.level = 1;
        record.stageLength = 33;
        record.stageNextCount = 8;
        record.orbBonusPerStage = 25;
        record.promoMultiValue = 1000;
        record.anifarmingCount = 500;
        record.noLossToSwitch = record.noLossToSwitchCurrent = 100000;
        record.endSpinCountMin = 15;
        record.endSpinCountMinRange = 5;
        record.riverIsActive = 1;
        record.lastRiverActiveTime = 1700000000.0;
        _cData = &record;
        writeRules(screenRules());
    }

    void TearDown() override {
        harness.director()->reset();
        engine::PlaceholderManifest::getInstance()->clear();
        _cData = previous;
        engine::UserDefault::destroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    void writeRules(const ReelRules& rules) {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        for (int j = 0; j < 3; ++j) {
            const std::string path = dir + "rules_" + std::to_string(j) + ".plist";
            ASSERT_TRUE(files->writeValueMapToFile(rules.build(), path));
            engine::UserDefault::getInstance()->setStringForKey(reelRuleFileKey(j), path);
        }
    }

    // Builds the slot screen as the transition scene does and lets it enter.
    GameControllerView* open() {
        harness.runScene(GameControllerView::scene(), 2);
        return GameControllerView::getInstance();
    }

    GameControllerView* screen() const { return GameControllerView::getInstance(); }

    // Every spin of the live screen shows this row on all rows (base table; free spins keep theirs).
    void setTable(const std::string& row) {
        vorsk_distribution& d = *screen()->distribution;
        for (auto& stop : d.distribution) {
            stop.clear();
            size_t start = 0;
            for (int reel = 0; reel < 5; ++reel) {
                const size_t end = row.find('-', start);
                stop.push_back(vorsk_distribution::symbolIdFromName(row.substr(start, end - start)));
                start = end == std::string::npos ? end : end + 1;
            }
        }
        d.compileTables();
    }

    bool idle() const { return slotScreenIdle(); }

    // Frames until idle, noting each game state that differs from the one before; false when the
    // screen does not come back within the seconds.
    bool stepUntilIdle(double seconds = 300) {
        const double start = harness.director()->getTotalTime();
        int frames = 0;
        while (!idle()) {
            note();
            if (harness.director()->getTotalTime() - start > seconds) return false;
            std::string miss;
            if (++frames % 30 == 0 && !tapWaitingPopup(&miss) && !miss.empty()) ADD_FAILURE() << miss;
            harness.step();
        }
        note();
        return true;
    }

    void note() {
        if (states.empty() || states.back() != record.gameState) states.push_back(record.gameState);
    }

    // Taps the spin button where it is (a failure names what took the tap instead) and plays the
    // run out.
    bool spin() {
        if (!stepUntilIdle()) return false;
        states.clear();
        note();
        std::string miss;
        if (!tapMenuItem(screen()->spinButton, &miss)) {
            ADD_FAILURE() << miss;
            return false;
        }
        note();
        return stepUntilIdle();
    }

    engine::TestHarness harness;
    std::string dir;
    GameData record;
    GameData* previous = nullptr;
    std::vector<int> states;
};

}  // namespace slottest

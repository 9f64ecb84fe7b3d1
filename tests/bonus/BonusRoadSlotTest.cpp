// The bonus road on a live slot screen: the overlay, the curtains, the bonus scene and the rebuilt
// slot screen that credits what the scene composed, once and only after the scene has gone; also
// when the spin left the credits below the bet, and when no bonus scene could be made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "BonusTestSupport.h"
#include "slot/SlotScreenFixture.h"

namespace {

class BonusRoadSlotTest : public slottest::SlotScreenTest {
protected:
    void TearDown() override {
        BonusSceneFrame::compositionDraws = nullptr;
        SlotRules::fieldDrawnHook = nullptr;
        SlotScreenTest::TearDown();
    }

    static bool bonusSceneRunning() {
        return bonustest::bonusLayerOf(engine::Director::getInstance()->getRunningScene()) != nullptr;
    }

    // Taps the spin button of a machine whose every spin wins the bonus game and follows the run
    // to idle, checking that the credits stay put while the bonus scene runs.
    struct Run {
        double stake = 0, afterStake = 0, target = 0, composed = 0, end = 0;
        bool sceneSeen = false, creditsMovedDuringScene = false;
        std::vector<int> states;
    };
    // field: what the run's field gets after the draw (nothing by default).
    Run playBonusRun(const std::function<void(SlotField&)>& field = nullptr) {
        Run r;
        EXPECT_TRUE(stepUntilIdle());
        const double before = record.credits;
        SlotRules::fieldDrawnHook = field;
        EXPECT_TRUE(harness.tap(screen()->spinButton));
        SlotRules::fieldDrawnHook = nullptr;
        r.stake = record.currentBet;
        r.afterStake = record.credits;
        EXPECT_DOUBLE_EQ(before - r.afterStake, r.stake);
        r.target = record.bonusGameWin;
        const double start = harness.director()->getTotalTime();
        int frames = 0;
        while (!idle() && harness.director()->getTotalTime() - start < 300) {
            if (bonusSceneRunning()) {
                if (!r.sceneSeen) r.composed = record.bonusGameWin;
                r.sceneSeen = true;
                r.creditsMovedDuringScene = r.creditsMovedDuringScene || record.credits != r.afterStake;
            }
            if (r.states.empty() || r.states.back() != record.gameState) r.states.push_back(record.gameState);
            if (++frames % 30 == 0) tapWaitingPopup();
            harness.step();
        }
        EXPECT_TRUE(idle());
        r.end = record.credits;
        return r;
    }
};

TEST_F(BonusRoadSlotTest, TheRebuiltScreenCreditsTheComposedWinOnce) {
    struct Case {
        const char* what;
        bool lowCredits;  // the spin leaves the credits below the bet
    };
    const Case cases[] = {{"credits to spare", false}, {"the spin leaves the credits below the bet", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        locationIndex = bonustest::kGreeceRow;
        record.bonusGamesCount = 5;
        record.credits = 1000000;
        writeRules(slottest::screenRules("B1-B1-B1-L1-L2"));
        bonustest::ScriptedDraws draws({{2, 2, 2, 2, 2, 2}});
        BonusSceneFrame::compositionDraws = draws.source();
        ASSERT_NE(open(), nullptr);
        ASSERT_TRUE(stepUntilIdle());
        if (c.lowCredits) record.credits = record.selectedBet + 500.0;
        const Run r = playBonusRun();
        ASSERT_GT(r.target, 0);
        ASSERT_TRUE(r.sceneSeen);
        // Six prizes of 1.5 units: 9 x T / 80, rounded as the ladder rounds.
        EXPECT_DOUBLE_EQ(r.composed, 6 * 1.5 * 10 * std::trunc(r.target / 80 + 0.5));
        EXPECT_FALSE(r.creditsMovedDuringScene);
        EXPECT_DOUBLE_EQ(r.end - r.afterStake, r.composed);
        EXPECT_EQ(record.bonusGameWin, 0);
        // The rebuilt screen stayed in state 6 until the win was booked.
        const auto six = std::find(r.states.begin(), r.states.end(), kGameStateBonusGame);
        ASSERT_NE(six, r.states.end());
        EXPECT_EQ(std::find(six, r.states.end(), kGameStateLowCredits) != r.states.end(), r.end < r.stake);
        EXPECT_EQ(std::count(r.states.begin(), r.states.end(), kGameStateBonusGame), 1);
        harness.runScene(engine::Scene::create(), 2);
    }
}

TEST_F(BonusRoadSlotTest, WithoutABonusSceneANewSlotScreenCreditsTheSpinsWin) {
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    record.gameState = kGameStateBonusGame;
    record.state.bonusSymbolCount = 3;
    record.bonusGameWin = 45000;
    const double before = record.credits;
    engine::RefPtr<GameControllerView> old(screen());
    showBonusScene(nullptr, true, kBonusGameFromSlot);
    harness.step(2);
    ASSERT_NE(screen(), nullptr);
    EXPECT_NE(screen(), old.get());
    ASSERT_TRUE(stepUntilIdle());
    EXPECT_DOUBLE_EQ(record.credits - before, 45000);
}

// A run that wins a bonus game and free spins: the screen the bonus game returns to shows the run's
// field, so its free-spin symbols start the series once the bonus win is booked.
TEST_F(BonusRoadSlotTest, FreeSpinsWonWithTheBonusGamePlayAfterIt) {
    locationIndex = bonustest::kGreeceRow;
    record.bonusGamesCount = 5;
    writeRules(slottest::screenRules("L1-L2-L3-L4-H1"));
    bonustest::ScriptedDraws draws({{2, 2, 2, 2, 2, 2}});
    BonusSceneFrame::compositionDraws = draws.source();
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    const int spinsBefore = record.spinCount;
    const Run r = playBonusRun([](SlotField& field) {
        for (int reel = 0; reel < 3; ++reel) {
            field[0][reel] = kSymbolBonus;
            field[1][reel] = kSymbolFreeSpin;
        }
    });
    ASSERT_TRUE(r.sceneSeen);
    EXPECT_DOUBLE_EQ(r.composed, 6 * 1.5 * 10 * std::trunc(r.target / 80 + 0.5));
    // The run and its two free spins (which pay nothing here), the bonus win once.
    EXPECT_EQ(record.spinCount - spinsBefore, 3);
    EXPECT_EQ(record.freeSpinsLeft, 0);
    EXPECT_DOUBLE_EQ(r.end - r.afterStake, r.composed);
    EXPECT_EQ(record.gameState, kGameStateIdle);
}

}  // namespace

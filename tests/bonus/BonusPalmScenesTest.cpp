// The palm scenes live on the local server's zips, opened as the wheel opens them and played by
// tapping a plant as a player would: what they pay against the win they leave in every branch of
// the selection, the stages in order whatever plant is tapped, the next stage's timing, the frog's
// end (once, after the stage's last prize) and the taps it ignores.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BonusTestSupport.h"
#include "StageTestSupport.h"
#include "bonus/BonusPalmScenes.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

using namespace bonustest;
using namespace stagetest;

namespace {

class PalmSceneTest : public BonusSceneTest {
protected:
    void SetUp() override {
        BonusSceneTest::SetUp();
        record.currentBet = 50;
    }
    void scriptStages(const std::vector<double>& draws) {
        stageDraws = std::make_unique<StageDraws>(draws, kFallback);
        BonusSceneFrame::compositionDraws = stageDraws->source();
    }
    BonusPalmScene* openPalm(int kind, double target, const std::vector<double>& draws) {
        const int row = locationIndexForId(kind);
        writeServerZip(row);
        record.bonusGameWin = target;
        scriptStages(draws);
        return open<BonusPalmScene>(row);
    }
    // Steps until the plants take a tap (at most the seconds); the time waited.
    double waitForPlants(BonusPalmScene* scene, double seconds) {
        const double start = harness.director()->getTotalTime();
        while (!scene->palmItems[0]->isEnabled() && harness.director()->getTotalTime() - start < seconds) harness.step();
        return harness.director()->getTotalTime() - start;
    }
    std::unique_ptr<StageDraws> stageDraws;
};

int fruitsOf(const BonusPalmScene* scene) {
    int n = 0;
    for (int i = 0; i < scene->playedStages; ++i)
        for (int v : scene->stageSlots[i]) n += v >= 1;
    return n;
}

TEST_F(PalmSceneTest, EachBranchPlayedThroughPaysExactlyTheWinItLeaves) {
    struct Case {
        const char* what;
        int kind;
        double target;
        std::vector<double> draws;
        StageSelection::Outcome outcome;
        int played;
        double win;
    };
    const Case cases[] = {
        {"village: an attempt within 12 % taken", kMachineRubies, 3300, joined({kShort, kTaken}), StageSelection::kTaken, 3,
         3000},
        {"village: the best attempt saved", kMachineRubies, 3300, kSavedA, StageSelection::kSaved, 4, 2200},
        {"village: nothing kept, the tenth attempt's frog first with two prizes after it", kMachineRubies, 3300, {},
         StageSelection::kLast, 2, 3100},
        {"village: T 0", kMachineRubies, 0, {}, StageSelection::kLast, 4, 0},
        {"Alice: taken", kMachineAlice, 3300, joined({kShort, kTaken}), StageSelection::kTaken, 3, 3000},
        {"Alice: nothing kept", kMachineAlice, 3300, {}, StageSelection::kLast, 2, 3100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::AudioEngine::getInstance()->reset();
        engine::PlaceholderMissRecorder misses;
        BonusPalmScene* scene = openPalm(c.kind, c.target, c.draws);
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->missingAssets.empty()) << scene->missingAssets.front();
        EXPECT_EQ(scene->selection, c.outcome);
        EXPECT_EQ(scene->playedStages, c.played);
        EXPECT_DOUBLE_EQ(record.bonusGameWin, c.win);

        ASSERT_TRUE(playThrough()) << BonusSceneFrame::phaseName(scene->phase);
        EXPECT_EQ(scene->currentStage, c.played);
        EXPECT_DOUBLE_EQ(scene->displayedWin, c.win);
        EXPECT_DOUBLE_EQ(record.bonusGameWin, c.win);
        EXPECT_EQ(scene->winLabel ? scene->winLabel->getString() : "", numberWithCommas(c.win));
        EXPECT_EQ(played("sound/bonus1-revealprize.mp3"), fruitsOf(scene));
        EXPECT_EQ(played("sound/lucky-failure.mp3"), 1);
        EXPECT_EQ(played("sound/quenara_doors_close.mp3"), 1);
        EXPECT_TRUE(misses.empty()) << misses.describe();
    }
}

// The same plant tapped every time: the stages come in order, each live again n + 0.2 s after its
// reveal (0.3 s after the tap); the plants and question marks stand inside the window.
TEST_F(PalmSceneTest, TheStagesComeInOrderWhateverPlantIsTapped) {
    BonusPalmScene* scene = openPalm(kMachineRubies, 3300, kSavedA);
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->stageCount, 4);
    const engine::Rect window(0, 0, winSize.width, winSize.height);
    for (int k = 0; k < BonusPalmScene::kPlants; ++k) {
        for (const engine::Sprite* node : {scene->palms[k], scene->questionMarks[k]}) {
            const engine::Rect r = node->getBoundingBox();
            EXPECT_TRUE(window.containsPoint(r.origin) && window.containsPoint(engine::Vec2(r.getMaxX(), r.getMaxY())))
                << "plant " << k;
        }
        const engine::Vec2 tap = engine::TestHarness::centerOf(scene->palmItems[k]);
        for (int j = 0; j < BonusPalmScene::kPlants; ++j) {
            if (j != k) {
                EXPECT_FALSE(scene->palms[j]->getBoundingBox().containsPoint(tap)) << k << " under " << j;
            }
        }
    }
    waitForPlants(scene, 3);
    harness.stepSeconds(1);  // the panel is in, the marks pulse
    for (int stage = 0; stage < 3; ++stage) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        ASSERT_TRUE(tapMenuItem(scene->palmItems[2]));
        EXPECT_FALSE(scene->palmItems[0]->isEnabled());
        // A second tap during the shake does nothing.
        EXPECT_FALSE(tapMenuItem(scene->palmItems[1]));
        harness.stepSeconds(0.3 + 1.0 / 60);
        EXPECT_EQ(scene->currentStage, stage + 1);
        int items = 0;
        for (int v : scene->stageSlots[stage]) items += v != 0;
        const double waited = waitForPlants(scene, 5);
        EXPECT_NEAR(waited, items + 0.2, 2.5 / 60);
    }
    EXPECT_DOUBLE_EQ(scene->displayedWin, 1400 + 300 + 300);
    EXPECT_EQ(played("sound/bgame5_tree_shake.mp3"), 3);
}

// The frog's stage ends the game once: the end waits for the prizes that fall after the frog, the
// plants are not offered again (the tenth attempt's stage count is 4, its frog in stage 2), and
// taps after the end are ignored.
TEST_F(PalmSceneTest, TheFrogEndsTheGameOnceAfterItsStagesLastPrize) {
    BonusPalmScene* scene = openPalm(kMachineRubies, 3300, {});
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->stageCount, 4);
    ASSERT_EQ(scene->stageSlots[1], (std::array<int, 3>{-1, 3, 2}));
    waitForPlants(scene, 3);
    ASSERT_TRUE(tapMenuItem(scene->palmItems[0]));
    waitForPlants(scene, 5);
    ASSERT_TRUE(tapMenuItem(scene->palmItems[1]));
    const double tap = harness.director()->getTotalTime();
    // The frog lands 0.9 s after the tap, its prizes 1.9 and 2.9 s; the end 0.8 s after the last.
    while (engine::AudioEngine::getInstance()->countEffectsPlayed("sound/quenara_doors_close.mp3") == 0 &&
           harness.director()->getTotalTime() - tap < 6)
        harness.step();
    EXPECT_NEAR(harness.director()->getTotalTime() - tap, 2.9 + 0.8, 2.5 / 60);
    EXPECT_TRUE(scene->gameOverFlag());
    EXPECT_DOUBLE_EQ(scene->displayedWin, 3100);
    EXPECT_FALSE(scene->palmItems[0]->isEnabled());
    scene->palmAction(scene->palmItems[2]);
    EXPECT_EQ(played("sound/bgame5_tree_shake.mp3"), 2);
    ASSERT_TRUE(playThrough());
    EXPECT_EQ(played("sound/quenara_doors_close.mp3"), 1);
    EXPECT_EQ(scene->currentStage, 2);
}

}  // namespace

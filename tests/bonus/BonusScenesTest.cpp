// The box-pick scenes live, opened as the wheel opens them and played by tapping the first box a
// player can tap: what they pay, the taps they ignore, the end reveal, the Greece tutorial, the
// count-up and music of the frame, and scenes whose location lacks some of its files.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <typeinfo>
#include <vector>

#include "BonusTestSupport.h"
#include "catalogue/Helpers.h"
#include "engine/Label.h"
#include "engine/Sprite.h"

using namespace bonustest;

namespace {

using Attempts = std::vector<std::vector<int>>;

std::string labelText(const engine::Label* label) { return label ? label->getString() : std::string("(none)"); }

TEST_F(BonusSceneTest, EachScenePlayedThroughPaysExactlyTheWinItLeaves) {
    struct Case {
        const char* what;
        int row;
        double target;
        Attempts attempts;
        std::vector<double> prizes;  // paid in order
        int frogPick;                // 1-based; 0: the picks run out first
    };
    const Case cases[] = {
        {"Egypt, T 8000: six prizes of 1500, the frog seventh", kEgyptRow, 8000, {{2, 2, 2, 2, 2, 2}},
         {1500, 1500, 1500, 1500, 1500, 1500}, 7},
        {"Egypt, the shortest game: three prizes, the frog fourth", kEgyptRow, 8000, {{5, 1, 5}}, {5500, 500, 5500}, 4},
        {"Greece, T 39: eight zero prizes, the frog ninth", kGreeceRow, 39, {{1, 2, 3, 4, 5, 1, 2, 3}},
         {0, 0, 0, 0, 0, 0, 0, 0}, 9},
        {"Mystic Temple, T 0: the hundredth attempt", kMysticTempleRow, 0, {{3}}, {0, 0, 0, 0, 0, 0, 0, 0}, 9},
        {"Velvaro, three prizes below T: no frog, over after the third", kVelvaroRow, 3000, {{1, 1, 1}},
         {500, 500, 500}, 0},
        {"Velvaro, the first prize passes T: the frog on the second wig", kVelvaroRow, 3000, {{5}}, {5500}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::AudioEngine::getInstance()->reset();
        if (c.row != kGreeceRow) writeBonusZip(c.row, bonusPictures());
        record.bonusGameWin = c.target;
        script(c.attempts);
        auto* scene = open<BonusBoxScene>(c.row);
        ASSERT_NE(scene, nullptr);
        const double paid = std::accumulate(c.prizes.begin(), c.prizes.end(), 0.0);
        EXPECT_DOUBLE_EQ(record.bonusGameWin, paid);
        EXPECT_EQ(scene->composedPrizes(), c.prizes);
        EXPECT_EQ(scene->frogPick(), c.frogPick);

        ASSERT_TRUE(playThrough()) << BonusSceneFrame::phaseName(scene->phase);
        EXPECT_DOUBLE_EQ(scene->displayedWin, paid);
        EXPECT_DOUBLE_EQ(record.bonusGameWin, paid);
        EXPECT_EQ(labelText(scene->winLabel), numberWithCommas(paid));
        EXPECT_EQ(played("sound/bonus1-revealprize.mp3"), static_cast<int>(c.prizes.size()));
        EXPECT_EQ(played("sound/lucky-failure.mp3"), c.frogPick > 0 ? 1 : 0);
        // Every box shows something at the end; the boxes nobody opened show coins, never the frog.
        int opened = 0;
        for (int i = 0; i < scene->boxCount(); ++i) {
            const _bg2Box& box = scene->boxes[i];
            ASSERT_NE(box.prizeSprite, nullptr) << "box " << i;
            opened += box.opened;
            if (!box.opened) {
                EXPECT_NE(box.prizeSprite->getSpriteFrameName(), "bg_frog1") << "box " << i;
            }
        }
        EXPECT_EQ(opened, static_cast<int>(c.prizes.size()) + (c.frogPick > 0 ? 1 : 0));
    }
}

TEST_F(BonusSceneTest, TapsOnAnOpenedBoxOrDuringARevealDoNothing) {
    script({{2, 2, 2, 2, 2, 2}});
    auto* scene = open<BonusEgyptScene>(kEgyptRow);
    ASSERT_NE(scene, nullptr);
    // The curtains open in 0.6 s, the boxes appear one every 0.25 s and take taps from 3.86 s.
    const double opening = harness.director()->getTotalTime();
    harness.stepSeconds(3.8);
    EXPECT_FALSE(scene->boxes[0].button->isEnabled());
    tapMenuItem(scene->boxes[0].button);
    EXPECT_FALSE(scene->boxes[0].opened);
    while (!scene->boxes[0].button->isEnabled() && harness.director()->getTotalTime() - opening < 5) harness.step();
    EXPECT_NEAR(harness.director()->getTotalTime() - opening, 3.86, 2.5 / 60);

    ASSERT_TRUE(tapMenuItem(scene->boxes[0].button));
    EXPECT_TRUE(scene->boxes[0].opened);
    EXPECT_EQ(played("sound/lucky-choose.mp3"), 1);
    // Mid-reveal every other box is off.
    harness.stepSeconds(0.2);
    tapMenuItem(scene->boxes[1].button);
    EXPECT_FALSE(scene->boxes[1].opened);
    EXPECT_EQ(played("sound/lucky-choose.mp3"), 1);

    // After the payment the boxes are on again; the opened one ignores its tap.
    harness.stepSeconds(1.3);
    ASSERT_TRUE(scene->boxes[1].button->isEnabled());
    EXPECT_DOUBLE_EQ(scene->displayedWin, 1500);
    tapMenuItem(scene->boxes[0].button);
    EXPECT_EQ(played("sound/lucky-choose.mp3"), 1);
    EXPECT_EQ(scene->pickIndex, 1);
    EXPECT_TRUE(scene->boxes[1].button->isEnabled());
}

TEST_F(BonusSceneTest, TheGreeceTutorialShowsOnTheFirstTwoBonusGamesAndItsTapOpensNoBox) {
    for (int count : {0, 1, 2}) {
        SCOPED_TRACE("bonusGamesCount " + std::to_string(count));
        engine::AudioEngine::getInstance()->reset();
        record.bonusGamesCount = count;
        auto* scene = open<BonusGreeceScene>(kGreeceRow);
        ASSERT_NE(scene, nullptr);
        if (count >= 2) {
            EXPECT_EQ(scene->tutorialButton, nullptr);
            EXPECT_EQ(scene->tutorialCharacter, nullptr);
            harness.runScene(base = engine::Scene::create());
            continue;
        }
        ASSERT_NE(scene->tutorialButton, nullptr);
        EXPECT_NE(scene->tutorialSpeech, nullptr);
        EXPECT_NE(scene->tutorialGlow, nullptr);
        // The boxes come in underneath; the player's next tap is the tutorial's.
        harness.stepSeconds(5);
        ASSERT_TRUE(scene->boxes[0].button->isEnabled());
        ASSERT_EQ(nextBonusTap(), scene->tutorialButton);
        // A tap on the middle of the window (where boxes stand) reaches the tutorial only.
        harness.tap(engine::Vec2(winSize.width / 2, 0.5f * winSize.height));
        EXPECT_EQ(scene->tutorialButton, nullptr);
        EXPECT_EQ(scene->tutorialTapLabel, nullptr);
        for (const _bg2Box& box : scene->boxes) EXPECT_FALSE(box.opened);
        EXPECT_EQ(played("sound/lucky-choose.mp3"), 0);
        // Stopped: the tap label never comes.
        harness.stepSeconds(10);
        EXPECT_EQ(scene->tutorialTapLabel, nullptr);
        harness.runScene(base = engine::Scene::create());
    }
}

TEST_F(BonusSceneTest, TheTutorialsTapLabelComesAfterTenSecondsOfRunning) {
    record.bonusGamesCount = 0;
    auto* scene = open<BonusGreeceScene>(kGreeceRow);
    ASSERT_NE(scene, nullptr);
    // The scene has been running for its entry fade of 1 s.
    harness.stepSeconds(8.8);
    EXPECT_EQ(scene->tutorialTapLabel, nullptr);
    harness.stepSeconds(0.3);
    ASSERT_NE(scene->tutorialTapLabel, nullptr);
    EXPECT_EQ(scene->tutorialTapLabel->getString(), "TAP ANYWHERE TO CONTINUE!");
    ASSERT_TRUE(tapMenuItem(scene->tutorialButton));
    EXPECT_EQ(scene->tutorialTapLabel, nullptr);
    EXPECT_EQ(scene->getChildByTag(1), nullptr);
}

TEST_F(BonusSceneTest, TheCountUpStepsEveryFrameAndNeverDividesByZero) {
    auto* scene = open<BonusGreeceScene>(kGreeceRow);
    ASSERT_NE(scene, nullptr);
    BonusSceneFrame::CountUpState& c = BonusSceneFrame::countUpState;

    scene->countWinFrom(100, 100, 0.5);
    harness.step();
    EXPECT_DOUBLE_EQ(c.current, 0);
    EXPECT_EQ(played("sound/payout-money.mp3"), 0);

    scene->countWinFrom(0, 300, 0.5);
    EXPECT_EQ(c.steps, 30);
    harness.step();
    EXPECT_DOUBLE_EQ(c.current, 10);
    harness.step(29);
    EXPECT_DOUBLE_EQ(c.current, 300);
    harness.step(5);
    EXPECT_EQ(played("sound/payout-money.mp3"), 30);
    EXPECT_EQ(labelText(scene->winLabel), "300");

    // No duration: one step, straight to the target.
    scene->countWinFrom(300, 1000, 0);
    EXPECT_EQ(c.steps, 1);
    harness.step(2);
    EXPECT_DOUBLE_EQ(c.current, 1000);
    EXPECT_EQ(labelText(scene->winLabel), "1,000");

    // A count-up that runs when the scene leaves stops there; the next scene starts from 0.
    scene->countWinFrom(1000, 4000, 0.5);
    harness.step(3);
    harness.runScene(base = engine::Scene::create());
    const double atExit = c.current;
    EXPECT_LT(atExit, 4000);
    harness.step(10);
    EXPECT_DOUBLE_EQ(c.current, atExit);
    ASSERT_NE(open<BonusEgyptScene>(kEgyptRow), nullptr);
    EXPECT_DOUBLE_EQ(c.current, 0);
    EXPECT_EQ(c.steps, 0);
}

TEST_F(BonusSceneTest, TheMusicFadesIntoTheLocationsBonusMusic) {
    for (bool off : {false, true}) {
        SCOPED_TRACE(off ? "music off" : "music on");
        engine::AudioEngine* audio = engine::AudioEngine::getInstance();
        audio->reset();
        musicOff = off;
        record.musicVolume = 1.0f;
        record.currentMusic = 5;
        ASSERT_NE(open(kEgyptRow), nullptr);
        EXPECT_EQ(record.currentMusic, 5);
        harness.stepSeconds(1.5);
        EXPECT_EQ(record.currentMusic, 1);
        EXPECT_FLOAT_EQ(record.musicVolume, 1.0f);
        EXPECT_EQ(audio->getBackgroundMusicFile(), "Location_5/sound/bonus.mp3");
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), !off);
        harness.runScene(base = engine::Scene::create());
    }
    musicOff = false;
}

// Scenes of downloaded locations whose zip lacks files: what is missing is left out, a scale that
// would be measured on a missing picture uses the reference size, and the game plays to its end.
TEST_F(BonusSceneTest, MissingLocationFilesAreLeftOutAndTheGameStillPays) {
    struct Case {
        const char* what;
        int row;
        std::vector<std::pair<std::string, std::string>> members;  // file in the bonus folder, bytes
        bool hasPanel;
        float scale;
    };
    const std::string bg = devserver::makeJpeg(1152, 784, {10, 20, 30});
    const std::string png = devserver::makePng(100, 100, {200, 100, 50});
    const Case cases[] = {
        {"Egypt without a zip", kEgyptRow, {}, false, 640.0f / 768},
        {"Egypt, the zip without the panel", kEgyptRow, {{"bgame_bg.jpg", bg}}, false, 640.0f / 768},
        {"Velvaro without a zip: the reference size", kVelvaroRow, {}, false, 640.0f / 768},
        {"Velvaro scales against its background", kVelvaroRow,
         {{"bgame_bg.jpg", bg}, {"bgame_interface.png", png}, {"bgame_wig_1.png", png}}, true, 640.0f / 784},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBonusZip(c.row, c.members);
        record.bonusGameWin = 8000;
        auto* scene = open<BonusBoxScene>(c.row);
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->interfacePanel != nullptr, c.hasPanel);
        EXPECT_EQ(scene->winLabel != nullptr, c.hasPanel);
        EXPECT_FALSE(scene->missingAssets.empty());
        EXPECT_NEAR(scene->sceneScale, c.scale, 1e-5);
        const double composed = record.bonusGameWin;
        ASSERT_TRUE(playThrough());
        EXPECT_DOUBLE_EQ(scene->displayedWin, composed);
        EXPECT_DOUBLE_EQ(record.bonusGameWin, composed);
    }
}

// With the art's sizes (the manifest, and the server's zips for the downloaded rows) every pick
// stands inside the window, and no pick covers another one's middle, where a player taps it.
TEST_F(BonusSceneTest, ThePicksStandInsideTheWindowAndApart) {
    for (int row : {kGreeceRow, kMysticTempleRow, kEgyptRow, kVelvaroRow}) {
        SCOPED_TRACE("row " + std::to_string(row));
        if (row != kGreeceRow) writeServerZip(row);
        engine::PlaceholderMissRecorder misses;
        auto* scene = open<BonusBoxScene>(row);
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->missingAssets.empty()) << scene->missingAssets.front();
        harness.stepSeconds(5);
        const engine::Rect window(0, 0, winSize.width, winSize.height);
        for (int i = 0; i < scene->boxCount(); ++i) {
            const engine::Sprite* box = scene->boxes[i].boxSprite;
            ASSERT_NE(box, nullptr);
            const engine::Rect r = box->getBoundingBox();
            EXPECT_TRUE(window.containsPoint(r.origin) && window.containsPoint(engine::Vec2(r.getMaxX(), r.getMaxY())))
                << "box " << i << " at " << r.origin.x << ", " << r.origin.y << " size " << r.size.width << " x "
                << r.size.height;
            const engine::Vec2 middle(r.getMidX(), r.getMidY());
            for (int j = 0; j < scene->boxCount(); ++j) {
                if (j != i) {
                    EXPECT_FALSE(scene->boxes[j].boxSprite->getBoundingBox().containsPoint(middle)) << i << " under " << j;
                }
            }
        }
        ASSERT_TRUE(playThrough());
        EXPECT_TRUE(misses.empty()) << misses.describe();
    }
}

}  // namespace

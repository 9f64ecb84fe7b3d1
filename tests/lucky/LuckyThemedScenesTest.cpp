// The question-mark and single-theme scenes: what animateObject returns for each of them (the pick
// story, the reset, before the first pick and after the end), the question marks' bobbing and the
// tap that comes before it, the hunter's elephant, the lagoon's clouds, the lake's bob and its
// bounded draw, and the village's shuffle.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/AudioEngine.h"
#include "engine/Scheduler.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "lucky/LuckyQuestionMarkScenes.h"
#include "lucky/LuckySingleThemeScenes.h"
#include "tests/lucky/LuckyFixture.h"

using luckytest::LuckyTest;

namespace {

int effects(const char* file) { return engine::AudioEngine::getInstance()->countEffectsPlayed(file); }

}  // namespace

// animateObject's returns once the scene stands, called as the base calls it (duration 0.2): the
// pick after a win and after a loss, the reset while rounds remain and at the last round, and the
// calls that do nothing (before the first pick, after the end).
TEST_F(LuckyTest, AnimateObjectReturnsOfTheThemedScenes) {
    constexpr float kNone = -1;  // the scene does not mend that case
    struct Case {
        int kind;
        float win, loss, reset, lastReset;
        float beforeFirstPick;  // with opacity 255, pickResult 0
        float afterEnd;         // any call after backToGameEnd
    } cases[] = {
        {kMachineRainforest, 2.3f, 3.3f, 0.5f, 0.36f, 0.0f, kNone},
        {kMachinePirates, 1.1f, 1.1f, 1.1f, 1.1f, 0.0f, 0.0f},
        {kMachinePearlReef, 0.7f, 0.7f, 0.7f, 0.7f, 0.0f, 0.0f},
        {kMachineWishingHalls, 0.0f, 0.0f, 0.4f, 0.4f, 0.4f, kNone},
        {kMachineRubies, 0.16f, 0.16f, 1.1f, 1.1f, 0.0f, 0.0f},
        // The statue scenes keep the base's fade: delay + duration.
        {kMachineTreasureMountain, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, kNone},
        {kMachineSandDollar, 0.2f, 0.2f, 0.2f, 0.2f, 0.2f, kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "machine kind " << c.kind);
        engine::RefPtr<LuckyChallenge> lucky(open(c.kind, kLuckyMoneyMeter));
        ASSERT_NE(lucky.get(), nullptr);
        ASSERT_TRUE(stepUntilPickable(lucky.get()));
        engine::MenuItem* object = lucky->leftObject;
        EXPECT_NEAR(lucky->animateObject(object, 0, 0.2f, 255), c.beforeFirstPick, 1e-4);
        lucky->pickResult = 2;
        EXPECT_NEAR(lucky->animateObject(object, 0, 0.2f, 0), c.win, 1e-4);
        harness.stepSeconds(4.0);
        EXPECT_NEAR(lucky->animateObject(object, 0, 0.2f, 255), c.reset, 1e-4);
        harness.stepSeconds(2.0);
        lucky->pickResult = 3;
        EXPECT_NEAR(lucky->animateObject(object, 0, 0.2f, 0), c.loss, 1e-4);
        harness.stepSeconds(4.0);
        lucky->round = lucky->getTotalRoundCount();
        EXPECT_NEAR(lucky->animateObject(object, 0, 0.2f, 255), c.lastReset, 1e-4);
        if (c.afterEnd != kNone) {
            lucky->backToGameEnd();
            EXPECT_NEAR(lucky->animateObject(object, 0, 0.2f, 0), c.afterEnd, 1e-4);
            EXPECT_NEAR(lucky->animateObject(object, 0, 0.2f, 255), c.afterEnd, 1e-4);
        }
        lucky->removeFromParentAndCleanup(true);
    }
}

// The two question marks bob in opposite phase and are home again after every 3 s cycle, on any
// window size; a tap takes them home, and a tap before the bobbing starts cancels its start.
TEST_F(LuckyTest, QuestionMarksBobAroundTheirHomes) {
    for (const engine::Size window : {engine::Size(1136, 768), engine::Size(960, 640), engine::Size(2048, 1536)}) {
        winSize = window;
        // (The reef's marks are a picture of the location's files, which this fixture has none of.)
        for (int kind : {kMachineRainforest, kMachinePirates}) {
            SCOPED_TRACE(::testing::Message() << "machine kind " << kind << ", window " << window.width);
            auto* marks = dynamic_cast<LuckyQuestionMarkScene*>(open(kind, kLuckyMoneyMeter));
            ASSERT_NE(marks, nullptr);
            EXPECT_EQ(marks->ctaSprite, nullptr);
            ASSERT_TRUE(stepUntilPickable(marks));
            harness.stepSeconds(1.0);  // the bobbing has started
            ASSERT_NE(marks->leftPrompt, nullptr);
            ASSERT_NE(marks->leftPrompt->getActionByTag(LuckyQuestionMarkScene::kBobTag), nullptr);
            harness.setDt(1.0f / 200);
            // A quarter of a cycle in, the left mark is below its home and the right one above.
            harness.stepSeconds(0.75);
            EXPECT_LT(marks->leftPrompt->getPositionY(), marks->leftPromptHome.y);
            EXPECT_GT(marks->rightPrompt->getPositionY(), marks->rightPromptHome.y);
            harness.stepSeconds(2.25);
            const float tolerance = 0.02f * marks->leftPrompt->getContentSize().height;
            EXPECT_TRUE(marks->leftPrompt->getPosition().fuzzyEquals(marks->leftPromptHome, tolerance));
            EXPECT_TRUE(marks->rightPrompt->getPosition().fuzzyEquals(marks->rightPromptHome, tolerance));
            harness.setDt(1.0f / 60);
            marks->removeFromParentAndCleanup(true);
        }
    }

    // A tap as soon as the objects take one, before the bobbing has started.
    winSize = engine::Size(960, 640);
    auto* cave = dynamic_cast<LuckyQuestionMarkScene*>(open(kMachinePirates, kLuckyMoneyMeter));
    ASSERT_TRUE(stepUntilPickable(cave));
    ASSERT_EQ(cave->leftPrompt->getActionByTag(LuckyQuestionMarkScene::kBobTag), nullptr);
    ASSERT_TRUE(tapMenuItem(cave->rightObject));
    EXPECT_FALSE(cave->tappedLeft);
    harness.stepSeconds(1.5);
    EXPECT_EQ(cave->leftPrompt->getActionByTag(LuckyQuestionMarkScene::kBobTag), nullptr);
    EXPECT_EQ(cave->rightPrompt->getActionByTag(LuckyQuestionMarkScene::kBobTag), nullptr);
    EXPECT_TRUE(cave->leftPrompt->getPosition().fuzzyEquals(cave->leftPromptHome, 0.01f));
    EXPECT_TRUE(cave->rightPrompt->getPosition().fuzzyEquals(cave->rightPromptHome, 0.01f));
    EXPECT_EQ(cave->leftPrompt->getOpacity(), 0);
    EXPECT_EQ(cave->rightPrompt->getOpacity(), 0);
}

// The hunter: a win leaves the elephant invisible in the picked hole with its leaves faded, and the
// next round drops it from above the window back to its start and restores the leaves; a loss
// hides both holes at once and the elephant walks off growing to 1.5 x s.
TEST_F(LuckyTest, HunterElephantFallsInOrWalksOff) {
    auto* hunter = dynamic_cast<LuckyHunterScene*>(open(kMachineRainforest, kLuckyMoneyMeter));
    ASSERT_NE(hunter, nullptr);
    ASSERT_TRUE(stepUntilPickable(hunter));
    harness.stepSeconds(1.0);  // the holes show 0.6 s into the opening
    EXPECT_EQ(hunter->leftHole->getOpacity(), 255);
    ASSERT_NE(hunter->elephant->getActionByTag(LuckyHunterScene::kStandTag), nullptr);
    auto* leaves = dynamic_cast<engine::MenuItemSprite*>(hunter->leftObject)->getNormalImage();
    ASSERT_TRUE(tapMenuItem(hunter->leftObject));  // the first four picks win in money-meter mode
    harness.stepSeconds(0.3 + 2.3);
    EXPECT_EQ(hunter->elephant->getOpacity(), 0);
    EXPECT_TRUE(hunter->elephant->getPosition().fuzzyEquals(hunter->leftWalkTarget, 0.01f));
    EXPECT_EQ(leaves->getOpacity(), 0);
    EXPECT_EQ(effects("sound/lucky4_elephant_fall.mp3"), 1);

    ASSERT_TRUE(stepUntilPickable(hunter));
    EXPECT_TRUE(hunter->elephant->getPosition().fuzzyEquals(hunter->elephantStart, 0.01f));
    EXPECT_EQ(hunter->elephant->getOpacity(), 255);
    EXPECT_EQ(leaves->getOpacity(), 255);
    EXPECT_EQ(effects("sound/lucky4_elephant_arrive.mp3"), 1);

    hunter->loseProbability = 1;
    hunter->round = 5;  // every pick from the fifth round on loses
    ASSERT_TRUE(tapMenuItem(hunter->rightObject));
    harness.stepSeconds(0.35);
    EXPECT_EQ(hunter->leftHole->getOpacity(), 0);
    EXPECT_EQ(hunter->rightHole->getOpacity(), 0);
    harness.stepSeconds(3.3);
    EXPECT_TRUE(hunter->elephant->getPosition().fuzzyEquals(hunter->rightEscape, 0.01f));
    EXPECT_NEAR(hunter->elephant->getScaleX(), 1.5f * hunter->sceneScale, 1e-4);
}

// The reef opens the picked chest on every pick; a loss releases the bubbles and ends the challenge,
// which tells its owner once.
TEST_F(LuckyTest, ReefChestOpensAndALossEndsOnce) {
    LuckyChallenge* reef = open(kMachinePearlReef, kLuckyMoneyMeter);
    ASSERT_TRUE(stepUntilPickable(reef));
    ASSERT_TRUE(tapMenuItem(reef->leftObject));
    ASSERT_TRUE(stepUntilPickable(reef));
    EXPECT_EQ(effects("sound/lucky7_open_chest.mp3"), 1);
    reef->round = 5;  // every pick from the fifth round on loses
    ASSERT_TRUE(tapMenuItem(reef->rightObject));
    EXPECT_EQ(play(reef), 0);
    EXPECT_TRUE(reef->hasEnded());
    EXPECT_EQ(effects("sound/lucky7_open_chest.mp3"), 2);
    EXPECT_EQ(effects("sound/lucky7_lose.mp3"), 1);
    EXPECT_EQ(told.codes.size(), 1u);
}

TEST(LuckyCloudDraws, CountFrameOpacityAndInterval) {
    struct Case {
        double u;
        int count, frame, opacity;
        float interval;
    } cases[] = {
        {0.0, 3, 1, 153, 4.0f},       {0.09, 3, 1, 157, 4.45f},  {0.1, 3, 2, 158, 4.5f},
        {0.34, 4, 3, 170, 5.7f},      {0.5, 4, 4, 178, 6.5f},    {0.89, 5, 5, 198, 8.45f},
        {0.9, 5, 6, 198, 8.5f},       {0.9999, 5, 6, 203, 8.9995f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.u);
        EXPECT_EQ(luckyCloudCount(c.u), c.count);
        EXPECT_EQ(luckyCloudFrame(c.u), c.frame);
        EXPECT_EQ(luckyCloudOpacity(c.u), c.opacity);
        EXPECT_NEAR(luckyCloudInterval(c.u), c.interval, 1e-3);
    }
}

// The lagoon under a fixed seed: 3 to 5 clouds at the start, then one entering from the left edge
// every 4 to 9 s, each at an opacity of 153 to 204 on a frame 1 to 6; none comes after the clean-up.
TEST_F(LuckyTest, LagoonCloudsDriftInAndStopAtTheCleanUp) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        engine::Random::seed(seed);
        engine::RefPtr<LuckyBlueLagoonScene> lagoon(
            dynamic_cast<LuckyBlueLagoonScene*>(open(kMachineSandDollar, kLuckyMoneyMeter)));
        ASSERT_NE(lagoon.get(), nullptr);
        for (int frame = 0; frame < 10 && !lagoon->cloudBatch; ++frame) harness.step();
        ASSERT_NE(lagoon->cloudBatch, nullptr);
        // The first ones and the one from the left edge.
        const int first = static_cast<int>(lagoon->cloudBatch->getChildrenCount());
        EXPECT_GE(first, 4);
        EXPECT_LE(first, 6);
        int entered = 0;
        double lastEntry = harness.director()->getTotalTime();
        size_t seen = lagoon->cloudBatch->getChildrenCount();
        for (int frame = 0; frame < 60 * 40; ++frame) {
            harness.step();
            const size_t n = lagoon->cloudBatch->getChildrenCount();
            if (n > seen) {
                const double now = harness.director()->getTotalTime();
                EXPECT_GE(now - lastEntry, 4.0 - 0.05);
                EXPECT_LE(now - lastEntry, 9.0 + 0.05);
                lastEntry = now;
                ++entered;
                auto* cloud = static_cast<engine::Sprite*>(lagoon->cloudBatch->getChildren().back());
                EXPECT_LT(cloud->getPositionX(), 0.0f);
            }
            seen = n;
        }
        EXPECT_GE(entered, 4);
        for (engine::Node* child : lagoon->cloudBatch->getChildren()) {
            auto* cloud = static_cast<engine::Sprite*>(child);
            EXPECT_GE(cloud->getOpacity(), 153);
            EXPECT_LE(cloud->getOpacity(), 204);
            const std::string name = cloud->getSpriteFrameName();
            ASSERT_EQ(name.rfind("map_cloud", 0), 0u) << name;
            const int k = std::stoi(name.substr(9));
            EXPECT_GE(k, 1);
            EXPECT_LE(k, 6);
        }
        engine::SpriteBatchNode* batch = lagoon->cloudBatch;
        engine::RefPtr<engine::SpriteBatchNode> keepBatch(batch);
        lagoon->removeFromParentAndCleanup(true);
        const size_t left = batch->getChildrenCount();
        harness.stepSeconds(20.0);
        EXPECT_EQ(batch->getChildrenCount(), left);
    }
}

// The lake's bob target stays in its range below the home point and away from the figure; a draw
// that keeps landing too near ends at the far end of the range instead of spinning.
TEST(LuckyLakeBob, TargetInRangeAndBoundedDraws) {
    const engine::Vec2 home(100, 200);
    int draws = 0;
    const engine::Vec2 stuck = luckyLakeBobTarget(home, 3, 1.5f, engine::Vec2(100, 198.5f), [&draws] {
        ++draws;
        return 0.5;  // always the middle, where the figure is
    });
    EXPECT_EQ(draws, kLuckyLakeBobDraws);
    EXPECT_EQ(stuck, home);  // the top end lies 1.5 away, as far as the bottom one: the top
    EXPECT_EQ(luckyLakeBobTarget(home, 3, 1.5f, engine::Vec2(100, 199.5f), [] { return 0.5; }),
              engine::Vec2(100, 197));

    engine::Random::seed(9);
    engine::Vec2 at = home;
    for (int i = 0; i < 1000; ++i) {
        const engine::Vec2 t = luckyLakeBobTarget(home, 3, 1.5f, at, [] { return engine::Random::uniform(); });
        EXPECT_EQ(t.x, home.x);
        EXPECT_LE(t.y, home.y);
        EXPECT_GE(t.y, home.y - 3);
        EXPECT_GE(t.distance(at), 1.5f - 1e-4);
        at = t;
    }
}

// The lake on the screen: the figures bob within 3 x s below their homes; the picked one dives and
// rises again for the next round.
TEST_F(LuckyTest, LakeFiguresBobInRangeAndDive) {
    auto* lake = dynamic_cast<LuckyEnchantedLakeScene*>(open(kMachineWishingHalls, kLuckyMoneyMeter));
    ASSERT_NE(lake, nullptr);
    ASSERT_TRUE(stepUntilPickable(lake));
    const float range = 3 * lake->sceneScale;
    for (int frame = 0; frame < 60 * 20; ++frame) {
        harness.step();
        for (auto [figure, home] : {std::pair{lake->sceneNodeA, lake->homePointA}, {lake->sceneNodeB, lake->homePointB}}) {
            EXPECT_FLOAT_EQ(figure->getPositionX(), home.x);
            ASSERT_LE(figure->getPositionY(), home.y + 1e-3);
            ASSERT_GE(figure->getPositionY(), home.y - range - 1e-3);
        }
    }
    ASSERT_TRUE(tapMenuItem(lake->leftObject));
    harness.stepSeconds(0.3 + 0.45);
    EXPECT_TRUE(lake->sceneNodeA->getPosition().fuzzyEquals(lake->divePointA, 0.01f));
    EXPECT_EQ(lake->leftObject->getOpacity(), 255);  // the item's own opacity never changes
    ASSERT_TRUE(stepUntilPickable(lake));
    EXPECT_EQ(effects("sound/lucky3_rusalka_go_up.mp3"), 1);
    EXPECT_NEAR(lake->sceneNodeA->getPositionY(), lake->homePointA.y, range + 1e-3);
}

// The village shuffles after every win that leaves rounds to play, not after the last one, and each
// coconut ends where it started.
TEST_F(LuckyTest, VillageShufflesOnlyWhileRoundsRemain) {
    LuckyChallenge* village = open(kMachineRubies, kLuckyMoneyMeter, 7, 3);
    ASSERT_TRUE(stepUntilPickable(village));
    const engine::Vec2 left = village->leftObject->getPosition();
    const engine::Vec2 right = village->rightObject->getPosition();
    EXPECT_EQ(effects("sound/lucky5_putdown_coconut.mp3"), 0);  // the opening does not move them
    EXPECT_EQ(play(village), 3);
    EXPECT_TRUE(village->hasEnded());
    EXPECT_EQ(effects("sound/lucky5_pickup_coconut.mp3"), 3);
    EXPECT_EQ(effects("sound/lucky5_putdown_coconut.mp3"), 3);
    // Two shuffles of two sounds each: after the wins of rounds 1 and 2.
    EXPECT_EQ(effects("sound/lucky5_swap_coconut.mp3"), 4);
    EXPECT_EQ(village->leftObject->getPosition(), left);
    EXPECT_EQ(village->rightObject->getPosition(), right);
}

// The decorations (the lagoon's clouds, the lake's bobs and pauses, the question marks' pauses, a
// pick's coin flights) draw from the effects' generator: however long a challenge waits for a pick,
// a pick moves the game's generators by its own draw alone.
TEST_F(LuckyTest, DecorationsLeaveTheGameGeneratorsAlone) {
    for (int kind : {kMachineSandDollar, kMachineWishingHalls, kMachinePirates}) {
        SCOPED_TRACE(::testing::Message() << "machine kind " << kind);
        engine::RefPtr<LuckyChallenge> lucky(open(kind, kLuckyMoneyMeter));
        ASSERT_NE(lucky.get(), nullptr);
        ASSERT_TRUE(stepUntilPickable(lucky.get()));
        // A seed whose first draw wins the pick; the game's draws that follow it.
        uint32_t seed = 1;
        for (;; ++seed) {
            engine::Random::seed(seed);
            if (engine::Random::uniform() >= lucky->loseProbability) break;
        }
        const double nextDraw = engine::Random::uniform();
        const long next48 = lrand48();
        for (double wait : {0.5, 30.0}) {
            SCOPED_TRACE(::testing::Message() << "waited " << wait << " s");
            engine::Random::seed(seed);
            harness.stepSeconds(wait);
            ASSERT_TRUE(tapMenuItem(lucky->leftObject));
            ASSERT_TRUE(stepUntilPickable(lucky.get()));
            EXPECT_EQ(engine::Random::uniform(), nextDraw);
            EXPECT_EQ(lrand48(), next48);
        }
        lucky->removeFromParentAndCleanup(true);
    }
}

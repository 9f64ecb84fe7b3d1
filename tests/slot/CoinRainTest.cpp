// The coin effects: the coins-per-second figure and the ratio cap, a rain that stops and removes
// itself only once its coins have landed, a rain that never ran, and the timing and sounds of a
// coin stream.
#include <gtest/gtest.h>

#include "catalogue/Globals.h"
#include "engine/AudioEngine.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/TestHarness.h"
#include "slot/features/CoinRain.h"

namespace {

class CoinEffectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Random::seed(3);
        engine::AudioEngine::getInstance()->reset();
        sfxOff = false;
        fScaleN = 1;
        scene = engine::Scene::create();
        harness.runScene(scene);
    }
    void TearDown() override {
        fScaleN = savedScale;
        sfxOff = savedSfx;
        engine::AudioEngine::getInstance()->reset();
    }
    int played(const std::string& file) const { return engine::AudioEngine::getInstance()->countEffectsPlayed(file); }
    int playedStartingWith(const std::string& prefix) const {
        int n = 0;
        for (const auto& e : engine::AudioEngine::getInstance()->effects())
            if (e.file.rfind(prefix, 0) == 0) ++n;
        return n;
    }

    engine::TestHarness harness;
    const float savedScale = fScaleN;
    const bool savedSfx = sfxOff;
    engine::Scene* scene = nullptr;
};

}  // namespace

TEST(CoinRainRules, CoinsPerSecond) {
    struct Case {
        double ratio, mps;
    } cases[] = {{0, 0}, {1, 2}, {3, 6}, {30, 39}, {59, 59}, {60, 60}, {100, 60}, {10000, 60}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(CoinRain::getMPS(c.ratio), c.mps) << c.ratio;
}

TEST_F(CoinEffectsTest, RatioAboveTheCapCountsAsTheCap) {
    CoinRain* big = CoinRain::initWithRatio(20000);
    CoinRain* capped = CoinRain::initWithRatio(10000);
    ASSERT_NE(big, nullptr);
    EXPECT_DOUBLE_EQ(big->coinsPerSecond, 60);
    EXPECT_DOUBLE_EQ(big->coinsPerSecond, capped->coinsPerSecond);
    EXPECT_FALSE(big->running);
    EXPECT_FALSE(big->started);
}

TEST_F(CoinEffectsTest, StoppedRainRemovesItselfOnlyAfterItsCoinsLanded) {
    CoinRain* rain = CoinRain::initWithRatio(3);
    scene->addChild(rain);
    rain->setRunning(true);
    harness.step(30);
    ASSERT_GT(rain->getChildrenCount(), 0u);
    EXPECT_EQ(played("sound/coins0.mp3") + played("sound/coins1.mp3") + played("sound/coins2.mp3") +
                  played("sound/coins3.mp3") + played("sound/coins4.mp3") + played("sound/coins5.mp3"),
              1);
    rain->running = false;  // as the reels view's one-second shower does
    engine::RefPtr<CoinRain> keep(rain);
    int frames = 0;
    while (rain->getParent() && frames < 60 * 10) {
        const size_t before = rain->getChildrenCount();
        harness.step();
        ++frames;
        // Still there only while coins fall, and no new coin joins them.
        if (rain->getParent()) {
            EXPECT_GT(rain->getChildrenCount(), 0u);
            EXPECT_LE(rain->getChildrenCount(), before);
        }
    }
    EXPECT_EQ(rain->getParent(), nullptr);
    EXPECT_EQ(rain->getChildrenCount(), 0u);
    EXPECT_GT(frames, 30);  // the coins fell for a while after the stop
}

TEST_F(CoinEffectsTest, RainThatNeverRanStays) {
    CoinRain* rain = CoinRain::initWithRatio(5);
    scene->addChild(rain);
    rain->running = true;  // set directly: starts nothing
    harness.step(20);
    EXPECT_EQ(rain->getChildrenCount(), 0u);
    rain->running = false;
    harness.step(120);
    EXPECT_EQ(rain->getParent(), scene);
}

TEST_F(CoinEffectsTest, StreamTimingWithTheDefaultSpeed) {
    CoinStream* stream = CoinStream::streamWithNum(5, engine::Vec2(0, 0), engine::Vec2(100, 0), 0, true);
    scene->addChild(stream);
    engine::RefPtr<CoinStream> keep(stream);
    EXPECT_DOUBLE_EQ(stream->flightSeconds(), 0.5);  // 0.25 s at 400 points a second, doubled
    EXPECT_DOUBLE_EQ(stream->gapSeconds(), 0.1);
    ASSERT_EQ(stream->getChildrenCount(), 5u);
    const std::vector<engine::Node*> coins = stream->getChildren();
    for (engine::Node* c : coins) c->retain();

    harness.stepSeconds(0.35);  // coins 0..3 have left; coin 4 leaves at 0.4
    EXPECT_GT(coins[0]->getOpacity(), 0);
    EXPECT_EQ(coins[4]->getOpacity(), 0);
    harness.stepSeconds(0.5);  // 0.85 s: the last coin is still flying
    EXPECT_EQ(coins[4]->getParent(), stream);
    EXPECT_EQ(coins[0]->getParent(), nullptr);
    harness.stepSeconds(0.1);  // 0.95 s: every coin has landed
    EXPECT_EQ(stream->getChildrenCount(), 0u);
    EXPECT_EQ(played("sound/payout-money.mp3"), 5);
    harness.stepSeconds(0.15);  // 1.1 s
    EXPECT_EQ(stream->getParent(), scene);
    harness.stepSeconds(0.15);  // 1.25 s: removed at 1.2
    EXPECT_EQ(stream->getParent(), nullptr);
    for (engine::Node* c : coins) c->release();
}

TEST_F(CoinEffectsTest, StreamWithoutMoneySound) {
    CoinStream* stream = CoinStream::streamWithNum(4, engine::Vec2(0, 0), engine::Vec2(800, 0), 0, false);
    scene->addChild(stream);
    harness.stepSeconds(5);
    EXPECT_EQ(played("sound/payout-money.mp3"), 0);
    EXPECT_GE(playedStartingWith("sound/coins"), 1);  // the start sound still plays
}

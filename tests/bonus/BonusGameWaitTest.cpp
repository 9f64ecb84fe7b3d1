// The bonus-triggered overlay on an owner that is not a slot screen: its timeline, the taps it
// ignores, its symbols, its name label, and what it does without a slot screen to close.
#include <gtest/gtest.h>

#include <vector>

#include "bonus/BonusGameWait.h"
#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "engine/AudioEngine.h"
#include "engine/Label.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"
#include "app/player/PlayerTaps.h"

namespace {

class BonusGameWaitTest : public ::testing::Test {
protected:
    void SetUp() override {
        winSize = engine::Size(960, 640);
        fScaleN = 1.0f;
        realN = 960.0 / 1152.0;
        sfxOff = false;
        locationIndex = 0;
        engine::AudioEngine::getInstance()->reset();
        engine::Scene* scene = engine::Scene::create();
        owner = engine::Layer::create();
        scene->addChild(owner);
        harness.runScene(scene);
    }
    void TearDown() override {
        bonusGameNames[1].clear();
        harness.director()->reset();
    }

    BonusGameWait* make(int count, int flag = 1) {
        places.clear();
        for (int i = 0; i < 25; ++i) places.emplace_back(40.0f * i, 100.0f);
        return BonusGameWait::initWithSpritePos(places.data(), count, owner, flag);
    }

    int played(const std::string& file) const { return engine::AudioEngine::getInstance()->countEffectsPlayed(file); }

    engine::TestHarness harness;
    engine::Layer* owner = nullptr;
    std::vector<engine::Point> places;
};

TEST_F(BonusGameWaitTest, TheSymbolCountIsKeptWithinTheTwentyPlaces) {
    for (int count : {-3, 0, 3, 20, 25}) {
        SCOPED_TRACE(count);
        BonusGameWait* overlay = make(count);
        ASSERT_NE(overlay, nullptr);
        const size_t expected = count < 0 ? 0 : count > 20 ? 20 : count;
        ASSERT_EQ(overlay->symbols.size(), expected);
        for (size_t i = 0; i < expected; ++i) EXPECT_EQ(overlay->symbols[i]->getPosition(), places[i]);
        overlay->removeFromParentAndCleanup(true);
    }
}

TEST_F(BonusGameWaitTest, TheTapIsTakenFromFourSecondsOnAndOnlyOnce) {
    for (int count : {0, 3}) {
        SCOPED_TRACE(count);
        engine::AudioEngine::getInstance()->reset();
        BonusGameWait* overlay = make(count, 2);
        harness.step();
        ASSERT_NE(overlay->tapMenu->getParent(), nullptr);
        EXPECT_EQ(overlay->tapMenu->getParent(), owner);
        harness.stepSeconds(3.9);
        // The banner has come in (also without symbols), but the button is still off.
        EXPECT_GT(played("sound/feature.mp3"), 0);
        EXPECT_FALSE(overlay->isWaitingForTap());
        EXPECT_FALSE(tapMenuItem(overlay->tapButton) && played("sound/tap_start_bonus_or_freespins.mp3") > 0);
        EXPECT_EQ(played("sound/tap_start_bonus_or_freespins.mp3"), 0);
        harness.stepSeconds(0.15);
        ASSERT_TRUE(overlay->isWaitingForTap());
        EXPECT_EQ(played("sound/feature_lazer.mp3"), count);
        // The flight is over: the overlay no longer holds the symbols.
        EXPECT_TRUE(overlay->symbols.empty());

        ASSERT_TRUE(tapMenuItem(overlay->tapButton));
        EXPECT_FALSE(overlay->isWaitingForTap());
        tapMenuItem(overlay->tapButton);
        EXPECT_EQ(played("sound/tap_start_bonus_or_freespins.mp3"), 1);
        // A flag other than 1 (and no slot screen): the overlay clears and nothing opens.
        harness.stepSeconds(1.0);
        EXPECT_EQ(overlay->closeUpFlag, 2);
        EXPECT_EQ(overlay->banner, nullptr);
        EXPECT_EQ(overlay->dim, nullptr);
        EXPECT_EQ(harness.runningScene(), owner->getScene());
        overlay->removeFromParentAndCleanup(true);
    }
}

TEST_F(BonusGameWaitTest, WithoutASlotScreenTheTapOpensNothing) {
    BonusGameWait* overlay = make(2, 1);
    harness.stepSeconds(4.1);
    ASSERT_TRUE(tapMenuItem(overlay->tapButton));
    harness.stepSeconds(1.0);
    EXPECT_EQ(overlay->closeUpFlag, 1);
    EXPECT_EQ(harness.runningScene(), owner->getScene());
    EXPECT_EQ(played("sound/quenara_doors_close.mp3"), 0);
}

TEST_F(BonusGameWaitTest, TheSymbolsAreFreedWhenTheOverlayLeavesEarly) {
    BonusGameWait* overlay = make(3);
    harness.stepSeconds(1.0);
    std::vector<engine::RefPtr<engine::Sprite>> watched(overlay->symbols.begin(), overlay->symbols.end());
    ASSERT_EQ(watched.size(), 3u);
    engine::RefPtr<engine::MenuItem> button(overlay->tapButton);
    overlay->removeFromParentAndCleanup(true);
    harness.step(2);
    // Only the test still holds them: not in a scene, not kept by the overlay.
    for (const auto& symbol : watched) {
        EXPECT_EQ(symbol->getReferenceCount(), 1u);
        EXPECT_EQ(symbol->getParent(), nullptr);
    }
    // Its tap button stays on the owner, inert.
    EXPECT_EQ(button->getParent()->getParent(), owner);
    EXPECT_FALSE(button->hasCallback());
}

TEST_F(BonusGameWaitTest, TheNameLabelIsTheBonusGamesNameWithAsciiLettersInUpperCase) {
    bonusGameNames[1] = "Zeus' gold \xc3\xa4x";
    BonusGameWait* overlay = make(0);
    ASSERT_NE(overlay->nameLabel, nullptr);
    EXPECT_EQ(overlay->nameLabel->getString(), "ZEUS' GOLD \xc3\xa4X");
    bonusGameNames[1].clear();
    BonusGameWait* unnamed = make(0);
    EXPECT_EQ(unnamed->nameLabel->getString(), "");
}

}  // namespace

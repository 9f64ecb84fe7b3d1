// The prize wheel on a running scene: a coin prize booked once and shown, one spin per opening,
// the tier clamped, closing while it turns, a mini-game played and booked on its return (also one
// that left nothing), the gift-box wheel's stake and its hand-back, the way through the transition
// scene, the title on the wheel day and the music fade.
#include <string>

#include "WheelsFixture.h"
#include "bonus/BonusSceneFrame.h"
#include "catalogue/AssetAccess.h"
#include "catalogue/Rules.h"
#include "daily/WheelLayer.h"
#include "daily/WheelRules.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Transition.h"
#include "lobby/SplashScene.h"
#include "slot/features/ResultsShow.h"

namespace {

class WheelLayerTest : public wheeltest::WheelsTest {
protected:
    WheelLayer* openWheel(double bet) {
        WheelLayer* wheel = WheelLayer::createWheel(bet);
        wheel->setOwner(owner);
        owner->addChild(wheel, 32, 32);
        harness.step();
        return wheel;
    }
    // Only the named item can be drawn.
    static void force(WheelLayer* wheel, const std::string& name) {
        for (engine::ValueMap& item : wheel->items)
            item["probablity"] = engine::Value(item["name"].asString() == name ? 1.0f : 0.0f);
    }
    // Taps SPIN and steps until the wheel rests again.
    bool spinToRest(WheelLayer* wheel) {
        if (!tap(wheel->spinButton)) return false;
        for (int frame = 0; frame < 60 * 30 && wheel->isTurning(); ++frame) harness.step();
        return !wheel->isTurning();
    }
    // The bonus scene pushed over the wheel's scene ends: it pops itself, or, when it waits for a
    // player, is popped as it would pop itself, leaving GameData::bonusGameWin as it stands.
    bool finishMiniGame(WheelLayer* wheel) {
        engine::Scene* mine = owner->getScene();
        for (int frame = 0; frame < 60 * 10; ++frame) {
            harness.step();
            if (wheel->isRunning() && harness.runningScene() == mine) return true;
            engine::Scene* running = harness.runningScene();
            if (frame > 120 && running != mine && !dynamic_cast<engine::TransitionScene*>(running) &&
                !harness.director()->getNextScene())
                harness.director()->popScene();
        }
        return false;
    }
    // Taps COLLECT of the open results popup once it takes taps, and lets it close.
    bool collectResults() {
        ResultsShow* results = ResultsShow::mInstance;
        if (!results) return false;
        harness.stepSeconds(1.6);
        if (!tap(results->collectButton)) return false;
        harness.stepSeconds(1.0);
        return ResultsShow::mInstance == nullptr;
    }
};

TEST_F(WheelLayerTest, ACoinPrizeIsBookedOnceShownAndHandedBackAndTheWheelSpinsOnce) {
    WheelLayer* wheel = openWheel(-1.0);
    engine::RefPtr<WheelLayer> keep(wheel);
    EXPECT_EQ(record.sessionWheelOpens, 1);
    force(wheel, "coin_8");  // segment 0, x30
    ASSERT_TRUE(spinToRest(wheel));
    EXPECT_FALSE(wheel->spinButton->isEnabled());
    // It stopped with segment 0 under the pointer.
    const float under = normalizedDegrees(-wheel->wheel->getRotation());
    EXPECT_LT(under, kWheelSegmentDegrees);

    EXPECT_DOUBLE_EQ(record.credits, 1000000 + 450000);
    EXPECT_DOUBLE_EQ(record.sessionCreditBySource[2], 450000);
    EXPECT_EQ(record.whSpinsUsed, 1);
    EXPECT_EQ(record.sessionWheelBets, 1);
    EXPECT_EQ(record.bonusGameWin, 0);
    ASSERT_NE(ResultsShow::mInstance, nullptr);
    EXPECT_EQ(ResultsShow::mInstance->getParent(), wheel);
    EXPECT_DOUBLE_EQ(ResultsShow::mInstance->win, 450000);
    EXPECT_EQ(played("bonus_common/win.mp3"), 1);

    // No second spin, however the button is reached.
    wheel->onSpin(nullptr);
    EXPECT_FALSE(wheel->isTurning());
    ASSERT_TRUE(collectResults());
    EXPECT_EQ(owner->codes, std::vector<int>{kActionCollect});
    EXPECT_EQ(wheel->getParent(), nullptr);
    EXPECT_DOUBLE_EQ(record.credits, 1000000 + 450000);
    EXPECT_TRUE(engine::AudioEngine::getInstance()->loopingEffects().empty());
}

TEST_F(WheelLayerTest, AProfileTierOutsideTheLadderIsClampedToIt) {
    const struct {
        int tier;
        double prize;  // coin_1: x6
    } tiers[] = {{0, 6 * 15000.0}, {-5, 6 * 15000.0}, {42, 6 * 3820000.0}};
    for (const auto& t : tiers) {
        SCOPED_TRACE(t.tier);
        record.whTier = t.tier;
        const double before = record.credits;
        WheelLayer* wheel = openWheel(-1.0);
        force(wheel, "coin_1");
        ASSERT_TRUE(spinToRest(wheel));
        EXPECT_DOUBLE_EQ(record.credits - before, t.prize);
        owner->removeAllChildren();
    }
}

TEST_F(WheelLayerTest, ClosingWhileItTurnsPaysNothingAndReportsTheClose) {
    locationIndex = 7;
    WheelLayer* wheel = openWheel(-1.0);
    engine::RefPtr<WheelLayer> keep(wheel);
    ASSERT_TRUE(tap(wheel->spinButton));
    harness.stepSeconds(2);
    ASSERT_TRUE(wheel->isTurning());
    ASSERT_TRUE(tap(wheel->exitButton));
    EXPECT_EQ(owner->codes, std::vector<int>{kActionClose});
    EXPECT_EQ(wheel->getParent(), nullptr);
    harness.stepSeconds(12);
    EXPECT_DOUBLE_EQ(record.credits, 1000000);
    EXPECT_EQ(record.whSpinsUsed, 0);
    EXPECT_EQ(record.sessionWheelBets, 0);
    EXPECT_EQ(locationIndex, 7);
}

TEST_F(WheelLayerTest, AMiniGameIsBookedOnItsReturnAndTheMachineComesBack) {
    locationIndex = 7;
    const int olympus = locationIndexForId(kMachineOlympus);
    for (bool leftNothing : {false, true}) {
        SCOPED_TRACE(leftNothing ? "a bonus game that left nothing" : "a bonus game with a win");
        owner->codes.clear();
        const double before = record.credits;
        WheelLayer* wheel = openWheel(-1.0);
        engine::RefPtr<WheelLayer> keep(wheel);
        force(wheel, "greek_woman");  // the Olympus bonus game, x20: 300,000 at tier 1
        ASSERT_TRUE(spinToRest(wheel));
        EXPECT_TRUE(wheel->miniGamePending());
        EXPECT_EQ(locationIndex, olympus);
        // The bonus scene plays for the wheel's stake and leaves its win in bonusGameWin.
        EXPECT_GT(record.bonusGameWin, 0);
        EXPECT_DOUBLE_EQ(record.credits, before);  // nothing is booked before the return
        if (leftNothing) record.bonusGameWin = 0;
        const double win = record.bonusGameWin;

        record.musicVolume = 1.0f;
        ASSERT_TRUE(finishMiniGame(wheel));
        EXPECT_FALSE(wheel->miniGamePending());
        EXPECT_EQ(locationIndex, 7);
        EXPECT_DOUBLE_EQ(record.credits, before + win);
        EXPECT_EQ(record.bonusGameWin, 0);
        ASSERT_NE(ResultsShow::mInstance, nullptr);
        EXPECT_DOUBLE_EQ(ResultsShow::mInstance->win, win);
        harness.stepSeconds(1.1);  // the music fades again on the return
        EXPECT_EQ(record.currentMusic, -1);
        ASSERT_TRUE(collectResults());
        EXPECT_EQ(owner->codes, std::vector<int>{kActionCollect});
        EXPECT_EQ(locationIndex, 7);
        EXPECT_DOUBLE_EQ(record.credits, before + win);
    }
    // Booked under the wheel with the seconds left of the wheel day (-1 today) as the extra.
    EXPECT_EQ(record.sessionCountBySource[3], 1);
    EXPECT_EQ(record.whSpinsUsed, 2);
}

TEST_F(WheelLayerTest, TheGiftBoxWheelPlaysForItsStakeBooksNothingAndHandsBackOnceASecondAfterTheReturn) {
    locationIndex = 7;
    WheelLayer* wheel = openWheel(125000);
    engine::RefPtr<WheelLayer> keep(wheel);
    // Its exit does nothing.
    ASSERT_TRUE(tap(wheel->exitButton));
    EXPECT_EQ(wheel->getParent(), owner);
    EXPECT_TRUE(owner->codes.empty());

    for (const engine::ValueMap& item : wheel->items)
        EXPECT_TRUE(item.at("type").asString() == "game" || item.at("probablity").asFloat() == 0.0f);
    // The rainforest's bonus game, its location's zip on the device.
    force(wheel, "hunter");
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(
        "", getLocationAssetsZipFile(locationIndexForId(kMachineRainforest))));
    ASSERT_TRUE(spinToRest(wheel));
    EXPECT_TRUE(wheel->miniGamePending());
    // The rainforest's scene composes its picks from the stake and leaves their sum as the win.
    const BonusSceneFrame* bonus = nullptr;
    for (engine::Scene* scene : {harness.runningScene(), harness.director()->getNextScene()}) {
        if (auto* fade = dynamic_cast<engine::TransitionScene*>(scene)) scene = fade->getInScene();
        if (!scene || bonus) continue;
        for (engine::Node* child : scene->getChildren())
            if (auto* layer = dynamic_cast<BonusSceneFrame*>(child)) bonus = layer;
    }
    ASSERT_NE(bonus, nullptr);
    EXPECT_DOUBLE_EQ(bonus->targetWin, 125000);
    EXPECT_DOUBLE_EQ(record.bonusGameWin, bonus->composedTotal);
    ASSERT_TRUE(finishMiniGame(wheel));
    EXPECT_EQ(locationIndex, 7);
    harness.stepSeconds(0.9);
    EXPECT_TRUE(owner->codes.empty());
    harness.stepSeconds(0.2);
    EXPECT_EQ(owner->codes, std::vector<int>{kActionCollect});
    harness.stepSeconds(2);
    EXPECT_EQ(owner->codes.size(), 1u);
    // The wheel stays for its owner to remove, and has booked nothing.
    EXPECT_EQ(wheel->getParent(), owner);
    EXPECT_DOUBLE_EQ(record.credits, 1000000);
    EXPECT_EQ(record.sessionCountBySource[2] + record.sessionCountBySource[3], 0);
    EXPECT_EQ(ResultsShow::mInstance, nullptr);
}

TEST_F(WheelLayerTest, AMiniGameWhoseAssetsAreMissingGoesThroughTheTransitionScene) {
    WheelLayer* wheel = openWheel(-1.0);
    engine::RefPtr<WheelLayer> keep(wheel);
    force(wheel, "pharaoh");
    const int pharaohs = locationIndexForId(kMachinePharaohs);
    ASSERT_FALSE(locationAt(pharaohs)->zipUrl[0] == '\0');  // a downloaded location
    ASSERT_TRUE(spinToRest(wheel));
    EXPECT_EQ(locationIndex, pharaohs);
    engine::Scene* next = harness.director()->getNextScene();
    auto* fade = dynamic_cast<engine::TransitionCrossFade*>(next ? next : harness.runningScene());
    ASSERT_NE(fade, nullptr);
    SplashScene* splash = SplashScene::layerOf(fade->getInScene());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->mode, kSplashToBonusGame);
}

TEST_F(WheelLayerTest, TheTitleMakesRoomForTheFrenzyBadgeOnTheWheelDay) {
    for (bool wheelDay : {false, true}) {
        if (wheelDay) makeEventDay();
        WheelLayer* wheel = openWheel(-1.0);
        engine::Label* title = wheeltest::findLabel(wheel, "ZURID UZ IRIZER");
        ASSERT_NE(title, nullptr);
        const float width = wheel->panel->getContentSize().width;
        EXPECT_FLOAT_EQ(title->getPositionX(), (wheelDay ? 0.43f : 0.5f) * width);
        EXPECT_EQ(wheel->frenzyBadge != nullptr, wheelDay);
        owner->removeAllChildren();
    }
}

TEST_F(WheelLayerTest, TheMusicFadesOutOverASecondWhenTheWheelOpens) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->playBackgroundMusic("sound/main.mp3", true);
    record.currentMusic = 5;
    openWheel(-1.0);
    harness.stepSeconds(0.5);
    EXPECT_NEAR(audio->getBackgroundMusicVolume(), 0.5, 0.05);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    harness.stepSeconds(0.6);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_FLOAT_EQ(audio->getBackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(record.musicVolume, 1.0f);
    EXPECT_EQ(record.currentMusic, -1);
}

}  // namespace

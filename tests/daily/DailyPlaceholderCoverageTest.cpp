// Every picture and sprite frame the progression popups ask for has its size in the placeholder
// manifest (resources/placeholders.txt): the level-up view through an unlock and CHECK IT NOW and on
// a lucky-7 day with the share toggle, every face of the river popup with a collect, and the
// achievements list, over a live slot screen. A test fails naming each picture the manifest lacks.
#include <gtest/gtest.h>

#include "app/player/PlayerTaps.h"
#include "daily/AchievementsLayer.h"
#include "daily/RiverUILayer.h"
#include "engine/Clock.h"
#include "engine/MenuItem.h"
#include "engine/PlaceholderManifest.h"
#include "state/MachineStats.h"
#include "store/SpecialOfferLayer.h"
#include "tests/daily/LevelUpScreenFixture.h"

namespace {

class DailyPlaceholderCoverageTest : public dailytest::LevelUpScreenTest {
protected:
    void TearDown() override {
        EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
        LevelUpScreenTest::TearDown();
    }
    engine::PlaceholderMissRecorder misses;
};

TEST_F(DailyPlaceholderCoverageTest, TheLevelUpViewThroughAnUnlockAndOnALuckySevenDay) {
    locationIndex = 0;
    record.locationUnlocked[0] = true;
    LevelUpView* view = levelUpAt(2);  // level 3 unlocks row 1
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(stepUntil([&] { return shown(view->nextButton); }));
    std::string miss;
    ASSERT_TRUE(tapMenuItem(view->nextButton, &miss)) << miss;
    harness.stepSeconds(3.5);  // to the transition scene

    locationIndex = 0;
    record.mondaySlot = engine::Clock::localTime().tm_wday;
    LevelUpView* lucky = levelUpAt(16);
    ASSERT_NE(lucky, nullptr);
    ASSERT_TRUE(stepUntil([&] { return shown(lucky->collectButton); }));
    EXPECT_NE(lucky->luckyIcon, nullptr);
    lucky->shareAction(nullptr);  // no social login: the login offer opens over the view
    SpecialOfferLayer* login = SpecialOfferLayer::getInstance();
    ASSERT_NE(login, nullptr);
    harness.stepSeconds(1);
    login->closeAction(nullptr);
    ASSERT_TRUE(stepUntil([] { return SpecialOfferLayer::getInstance() == nullptr; }, 3));
    lucky->shareAction(nullptr);
    ASSERT_TRUE(tapMenuItem(lucky->collectButton, &miss)) << miss;
    ASSERT_TRUE(stepUntilIdle());
}

TEST_F(DailyPlaceholderCoverageTest, EveryRiverFaceAndTheAchievementsOverTheSlotScreen) {
    locationIndex = 4;
    GameControllerView* s = open();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(stepUntilIdle());
    for (int i = 0; i < 100; ++i) recordMachineResult(4, -1, 0, 0, 10);
    for (RiverType kind : {kRiverIntro, kRiverMap, kRiverNewChallenge, kRiverChallengeComplete}) {
        RiverUILayer* popup = RiverUILayer::createRiverUILayer(kind);
        ASSERT_NE(popup, nullptr);
        s->addChild(popup, 100);
        harness.stepSeconds(0.8);
        if (kind == kRiverMap) popup->onItemTouch(popup->islands[0]);
        if (kind == kRiverChallengeComplete) popup->onChallengeCollectTouch(popup->okButton);
        harness.stepSeconds(6);  // a collect counts down and opens the next face
    }
    AchievementsLayer* list = AchievementsLayer::createSceneForLocationAndSymbol(4);
    ASSERT_NE(list, nullptr);
    s->addChild(list, 200);
    harness.stepSeconds(1);
}

}  // namespace

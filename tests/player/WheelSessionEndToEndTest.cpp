// The wheels as `make run` plays them, against a local game server in this process: the slot
// screen's prize wheel drawing a mini-game whose location zip is not on the device (the transition
// scene fetches it, the bonus game is played, its win booked once on the return and the machine
// back), and the multiplier wheels of a run (the first one's video, the bought offers and their
// spins) with the credits those of the start less the stakes plus the bookings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LocalSessionOptions.h"
#include "app/player/SlotSession.h"
#include "app/player/StorePlay.h"
#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Rules.h"
#include "daily/WheelLayer.h"
#include "engine/Director.h"
#include "engine/Transition.h"
#include "lobby/SplashScene.h"
#include "slot/GameControllerView.h"
#include "slot/features/SlotFeatureRules.h"
#include "slot/math/BetTables.h"
#include "state/GameData.h"
#include "support/DevServerFixture.h"

namespace {

class WheelSessionEndToEndTest : public testsupport::DevServerSuite {};

bool transitionSceneRuns() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (auto* transition = dynamic_cast<engine::TransitionScene*>(running)) running = transition->getInScene();
    SplashScene* splash = SplashScene::layerOf(running);
    return splash && splash->mode == kSplashToBonusGame;
}

TEST_F(WheelSessionEndToEndTest, APrizeWheelMiniGameWhoseZipIsMissingIsFetchedPlayedAndBookedOnce) {
    slottest::LocalSessionOptions o(server().baseUrl(), 0, 1, 23);
    SlotSession session(o.options);
    std::vector<std::string> lines;
    session.onWheel = [&](const std::string& line) { lines.push_back(line); };
    int wheelBookings = 0;
    double wheelBooked = 0;
    session.onCredit = [&](double amount, kCreditAddFromType from) {
        if (from != kCreditAddFromWheelOfWealth) return;
        ++wheelBookings;
        wheelBooked += amount;
    };
    ASSERT_TRUE(session.startUp()) << session.error();
    ASSERT_TRUE(session.enterMachine()) << session.error();
    ASSERT_TRUE(session.playSpin(nullptr)) << session.error();
    const int pharaohs = locationIndexForId(kMachinePharaohs);
    ASSERT_FALSE(isLocationAssetDownloaded(pharaohs));

    // The wheel bonus is won at the feature's bet, as the side-feature draw of a spin wins it.
    GameData& d = session.record();
    GameControllerView* screen = session.screen();
    d.selectedBet = static_cast<int>(featureMinimumBet(0));
    sideFeatureDrawHook = [] { return true; };
    screen->showWheelWin(0);
    sideFeatureDrawHook = nullptr;
    ASSERT_NE(screen->wheelIntroPopup, nullptr);
    const double creditsBefore = d.credits;

    // The session's own player taps PLAY NOW, SPIN (the wheel made to stop on the pharaoh), waits
    // for the transition scene's download, plays the bonus game and its results, and then the
    // next spin.
    bool forced = false, fetching = false;
    double stake = 0;
    session.onWaitingPopup = [&] {
        auto* wheel = dynamic_cast<WheelLayer*>(screen->getChildByTag(32));
        if (wheel && !forced) {
            for (engine::ValueMap& item : wheel->items)
                item["probablity"] = engine::Value(item["name"].asString() == "pharaoh" ? 1.0f : 0.0f);
            forced = true;
        }
        if (wheel && wheel->miniGamePending() && stake == 0) stake = d.bonusGameWin;
        if (transitionSceneRuns()) fetching = true;
        return false;
    };
    SlotSpinReport next;
    ASSERT_TRUE(session.playSpin(&next)) << session.error();
    EXPECT_TRUE(forced);
    EXPECT_TRUE(fetching);
    EXPECT_TRUE(isLocationAssetDownloaded(pharaohs));
    EXPECT_GT(stake, 0);
    EXPECT_EQ(locationIndex, 0);
    EXPECT_EQ(d.bonusGameWin, 0);
    // Booked once, under the wheel, and nothing else changed the credits before the next spin.
    EXPECT_EQ(wheelBookings, 1);
    EXPECT_GT(wheelBooked, 0);
    // (The profile sync keeps whole credits: the mini-game's fractional stake is rounded there.)
    EXPECT_NEAR(next.creditsBefore, creditsBefore + wheelBooked, 1.0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("wheel: pharaoh, bonus game", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("fetched by the transition scene"), std::string::npos) << lines[0];
    ASSERT_TRUE(session.leave()) << session.error();
}

TEST_F(WheelSessionEndToEndTest, ARunsMultiplierWheelsAreBoughtAndSpunAndTheCreditsAddUp) {
    devserver::Options serverOptions;
    serverOptions.multiValue = 5;
    devserver::DevServer local(serverOptions);
    ASSERT_TRUE(local.start()) << local.lastError();
    slottest::LocalSessionOptions o(local.baseUrl(), 0, 60, 7);
    o.options.buyWheel = true;
    SlotSession session(o.options);
    // The Java activity and the local store as the player has them: videos watched, purchases made.
    StorePlay store(bridge::PluginOutcome::Succeed);
    store.installActivity();
    std::vector<std::string> lines;
    session.onWheel = [&](const std::string& line) { lines.push_back(line); };
    int packs = 0;
    session.onCredit = [&](double, kCreditAddFromType from) { packs += from == kCreditAddFromPurchase; };
    ASSERT_TRUE(session.run()) << session.error();
    const SlotSessionSummary& s = session.summary();
    ASSERT_GE(s.multiplierWheels, 2);
    ASSERT_EQ(lines.size(), static_cast<size_t>(s.multiplierWheels));
    // The run's first wheel has its video; every offer is bought once and its spin taken.
    EXPECT_NE(lines[0].find("(video)"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].find("(video)"), std::string::npos) << lines[1];
    for (const std::string& line : lines) EXPECT_NE(line.find(", spin x"), std::string::npos) << line;
    EXPECT_EQ(packs, s.multiplierWheels);
    EXPECT_NEAR(s.creditsAtEnd, s.creditsExpected, 0.5);
}

}  // namespace

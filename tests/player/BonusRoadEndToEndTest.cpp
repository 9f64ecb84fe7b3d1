// Bonus games played end to end by the headless player on the local game server: forced on the
// built-in first machine (with its first-play tutorial) and on a downloaded one, and the spin that
// wins a bonus while leaving the credits below the bet. The credits rise by the scene's composed
// win once it is booked, never while the scene runs, and every file the scenes load is there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LocalSessionOptions.h"
#include "app/player/BonusPlay.h"
#include "app/player/SlotSession.h"
#include "catalogue/Helpers.h"
#include "engine/PlaceholderManifest.h"
#include "state/GameData.h"
#include "support/DevServerFixture.h"

namespace {

class BonusRoadEndToEndTest : public testsupport::DevServerSuite {
protected:
    // The bookings of a bonus win X: X as a spin win, X as the bonus game's, -X as the correction.
    static void expectBookedOnce(const BonusReport& r) {
        ASSERT_EQ(r.bookings.size(), 3u);
        EXPECT_EQ(r.bookings[0].from, kCreditAddFromSpinWin);
        EXPECT_EQ(r.bookings[1].from, kCreditAddFromBonusGame);
        EXPECT_EQ(r.bookings[2].from, kCreditAddFromCorrection);
        EXPECT_DOUBLE_EQ(r.bookings[0].amount, r.composed);
        EXPECT_DOUBLE_EQ(r.bookings[1].amount, r.composed);
        EXPECT_DOUBLE_EQ(r.bookings[2].amount, -r.composed);
        EXPECT_DOUBLE_EQ(r.credited, r.composed);
        EXPECT_DOUBLE_EQ(r.creditsAfter - r.creditsBefore, r.composed);
        EXPECT_FALSE(r.creditsMovedDuringScene);
        EXPECT_TRUE(r.missingAssets.empty()) << r.missingAssets.front();
    }
};

TEST_F(BonusRoadEndToEndTest, ForcedBonusesOnTheFirstMachineAndOnADownloadedOnePayTheirComposedWin) {
    slottest::LocalSessionOptions local(server().baseUrl(), 0, 2, 77);
    local.options.machines = {0, 5};
    local.options.forceFirstSpin = true;
    engine::PlaceholderMissRecorder misses;
    SlotSession session(local.options);
    std::vector<BonusReport> bonuses;
    std::vector<SlotSpinReport> spins;
    session.onBonus = [&](const BonusReport& r) { bonuses.push_back(r); };
    session.onSpin = [&](const SlotSpinReport& r) { spins.push_back(r); };
    ASSERT_TRUE(session.run()) << session.error();
    ASSERT_EQ(spins.size(), 4u);
    EXPECT_TRUE(spins[0].forced);
    EXPECT_FALSE(spins[1].forced);
    EXPECT_TRUE(spins[2].forced);
    ASSERT_GE(bonuses.size(), 2u);

    const BonusReport& greece = bonuses.front();
    EXPECT_EQ(greece.machine, 0);
    EXPECT_EQ(greece.sceneClass, "BonusGreeceScene");
    EXPECT_TRUE(greece.tutorial);  // a new player's first bonus game
    const auto egypt = std::find_if(bonuses.begin(), bonuses.end(), [](const BonusReport& r) { return r.machine == 5; });
    ASSERT_NE(egypt, bonuses.end());
    EXPECT_EQ(egypt->sceneClass, "BonusEgyptScene");
    EXPECT_FALSE(egypt->tutorial);
    for (const BonusReport& r : {greece, *egypt}) {
        SCOPED_TRACE(r.sceneClass);
        EXPECT_TRUE(r.forced);
        EXPECT_GT(r.target, 0);
        double sum = 0;
        for (double p : r.prizes) sum += p;
        EXPECT_DOUBLE_EQ(sum, r.composed);
        EXPECT_GT(r.frogPick, 3);  // at least three prizes before the frog
        expectBookedOnce(r);
    }
    const SlotSessionSummary& s = session.summary();
    EXPECT_NEAR(s.creditsAtEnd, s.creditsAtStart - s.totalBet + s.ledgerBooked, 1e-6);
    // Every picture the screens and scenes asked for is the manifest's (or the zips').
    EXPECT_TRUE(misses.empty()) << misses.describe();
}

// The five tap-to-reveal scenes, each forced on its machine and played by the player's taps: each
// tap notes its prize or the end, and the win booked is exactly what the scene composed.
TEST_F(BonusRoadEndToEndTest, TheRevealScenesArePlayedTapByTapAndPayTheirComposedWin) {
    const struct {
        int row;
        const char* scene;
        const char* pick;
    } machines[] = {{1, "BonusHunterScene", "  circle "},  {2, "BonusSmashGeneral", "  target "},
                    {11, "BonusHiddenCaveScene", "  rig "}, {13, "BonusPinnochioScene", "  rig "},
                    {14, "BonusChameleonScene", "  circle "}};
    slottest::LocalSessionOptions local(server().baseUrl(), 1, 1, 33);
    local.options.machines.clear();
    for (const auto& m : machines) local.options.machines.push_back(m.row);
    local.options.forceFirstSpin = true;
    engine::PlaceholderMissRecorder misses;
    SlotSession session(local.options);
    std::vector<BonusReport> bonuses;
    session.onBonus = [&](const BonusReport& r) { bonuses.push_back(r); };
    ASSERT_TRUE(session.run()) << session.error();
    for (const auto& m : machines) {
        SCOPED_TRACE(m.scene);
        const auto r = std::find_if(bonuses.begin(), bonuses.end(), [&](const BonusReport& b) { return b.machine == m.row; });
        ASSERT_NE(r, bonuses.end());
        EXPECT_EQ(r->sceneClass, m.scene);
        double sum = 0;
        for (double p : r->prizes) sum += p;
        EXPECT_DOUBLE_EQ(sum, r->composed);
        // A tap for every prize, and one for the end when it has a pick of its own.
        ASSERT_EQ(r->catches.size(), r->prizes.size() + (r->frogPick > 0 ? 1 : 0));
        for (size_t i = 0; i < r->prizes.size(); ++i) {
            EXPECT_EQ(r->catches[i].rfind(m.pick, 0), 0u) << r->catches[i];
            EXPECT_NE(r->catches[i].find("pays " + numberWithCommas(r->prizes[i])), std::string::npos) << r->catches[i];
        }
        if (r->frogPick > 0) {
            EXPECT_NE(r->catches.back().find("shows the"), std::string::npos) << r->catches.back();
        }
        // Booked once as the bonus game's win (a level reached on the way may book its own reward).
        int bonusBookings = 0;
        for (const BonusReport::Booking& b : r->bookings) bonusBookings += b.from == kCreditAddFromBonusGame;
        EXPECT_EQ(bonusBookings, 1);
        EXPECT_DOUBLE_EQ(r->credited, r->composed);
        EXPECT_FALSE(r->creditsMovedDuringScene);
        EXPECT_TRUE(r->missingAssets.empty()) << r->missingAssets.front();
    }
    EXPECT_NE(BonusWatch::describe(bonuses.front()).find("\n  circle 1 pays "), std::string::npos);
    EXPECT_TRUE(misses.empty()) << misses.describe();
}

// A forced bonus on a spin that leaves the credits below the bet: the rebuilt slot screen keeps the
// bonus game's state until the win is booked, and the session plays on.
TEST_F(BonusRoadEndToEndTest, ABonusWonBelowTheBetIsPlayedAndPaid) {
    slottest::LocalSessionOptions local(server().baseUrl(), 5, 0, 5);
    local.options.bonusEvery = 1;
    // The player goes straight to the machine: past the first-run tutorial.
    local.options.skipTutorial = true;
    SlotSession session(local.options);
    std::vector<BonusReport> bonuses;
    session.onBonus = [&](const BonusReport& r) { bonuses.push_back(r); };
    ASSERT_TRUE(session.startUp()) << session.error();
    ASSERT_TRUE(session.enterMachine(5)) << session.error();
    GameData& d = session.record();
    d.credits = d.selectedBet + 500.0;
    SlotSpinReport spin;
    ASSERT_TRUE(session.playSpin(&spin)) << session.error();
    ASSERT_EQ(bonuses.size(), 1u);
    const BonusReport& low = bonuses.front();
    EXPECT_GT(low.target, 0);
    EXPECT_LT(low.creditsBefore, spin.bet);
    expectBookedOnce(low);
    EXPECT_FALSE(session.summary().stoppedForCredits);
    ASSERT_TRUE(session.playSpin(nullptr)) << session.error();
    ASSERT_TRUE(session.leave()) << session.error();
}

TEST(BonusWatchTest, ABonusNotBackWithinTwoMinutesOfGameTimeFailsNamingWhereItIs) {
    GameData d;
    d.gameState = kGameStateBonusGame;
    d.bonusGameWin = 1000;
    BonusWatch watch;
    watch.spinStarts(7, false);
    ASSERT_TRUE(watch.observe(d, 10));
    EXPECT_TRUE(watch.observe(d, 129.9));
    EXPECT_FALSE(watch.observe(d, 130.1));
    EXPECT_NE(watch.failure().find("spin 7"), std::string::npos) << watch.failure();
    EXPECT_NE(watch.failure().find("120 s"), std::string::npos) << watch.failure();
    EXPECT_NE(watch.failure().find("game state 6"), std::string::npos) << watch.failure();
}

}  // namespace

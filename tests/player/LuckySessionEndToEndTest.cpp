// The lucky challenge as `make run` plays it, against the local game server in this process: the
// side-feature draw of one spin made to hit on a downloaded money-meter machine, the challenge
// played with the art of the machine's zip, each pick reported, the prize booked once, and the
// credits those of the start less the stakes plus the bookings, on the client and on the server;
// the ticket game played after the spins.
#include <gtest/gtest.h>

#include <vector>

#include "LocalSessionOptions.h"
#include "app/player/PlayerTaps.h"
#include "app/player/SlotSession.h"
#include "catalogue/Globals.h"
#include "engine/MenuItem.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Sprite.h"
#include "lucky/LuckyDoorScenes.h"
#include "lucky/LuckyItemPairScenes.h"
#include "slot/features/SlotFeatureRules.h"
#include "support/DevServerFixture.h"

namespace {

class LuckySessionEndToEndTest : public testsupport::DevServerSuite {};

// Whether a shown object of the challenge draws a picture of its own (not a stand-in).
bool drawsItsArt(engine::MenuItem* object) {
    auto* item = dynamic_cast<engine::MenuItemSprite*>(object);
    auto* image = item ? dynamic_cast<engine::Sprite*>(item->getNormalImage()) : nullptr;
    return image && !image->isPlaceholder();
}

TEST_F(LuckySessionEndToEndTest, AForcedMoneyMeterPlaysTheChallengeWithTheMachinesArt) {
    struct Case {
        int machine;
        bool doors;  // the machine's scene family
    } cases[] = {{13, false}, {15, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "machine " << c.machine);
        slottest::LocalSessionOptions o(server().baseUrl(), c.machine, 12, 31);
        o.options.featureSpin = 10;
        o.options.skipTutorial = true;
        engine::PlaceholderMissRecorder misses;
        SlotSession session(o.options);
        std::vector<LuckyPickReport> picks;
        std::vector<SlotSpinReport> spins;
        int luckyBookings = 0;
        double luckyBooked = 0;
        bool artChecked = false, art = false, family = false;
        session.onLuckyPick = [&](const LuckyPickReport& pick) {
            picks.push_back(pick);
            if (artChecked) return;
            LuckyChallenge* lucky = luckyChallengeOnSlotScreen();
            if (!lucky) return;
            artChecked = true;
            family = c.doors ? dynamic_cast<LuckyDoorScene*>(lucky) != nullptr
                             : dynamic_cast<LuckyItemPairScene*>(lucky) != nullptr;
            art = lucky->background && !lucky->background->isPlaceholder() && drawsItsArt(lucky->leftObject) &&
                  drawsItsArt(lucky->rightObject);
        };
        session.onCredit = [&](double amount, kCreditAddFromType from) {
            if (from != kCreditAddFromLuckyChallenge) return;
            ++luckyBookings;
            luckyBooked += amount;
        };
        session.onSpin = [&](const SlotSpinReport& r) { spins.push_back(r); };
        ASSERT_TRUE(session.run()) << session.error();
        const SlotSessionSummary& s = session.summary();
        ASSERT_EQ(spins.size(), 12u);

        // Spin 10 alone was forced, at the feature's minimum bet at least; its run opened the meter.
        for (const SlotSpinReport& r : spins) EXPECT_EQ(r.featureForced, r.index == 10) << r.index;
        EXPECT_GE(spins[9].bet, featureMinimumBet(c.machine));
        ASSERT_FALSE(picks.empty());
        EXPECT_TRUE(artChecked && family && art);
        for (size_t i = 0; i < picks.size(); ++i) {
            EXPECT_EQ(picks[i].round, static_cast<int>(i) + 1);
            EXPECT_EQ(picks[i].won, i < 4) << "pick " << i + 1;  // the fifth pick loses
        }
        EXPECT_LE(picks.size(), 5u);

        // The prize was booked once, and the credits hold the stakes and the bookings alone.
        EXPECT_EQ(luckyBookings, 1);
        EXPECT_DOUBLE_EQ(luckyBooked, picks.back().prize);
        EXPECT_GT(luckyBooked, 0);
        EXPECT_DOUBLE_EQ(s.bookedByReason.at(kCreditAddFromLuckyChallenge), luckyBooked);
        EXPECT_EQ(s.luckyPicks, static_cast<int>(picks.size()));
        EXPECT_NEAR(s.creditsAtEnd, s.creditsExpected, 1e-6);
        EXPECT_NEAR(s.bookings, s.ledgerBooked, 1e-6);
        EXPECT_FALSE(s.profileUnsent);
        ASSERT_TRUE(s.serverCreditsKnown);
        EXPECT_NEAR(s.serverCredits, s.creditsAtEnd, 1e-6);
        EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
    }
}

// After the spins on the Wishing Halls machine, the ticket game's free ticket pays a protected
// bronze run once, through the ledger, and the machine's row is the screen's again.
TEST_F(LuckySessionEndToEndTest, TheTicketGameAfterTheSpins) {
    slottest::LocalSessionOptions o(server().baseUrl(), 6, 3, 17);
    o.options.ticketGame = true;
    SlotSession session(o.options);
    std::vector<double> ticketBookings;
    session.onCredit = [&](double amount, kCreditAddFromType from) {
        if (from == kCreditAddFromBetOfFaith) ticketBookings.push_back(amount);
    };
    std::string line;
    session.onTicketGame = [&](const std::string& text) { line = text; };
    ASSERT_TRUE(session.run()) << session.error();
    EXPECT_EQ(line.rfind("ticket game: tickets 0 → 1 → 0, theme ", 0), 0u) << line;
    EXPECT_NE(line.find(", credit +200,000 bet of faith"), std::string::npos) << line;
    EXPECT_EQ(ticketBookings, std::vector<double>{200000});
    EXPECT_EQ(locationIndex, 6);
    const SlotSessionSummary& s = session.summary();
    EXPECT_EQ(s.luckyPicks, 5);
    EXPECT_NEAR(s.creditsAtEnd, s.creditsExpected, 1e-6);
    ASSERT_TRUE(s.serverCreditsKnown);
    EXPECT_NEAR(s.serverCredits, s.creditsAtEnd, 1e-6);
}

}  // namespace

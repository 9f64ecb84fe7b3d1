// The lobby's scratch cards as `make run` plays them, against the local game server: a player with
// two cards scratches both from the lobby's button, collects what they win and closes the layer and
// the offer after it; the server's profile then holds no card and the client's credits.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

#include "ServerUser.h"
#include "LocalSessionOptions.h"
#include "app/player/ScratchPlay.h"
#include "app/player/SlotSession.h"
#include "state/GameData.h"
#include "support/DevServerFixture.h"

namespace {

class ScratchSessionEndToEndTest : public testsupport::DevServerSuite {};

TEST_F(ScratchSessionEndToEndTest, TwoOwnedCardsAreScratchedAndTheServerKeepsTheOutcome) {
    slottest::LocalSessionOptions local(server().baseUrl(), 0, 1, 77);
    local.options.skipTutorial = true;  // the lobby's buttons, not the first-run tutorial
    SlotSession session(local.options);
    ASSERT_TRUE(session.startUp()) << session.error();
    // The return bonus the lobby opens over the map collected first.
    ASSERT_TRUE(session.playTutorial()) << session.error();
    GameData& d = session.record();
    d.scratchCount = 2;  // as a stored profile with two cards gives them
    const double creditsBefore = d.credits;

    ScratchRoundReport report;
    ASSERT_TRUE(ScratchPlay::playLobbyRound(session, report)) << session.error();
    ASSERT_EQ(report.cards.size(), 2u);
    EXPECT_FALSE(report.videoWatched);
    EXPECT_TRUE(report.offerShown);
    EXPECT_EQ(report.cards[0].cardsBefore, 2);
    EXPECT_EQ(report.cards[0].cardsAfter, 1);
    EXPECT_EQ(report.cards[1].cardsAfter, 0);
    // A fresh device: both cards are the first ones dealt, forced wins of prize 6.
    EXPECT_EQ(report.cards[0].prize, 6);
    EXPECT_EQ(report.cards[1].prize, 6);
    EXPECT_EQ(report.cards[0].credit + report.cards[1].credit, 300000);
    EXPECT_EQ(d.credits, creditsBefore + 300000);
    EXPECT_EQ(d.scratchCount, 0);
    EXPECT_EQ(d.scratchCountUsed, 2);
    EXPECT_EQ(ScratchPlay::describe(report.cards[1]), "scratch: prize 6, credit +150,000 scratch card, cards 1 \u2192 0");

    ASSERT_TRUE(session.player().finishProfileUploads()) << session.error();
    rapidjson::Document user = slottest::serverUser(session.summary().playerId.empty() ? facebookId : session.summary().playerId);
    ASSERT_TRUE(user.IsObject() && user.HasMember("credit") && user["credit"].IsNumber());
    EXPECT_NEAR(user["credit"].GetDouble(), d.credits, 1e-3);
    GameData stored;
    ASSERT_TRUE(slottest::decodeServerProfile(user, stored));
    EXPECT_EQ(stored.scratchCount, 0);
    EXPECT_EQ(stored.scratchCountUsed, 2);
}

}  // namespace

// Every picture and sprite frame the lobby asks for has its size in the placeholder manifest
// (resources/placeholders.txt): each world and room, on the lightening and the wheel day and not,
// with every icon open (each side feature's badge, the river's, locked icons of every room, the
// quest flags), its panels and the "LOCKED" dialog, the first-run tutorial, the world picker and the
// video notices. A test fails naming each name the manifest
// lacks.
#include <gtest/gtest.h>

#include "engine/Clock.h"
#include "engine/MenuItem.h"
#include "engine/PlaceholderManifest.h"
#include "lobby/LobbyFixture.h"
#include "lobby/TeleportPopup.h"
#include "lobby/VideoLayer.h"

namespace lobbytest {
namespace {

using LobbyPlaceholderCoverageTest = LobbyTest;

TEST_F(LobbyPlaceholderCoverageTest, EveryWorldWithItsIconsPanelsAndDialog) {
    engine::PlaceholderMissRecorder misses;
    const int today = engine::Clock::weekday();
    for (int world = 0; world < 5; ++world) {
        for (bool eventDay : {false, true}) {
            SCOPED_TRACE(testing::Message() << "world " << world << (eventDay ? ", event days" : ""));
            record = GameData{};
            record.credits = 1000000;
            record.level = eventDay ? 10 : 1;
            record.vipLevel = eventDay ? 9 : 2;
            // The lightening, wheel and frenzy days, the river event and the running jackpots.
            record.sundaySlot = eventDay ? today : (today + 1) % 7;
            record.mondaySlot = record.sundaySlot;
            record.tuesdaySlot = record.sundaySlot;
            record.jackpotFrenzyOn = eventDay;
            record.riverIsActive = eventDay;
            record.richStatus = eventDay;
            for (int row = 0; row < GameData::kLocationRows; ++row) {
                record.locationUnlocked[row] = row % 2 == 0;
                record.jackpotStatus[row] = 2;
            }
            WorldLayer* lobby = openLobbyAnswered(world);
            ASSERT_NE(lobby, nullptr);
            for (Character* icon : lobby->characters) icon->setActive();
            harness.stepSeconds(1.0);
            for (Character* icon : lobby->characters) {
                if (!icon->unlockItem) continue;
                icon->unlockCharacter(icon->unlockItem);
                break;
            }
            harness.stepSeconds(1.0);
        }
    }
    // The first-run tutorial's steps (the hand over world 1's first icon, open), the world picker
    // and both video notices.
    record = GameData{};
    locationIndex = 5;
    WorldLayer* lobby = openLobbyAnswered(1);
    ASSERT_NE(lobby, nullptr);
    // Steps 1, 4 and 5 tapped (step 6's tap would leave the lobby), the return bonus after step 1
    // played through its hint.
    for (int step = 0; step < 3 && lobby->tutorOverlay; ++step) {
        lobby->tutorAction(lobby->tutorOverlay);
        harness.stepSeconds(11);
        ASSERT_TRUE(playReturnBonus(lobby));
    }
    lobby->addChild(TeleportPopup::create(), 100);
    lobby->addChild(VideoLayer::createVideoLayer(0), 301);
    lobby->addChild(VideoLayer::createVideoLayer(1), 301);
    harness.stepSeconds(1.0);
    ASSERT_NE(lobby->tutorHand, nullptr);
    EXPECT_TRUE(misses.empty()) << "names that resources/placeholders.txt lacks:\n" << misses.describe();
}

}  // namespace
}  // namespace lobbytest

// The live lobby: its buttons around the daily-bonus answer, the strip's layout and gestures, the
// locked dialog, entering a machine, worlds and rooms, the panels by world and weekday, the credits
// count-up, music, and leaving the stage.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "catalogue/Helpers.h"
#include "catalogue/ZVMultiWindow.h"
#include "daily/ScratchLayer.h"
#include "daily/ScratchOfferLayer.h"
#include "daily/WheelLayerNew.h"
#include "engine/Clock.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ProgressTimer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "lobby/LobbyFixture.h"
#include "lobby/SplashScene.h"
#include "state/QDUserDefaults.h"
#include "state/WeekdayEvents.h"
#include "store/VipOverviewLayer.h"

namespace lobbytest {
namespace {

using engine::Vec2;

// The transition scene the lobby handed over to, once its cross-fade has run; null when none.
SplashScene* splashShown(engine::TestHarness& harness) {
    // The running scene is tried first and then its direct children, so the transition scene is
    // found whether it runs itself or sits inside another scene. During the cross-fade neither
    // need match, which is why callers step some time before they ask.
    engine::Scene* scene = harness.runningScene();
    if (!scene) return nullptr;
    if (auto* splash = dynamic_cast<SplashScene*>(static_cast<engine::Node*>(scene))) return splash;
    for (engine::Node* child : scene->getChildren())
        if (auto* splash = dynamic_cast<SplashScene*>(child)) return splash;
    return nullptr;
}

ZVMultiWindow* dialogOn(WorldLayer* lobby) {
    for (engine::Node* child : lobby->getChildren())
        if (auto* dialog = dynamic_cast<ZVMultiWindow*>(child)) return dialog;
    return nullptr;
}

// Each cast that succeeds adds one, as the comparison gives 0 or 1. It is used to show that a
// second tap adds no second dialog, which dialogOn alone could not tell.
int dialogsOn(WorldLayer* lobby) {
    int n = 0;
    for (engine::Node* child : lobby->getChildren()) n += dynamic_cast<ZVMultiWindow*>(child) != nullptr;
    return n;
}

// Whether the switched set of buttons (and the touches) is on or off, as a whole.
void expectButtons(WorldLayer* lobby, bool on) {
    EXPECT_EQ(lobby->isTouchEnabled(), on);
    // The buttons have different types, so each is cast to MenuItem to let the braced list have
    // one element type.
    for (engine::MenuItem* item : {static_cast<engine::MenuItem*>(lobby->coinButton),
                                   static_cast<engine::MenuItem*>(lobby->settingsButton),
                                   static_cast<engine::MenuItem*>(lobby->globeButton),
                                   static_cast<engine::MenuItem*>(lobby->scratchButton),
                                   static_cast<engine::MenuItem*>(lobby->photoItem),
                                   static_cast<engine::MenuItem*>(lobby->idolItem)})
        EXPECT_EQ(item->isEnabled(), on);
    // Icons without a menu have nothing to switch and are passed over.
    for (Character* icon : lobby->characters)
        if (icon->menu) { EXPECT_EQ(icon->menu->isEnabled(), on); }
}

const std::string& texturePath(const engine::Sprite* sprite) { return sprite->getTexture()->getPath(); }

using WorldLayerTest = LobbyTest;

// ---- the daily-bonus answer ------------------------------------------------------------------------

TEST_F(WorldLayerTest, ButtonsStayOffUntilTheDailyBonusAnswerWhateverItSays) {
    // The failed call carries full values on purpose: its flag of 0 must keep index 9 and time 1
    // out of the record. In every row the buttons come back, since a lobby left switched off by a
    // bad answer could not be used.
    const struct {
        const char* what;
        const char* body;
        int status;
        bool applied;
    } cases[] = {
        {"an answer", kDailyAnswer, 200, true},
        {"a failed call", R"({"flag":0,"dailyStatus":"1111111","dailyIndex":9,"dailyTime":1})", 200, false},
        {"a broken body", "<html>", 200, false},
        {"an empty answer of a failed request", "", 500, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The record outlives the lobby, so the values applied in the first row would otherwise be
        // found again in the rows that must apply nothing.
        record = GameData{};
        record.locationUnlocked[0] = true;
        // The answer must be set before the lobby opens, because opening it sends the request.
        server.respondWith(c.body, c.status);
        WorldLayer* lobby = openLobby(0);
        ASSERT_NE(lobby, nullptr);
        expectButtons(lobby, false);
        ASSERT_TRUE(waitForAnswers(lobby));
        expectButtons(lobby, true);
        EXPECT_EQ(record.dailyIndex, c.applied ? 2 : 0);
        EXPECT_EQ(record.dailyTime, c.applied ? 500 : 0);
        EXPECT_EQ(record.dailyStatus[2], c.applied ? 1 : 0);
    }
    // The daily-bonus request (the gift count's for the badge follows each answer).
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests.front().path.find("/dailyBonusStatus"), std::string::npos);
    EXPECT_NE(requests.front().query.find("Version=1&userId="), std::string::npos);
}

TEST_F(WorldLayerTest, AfterTheTutorialTheAnswerOpensTheOpenIconsAndHighlightsTheOneLastPlayed) {
    // This stored value stands for a finished tutorial; the opening and highlighting of icons
    // after the answer is checked in that state.
    engine::UserDefault::getInstance()->setIntegerForKey("Tutor", 4);
    // Holding the answer leaves time to change the record while the lobby already stands.
    server.hold();
    locationIndex = 1;
    record.locationUnlocked[1] = true;
    WorldLayer* lobby = openLobby(0);
    ASSERT_EQ(lobby->characters.size(), 5u);
    // A location opened while the lobby waited for its answer.
    record.locationUnlocked[2] = true;
    // An icon keeps the status it was built with; the changed flag has no effect until the answer
    // makes the lobby look at the record again.
    EXPECT_EQ(lobby->characters[2]->getStatus(), kCharacterLocked);
    server.release();
    ASSERT_TRUE(waitForAnswers(lobby));
    EXPECT_EQ(lobby->characters[2]->getStatus(), kCharacterUnlocked);
    // Opening the icon also takes its lock away, so the pointer must be null and not left behind.
    EXPECT_EQ(lobby->characters[2]->lockPad, nullptr);
    // Location 1 is the second icon of world 0, and it is the one highlighted, though location 2
    // was opened later.
    EXPECT_TRUE(lobby->characters[1]->menuShown);
    EXPECT_FALSE(lobby->characters[0]->menuShown);
    EXPECT_EQ(lobby->characters[3]->getStatus(), kCharacterLocked);
}

// ---- the strip ---------------------------------------------------------------------------------------

TEST_F(WorldLayerTest, RoomsShowTwoIconsAndNoSignOrdinaryWorldsFiveAndTheSign) {
    // Worlds 3 and 4 are the rooms. Their strip ends at the right edge of the last icon, that of
    // an ordinary world at the right edge of the teleport sign.
    for (int world : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(world);
        WorldLayer* lobby = openLobby(world);
        const bool room = world >= 3;
        ASSERT_EQ(lobby->characters.size(), room ? 2u : 5u);
        EXPECT_EQ(lobby->teleportSprite->isVisible(), !room);
        const Character* last = lobby->characters.back();
        const float width = room ? last->getPositionX() + last->getBoundingBox().size.width / 2
                                 : lobby->teleportSprite->getPositionX() +
                                       lobby->teleportSprite->getBoundingBox().size.width / 2;
        EXPECT_FLOAT_EQ(lobby->characterLayer->getContentSize().width, width);
        for (size_t i = 0; i < lobby->characters.size(); ++i) {
            // The first icon stands at 480, the middle of a 960-wide window, and the next ones
            // follow every 384 points. Moving the strip by -384 * i therefore centres icon i,
            // which the strip positions in the tests below rely on.
            EXPECT_FLOAT_EQ(lobby->characters[i]->getPositionX(), 480.0f + 384.0f * i);
            // Kinds run on in fives even though a room shows only two icons: world 3 has 15 and
            // 16, world 4 has 20 and 21.
            EXPECT_EQ(lobby->characters[i]->getKind(), world * 5 + static_cast<int>(i));
            EXPECT_NEAR(lobby->characters[i]->getBoundingBox().size.height, 0.8 * 640, 1e-3);
        }
    }
}

// Location 7 is icon 7 - 5 = 2 of world 1, so the strip rests at -2 * 384 = -768. Seen from
// another ordinary world the strip stays at 0, yet the icon with the same place, 7 % 5 = 2, is
// highlighted. A room highlights its first icon. World 0 centres location 3 at -1152 but opens no
// menu before the answer.
TEST_F(WorldLayerTest, ComingBackCentresAndHighlightsTheIconLastPlayed) {
    const struct {
        const char* what;
        int location, world;
        double strip;
        int active;
    } cases[] = {
        {"location 7 in world 1", 7, 1, -768, 2},
        {"location 7 seen from world 2", 7, 2, 0, 2},
        {"location 8 seen from the VIP room", 8, 3, 0, 0},
        {"the high-roller room", 3, 4, 0, 0},
        {"world 0 highlights none", 3, 0, -1152, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // This has to be set before the lobby opens, as the strip is placed and the icon
        // highlighted on opening.
        locationIndex = c.location;
        WorldLayer* lobby = openLobby(c.world);
        EXPECT_DOUBLE_EQ(stripX(lobby), c.strip);
        for (size_t i = 0; i < lobby->characters.size(); ++i)
            EXPECT_EQ(lobby->characters[i]->menuShown, static_cast<int>(i) == c.active) << i;
    }
}

// Each move is measured from the previous touch point, not from where the finger came down: from
// 620 to 400 moves the strip by -220, although the drag began at 500.
TEST_F(WorldLayerTest, DraggingKeepsTheEndIconsFromPassingTheMiddle) {
    WorldLayer* lobby = openLobbyAnswered(0);
    const float y = 300;
    touchDown(lobby, Vec2(500, y));
    touchMove(lobby, Vec2(620, y));
    EXPECT_DOUBLE_EQ(stripX(lobby), 0);  // the first icon stays in the middle
    touchMove(lobby, Vec2(400, y));
    EXPECT_DOUBLE_EQ(stripX(lobby), -220);
    touchMove(lobby, Vec2(-3000, y));
    // The last of five icons stands at 480 + 4 * 384 = 2016, so the strip stops at 480 - 2016 =
    // -1536.
    EXPECT_DOUBLE_EQ(stripX(lobby), 480 - 2016);  // the last icon in the middle
    touchMove(lobby, Vec2(-3100, y));
    EXPECT_DOUBLE_EQ(stripX(lobby), 480 - 2016);
    touchMove(lobby, Vec2(-2900, y));
    // Movement beyond the limit is not saved up: after two moves past the end, 200 points back
    // shift the strip by the full 200 at once.
    EXPECT_DOUBLE_EQ(stripX(lobby), 480 - 2016 + 200);
}

TEST_F(WorldLayerTest, TapsCentreTheTappedIconFlingsAndSlowMovesSnap) {
    // A touch is a tap if it is short in distance (9 points) or in time (30 points within 2 / 60
    // s). Otherwise the distance decides: 30 points over a second start a fling, 15 only snap
    // back. A -1 for strip and active means that the resting icon is not fixed in advance.
    const struct {
        const char* what;
        int fromIcon;
        double dx, seconds;
        int moves;
        bool fling;
        double strip;  // where it rests
        int active;
    } cases[] = {
        {"9 points over 2 s taps", 2, 9, 2.0, 4, false, -768, 2},
        {"30 points within 0.04 s taps", 2, -30, 2.0 / 60, 2, false, -768, 2},
        {"30 points over 1 s flings, then snaps back", 1, -30, 1.0, 4, true, -384, 1},
        {"15 points over 1 s snaps at once", 1, -15, 1.0, 4, false, -384, 1},
        {"a fast fling carries on and comes to rest on an icon", 1, -300, 0.1, 2, true, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        locationIndex = 1;  // the second icon in the middle
        WorldLayer* lobby = openLobbyAnswered(0);
        ASSERT_DOUBLE_EQ(stripX(lobby), -384);
        // The finger comes down on the row's icon. For the taps that is icon 2 while icon 1 is
        // centred, so the strip has to move on to -768.
        const Vec2 from = iconPoint(lobby, c.fromIcon);
        drag(lobby, from, from + Vec2(static_cast<float>(c.dx), 0), c.seconds, c.moves);
        EXPECT_EQ(lobby->isScheduled("flingStep"), c.fling);
        // The speed is distance over time, so -30 points in 1 s gives -30 points per second. The
        // tolerance of 2 takes up the rounding of the drag to whole frames.
        if (c.fling && c.strip != -1) { EXPECT_NEAR(lobby->flingVelocity, c.dx / c.seconds, 2.0); }
        harness.stepSeconds(3.0);
        EXPECT_FALSE(lobby->isScheduled("flingStep"));
        // At rest an icon stands in the middle, and it alone has its menu open.
        const double rest = stripX(lobby);
        // Going back from the resting place to the nearest icon and then asking for its exact
        // position shows that the strip rests on an icon, wherever the fling ended.
        const int centred = static_cast<int>(std::lround(-rest / 384));
        EXPECT_NEAR(rest, -384.0 * centred, 1e-3);
        if (c.strip != -1) { EXPECT_NEAR(rest, c.strip, 1e-3); }
        // The fast fling starts with icon 1 in the middle and must carry at least one icon
        // further.
        if (c.active == -1) { EXPECT_GT(centred, 1); }
        for (size_t i = 0; i < lobby->characters.size(); ++i)
            EXPECT_EQ(lobby->characters[i]->menuShown, static_cast<int>(i) == centred) << i;
        EXPECT_TRUE(lobby->isTouchEnabled());
    }
}

// The icons are 512 points high in a window of 640, so a touch at 630 lies above them. The strip
// must then stay where it was, with no action left running on it.
TEST_F(WorldLayerTest, ATapBesideTheIconsCentresNothing) {
    locationIndex = 1;
    WorldLayer* lobby = openLobbyAnswered(0);
    touchDown(lobby, Vec2(480, 630));
    touchUp(lobby, Vec2(480, 630));
    harness.stepSeconds(1.0);
    EXPECT_DOUBLE_EQ(stripX(lobby), -384);
    EXPECT_EQ(lobby->characterLayer->getNumberOfRunningActions(), 0u);
}

// ---- choosing a location -------------------------------------------------------------------------

TEST_F(WorldLayerTest, ALockedIconShowsItsOwnLevelAgainAfterEachOk) {
    skipTutorial();
    // Location 7 puts icon 2 of world 1 in the middle, where its unlock item can be tapped.
    locationIndex = 7;
    WorldLayer* lobby = openLobbyAnswered(1);
    Character* icon = lobby->characters[2];
    ASSERT_EQ(icon->getStatus(), kCharacterLocked);
    ASSERT_NE(icon->unlockItem, nullptr);
    // The location's flag has come on since the icon was built: the level message.
    record.locationUnlocked[7] = true;

    // The second round shows that closing the dialog really resets the warning flag; if it stayed
    // set, the next tap would open nothing.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Tapping goes through the menu as a finger would, and this text says what stood in the
        // way when it fails.
        std::string miss;
        ASSERT_TRUE(tapMenuItem(icon->unlockItem, &miss)) << miss;
        ZVMultiWindow* dialog = dialogOn(lobby);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getTitleLabel()->getString(), "LOCKED");
        // Row 7's own level (40), not the level of the row whose machine kind is 7 (row 8, 50).
        EXPECT_EQ(dialog->getMessageLabel()->getString(), "You must be level 40 \nto unlock this location.");
        EXPECT_TRUE(lobby->lockedWarningShown);
        // The strip takes no touches under the dialog, so a drag meant for the dialog cannot move
        // it.
        EXPECT_FALSE(lobby->isTouchEnabled());
        // While it is open a further tap opens nothing.
        icon->unlockCharacter(icon->unlockItem);
        EXPECT_EQ(dialogsOn(lobby), 1);
        // The dialog gets some time on the stage before its button is tapped.
        harness.stepSeconds(0.4);
        ASSERT_TRUE(tapMenuItem(dialog->getCancelItem(), &miss)) << miss;
        // The flag and the touches come back with the tap itself, while the dialog leaves the
        // stage only in the steps that follow.
        EXPECT_FALSE(lobby->lockedWarningShown);
        EXPECT_TRUE(lobby->isTouchEnabled());
        harness.stepSeconds(0.7);
        EXPECT_EQ(dialogsOn(lobby), 0);
    }
    // Neither the location nor the scene may change: a locked icon shows its message and does not
    // enter the machine.
    EXPECT_EQ(locationIndex, 7);
    EXPECT_EQ(splashShown(harness), nullptr);
}

TEST_F(WorldLayerTest, AnOpenIconsPlayItemEntersItsMachineThroughTheTransitionScene) {
    record.locationUnlocked[2] = true;
    WorldLayer* lobby = openLobbyAnswered(0);
    Character* icon = lobby->characters[2];
    // The play item belongs to the icon's open menu, so the icon is made active and given a second
    // to show it before the tap.
    icon->setActive();
    harness.stepSeconds(1.0);
    ASSERT_NE(icon->playItem, nullptr);
    ASSERT_TRUE(icon->playItem->isVisible());
    std::string miss;
    ASSERT_TRUE(tapMenuItem(icon->playItem, &miss)) << miss;
    // The chosen location is stored at the tap, before the scene changes, so it is already set
    // when the transition scene takes over.
    EXPECT_EQ(locationIndex, 2);
    EXPECT_EQ(icon->menu->getLocalZOrder(), -1);
    harness.stepSeconds(0.6);
    SplashScene* splash = splashShown(harness);
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->mode, kSplashToMachine);
    // Once the lobby has left, its instance pointer must be cleared, or later callers would reach
    // a lobby that is gone.
    EXPECT_EQ(WorldLayer::getInstance(), nullptr);
}

// ---- worlds and rooms ----------------------------------------------------------------------------------

TEST_F(WorldLayerTest, RoomButtonsSwitchWorldsThroughTheTransitionScene) {
    // Each room button works both ways: it leads into its room, and from there back to world 0,
    // whichever world the player came from. Levels count from 0, so a stored 3 is the level 4 that
    // opens the high-roller room.
    const struct {
        const char* what;
        int world, level;
        bool vipButton;
        int newWorld;  // -1: nothing happens
    } cases[] = {
        {"VIP room from world 1", 1, 0, true, 3},
        {"back from the VIP room", 3, 0, true, 0},
        {"high-roller room below level 4", 0, 2, false, -1},
        {"high-roller room from level 4", 2, 3, false, 4},
        {"back from the high-roller room", 4, 3, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record.level = c.level;
        WorldLayer* lobby = openLobbyAnswered(c.world);
        // The handlers are called directly, which passes by the disabled state of the button. The
        // row below level 4 thus shows that the handler refuses on its own.
        if (c.vipButton)
            lobby->getVIP(lobby->vipRoomButton);
        else
            lobby->getBonus(lobby->hrButton);
        harness.stepSeconds(0.6);
        SplashScene* splash = splashShown(harness);
        // A refusal must leave the world as it was as well as show no transition scene.
        if (c.newWorld < 0) {
            EXPECT_EQ(splash, nullptr);
            EXPECT_EQ(record.worldMode, c.world);
            continue;
        }
        EXPECT_EQ(record.worldMode, c.newWorld);
        ASSERT_NE(splash, nullptr);
        EXPECT_EQ(splash->mode, kSplashToWorld);
    }
}

TEST_F(WorldLayerTest, RoomButtonLabelsFollowTheWorldAndTheLevel) {
    // The button of the room the player is in reads RETURN, the other one ENTER or the level still
    // needed. In the second row the VIP room says RETURN while the high-roller button stays
    // locked, so the two labels do not depend on each other.
    const struct {
        int world, level;
        const char* vip;
        const char* hr;
        bool hrOpen;
    } cases[] = {
        {0, 2, "ENTER", "UNLOCK LVL 4", false},
        {3, 2, "RETURN", "UNLOCK LVL 4", false},
        {1, 3, "ENTER", "ENTER", true},
        {4, 3, "ENTER", "RETURN", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.world << " " << c.level);
        record.level = c.level;
        WorldLayer* lobby = openLobby(c.world);
        EXPECT_EQ(lobby->vipRoomLabel->getString(), c.vip);
        EXPECT_EQ(lobby->hrLabel->getString(), c.hr);
        EXPECT_EQ(lobby->hrLock->isVisible(), !c.hrOpen);
        EXPECT_EQ(lobby->hrButton->isEnabled(), c.hrOpen);
        // The longer unlock text is narrowed to 0.7 of its width, and the short words keep their
        // full width.
        EXPECT_FLOAT_EQ(lobby->hrLabel->getScaleX(), c.hrOpen ? 1.0f : 0.7f);
    }
}

// ---- panels ----------------------------------------------------------------------------------------

TEST_F(WorldLayerTest, TheVipPanelClampsAServerLevelAndLeavesTheRecordAlone) {
    // A level of 12 lies past the last tier and is shown as the last one, with gem 10, no next gem
    // and an empty bar. Level 2 shows gem 3, as the pictures count from 1, and 5000 points fill 10
    // per cent of the bar.
    const struct {
        int level, points;
        const char* tier;
        const char* gem;
        bool next;
        float bar;
    } cases[] = {
        {12, 5, "PINK DIAMOND", "vip_overview/gems_10.png", false, 0},
        {2, 5000, "GOLD", "vip_overview/gems_3.png", true, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        record.vipLevel = c.level;
        record.vipPoint = c.points;
        WorldLayer* lobby = openLobby(3);
        ASSERT_NE(lobby->vipPanel, nullptr);
        EXPECT_EQ(lobby->levelBoard, nullptr);
        EXPECT_EQ(lobby->vipTierLabel->getString(), c.tier);
        EXPECT_EQ(texturePath(lobby->vipGem), c.gem);
        EXPECT_EQ(lobby->vipNextGem->isVisible(), c.next);
        EXPECT_FLOAT_EQ(lobby->vipBar->getPercentage(), c.bar);
        // Only the display is limited: the server's value stays in the record unchanged.
        EXPECT_EQ(record.vipLevel, c.level);
    }
}

// Which panel exists depends on the world, so the pointers of the panels that were not built must
// be null. The stored level 5 is shown as 6, because the record counts from 0.
TEST_F(WorldLayerTest, TheHighRollerRoomCountsAchievementsTheOthersShowTheLevel) {
    record.level = 5;
    WorldLayer* room = openLobby(4);
    ASSERT_NE(room->achievementsPanel, nullptr);
    EXPECT_EQ(room->achievementsLabel->getString(), "0 of 11");
    EXPECT_EQ(room->levelLabel, nullptr);

    WorldLayer* lobby = openLobby(1);
    ASSERT_NE(lobby->levelBoard, nullptr);
    EXPECT_EQ(lobby->levelLabel->getString(), "LEVEL 6");
    EXPECT_EQ(lobby->lighteningLevelPanel, nullptr);
}

TEST_F(WorldLayerTest, OnTheLighteningWeekdayThePanelsFlipEveryFiveSecondsUntilMidnight) {
    // The slot holds a weekday number, so setting it to today's makes today the lightening day
    // whenever the test runs.
    record.sundaySlot = engine::Clock::weekday();
    record.level = 5;
    WorldLayer* lobby = openLobby(0);
    ASSERT_NE(lobby->lighteningLevelPanel, nullptr);
    ASSERT_NE(lobby->lighteningModePanel, nullptr);
    EXPECT_EQ(lobby->levelBoard, nullptr);
    EXPECT_EQ(lobby->levelLabel->getString(), "LEVEL 6");
    EXPECT_EQ(lobby->lighteningCountdownLabel->getString(), formatCountdown(lighteningSecondsLeft(), ":"));
    const float s = lobby->panelScale;
    // The two panels share one place, and a horizontal scale of 0 hides the one that is turned
    // away. Exactly one of them stands at panelScale between flips.
    EXPECT_FLOAT_EQ(lobby->lighteningLevelPanel->getScaleX(), s);
    EXPECT_FLOAT_EQ(lobby->lighteningModePanel->getScaleX(), 0);

    // The flip comes at 5 s, and the extra 0.4 s lets the turn finish so that the scales are at
    // their end values.
    harness.stepSeconds(5.4);
    EXPECT_TRUE(lobby->lighteningFlip);
    EXPECT_FLOAT_EQ(lobby->lighteningLevelPanel->getScaleX(), 0);
    EXPECT_FLOAT_EQ(lobby->lighteningModePanel->getScaleX(), s);
    harness.stepSeconds(5.0);
    EXPECT_FALSE(lobby->lighteningFlip);
    EXPECT_FLOAT_EQ(lobby->lighteningLevelPanel->getScaleX(), s);
    EXPECT_FLOAT_EQ(lobby->lighteningModePanel->getScaleX(), 0);

    // Back from the timed wheel (closed on its first page) the panels go on flipping.
    lobby->getFountain(lobby->wheelButton);
    harness.stepSeconds(1.0);
    // The wheel is reached through its own instance pointer, since the lobby is not the running
    // scene while it is open.
    ASSERT_NE(WheelLayerNew::mInstance, nullptr);
    WheelLayerNew::mInstance->onClose(nullptr);
    harness.stepSeconds(1.0);
    // The same lobby must come back, not a new one, or the pointer used below would no longer be
    // valid.
    ASSERT_EQ(harness.runningScene(), lobby->getScene());
    ASSERT_EQ(WorldLayer::getInstance(), lobby);
    // How far the flipping had got before the wheel opened does not matter here; the state is
    // noted and must differ after 5.2 s, which is one period and less than two.
    const bool flip = lobby->lighteningFlip;
    harness.stepSeconds(5.2);
    EXPECT_NE(lobby->lighteningFlip, flip);

    // Midnight: the level board replaces both.
    engine::Clock::advance(lighteningSecondsLeft() + 1.5);
    // The clock was moved past midnight without running frames, so a single step must be enough
    // for the lobby to notice the new day.
    harness.step();
    EXPECT_EQ(lobby->lighteningLevelPanel, nullptr);
    EXPECT_EQ(lobby->lighteningModePanel, nullptr);
    ASSERT_NE(lobby->levelBoard, nullptr);
    EXPECT_EQ(lobby->levelLabel->getString(), "LEVEL 6");
    // With both panels gone the timer has to stop too, or it would go on turning panels that no
    // longer exist.
    EXPECT_FALSE(lobby->isScheduled("lighteningFlip"));
}

// ---- credits ---------------------------------------------------------------------------------------

TEST_F(WorldLayerTest, TheCreditsCountUpInStepsThatStopAtTheBalance) {
    // A count time of 1.0 s gives 20 steps, so +1,000 goes up by 50. For +7 a twentieth would be
    // less than one credit, so the step is 1 and the count ends after seven steps. Without a count
    // time the balance stands there before the first frame is run.
    const struct {
        const char* what;
        double countTime, gain;
        std::set<double> seen;  // what the label shows, as offsets from the start
        double exactAfter;      // seconds after the call when the balance shows
    } cases[] = {
        {"1.0 s and +1,000: 20 steps of 50", 1.0, 1000,
         {0, 50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600, 650, 700, 750, 800, 850, 900, 950, 1000},
         1.55},
        {"1.0 s and +7: the steps stop at +7", 1.0, 7, {0, 1, 2, 3, 4, 5, 6, 7}, 0.5 + 0.05 * 7},
        {"0.3 s: five steps", 0.3, 1000, {0, 200, 400, 600, 800, 1000}, 0.5},
        {"no count time: at once", 0, 1000, {1000}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record.credits = 5000;
        WorldLayer* lobby = openLobbyAnswered(0);
        ASSERT_EQ(lobby->creditsLabel->getString(), "5,000");
        // The count time is set after the lobby has opened and the label shows the old balance, so
        // it acts on the call below.
        QDUserDefaults::standardUserDefaults()->setDouble(c.countTime, "count_time");
        record.credits = 5000 + c.gain;
        const double start = harness.director()->getTotalTime();
        lobby->updateCreditNotification();
        std::set<double> seen;
        double firstExact = -1;
        // At 60 frames a second, 150 frames cover 2.5 s, which is longer than the slowest row
        // needs. Reading the label in each frame catches a value that overshoots the balance, even
        // if it were corrected later.
        for (int frame = 0; frame < 150; ++frame) {
            const double shown = shownNumber(lobby->creditsLabel) - 5000;
            seen.insert(shown);
            if (shown == c.gain && firstExact < 0) firstExact = harness.director()->getTotalTime() - start;
            harness.step();
        }
        EXPECT_EQ(seen, c.seen);
        // The change can only be seen on a frame, so the time may be off by one and a half frames.
        EXPECT_NEAR(firstExact, c.exactAfter, 1.5 / 60);
        // The number kept with the label has to agree with its text, as the next count-up starts
        // from it.
        EXPECT_EQ(WorldLayer::labelCredits(lobby->creditsLabel), 5000 + c.gain);
    }
}

TEST_F(WorldLayerTest, ACountUpStartBeyondAnyWholeNumberIsKeptDefined) {
    WorldLayer* lobby = openLobby(0);
    // Turning a double that is too large, infinite or not a number into a whole number is
    // undefined in C++. Finite values are therefore held within 1e18 either way, which a 64-bit
    // integer can take, and the others become 0.
    const struct {
        double credits, kept;
    } cases[] = {{1234567.0, 1234567.0}, {1e30, 1e18}, {-1e30, -1e18}, {INFINITY, 0.0}, {NAN, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.credits);
        WorldLayer::setLabelCredits(lobby->creditsLabel, c.credits);
        EXPECT_EQ(WorldLayer::labelCredits(lobby->creditsLabel), c.kept);
    }
}

TEST_F(WorldLayerTest, ThirteenCharactersOfCreditsShrinkTheLabel) {
    // With its three commas the number has 13 characters, one more than fit at full size, so the
    // scale is 12 / 13.
    record.credits = 1234567890;
    WorldLayer* lobby = openLobby(0);
    EXPECT_EQ(lobby->creditsLabel->getString(), "1,234,567,890");
    EXPECT_FLOAT_EQ(lobby->creditsLabel->getScale(), 12.0f / 13.0f);
    record.credits = 12;
    lobby->updateCredits();
    // The scale is worked out anew on each update, so a short number brings back the full size.
    EXPECT_FLOAT_EQ(lobby->creditsLabel->getScale(), 1.0f);
}

// ---- buttons ---------------------------------------------------------------------------------------

TEST_F(WorldLayerTest, PopupsGiveTheButtonsBackWhateverTheyReport) {
    WorldLayer* lobby = openLobbyAnswered(0);
    // The codes are reported by different popups. Even a code that stands for none, such as 77,
    // must switch the buttons on again, or the lobby would stay locked.
    for (int code : {0, 1, 3, 77}) {
        lobby->disableButtons();
        expectButtons(lobby, false);
        lobby->onAction(nullptr, code, nullptr);
        expectButtons(lobby, true);
    }
    // The scratch cards switch everything off; the card's close switches it back on.
    lobby->getScratch(lobby->scratchButton);
    expectButtons(lobby, false);
    // The card is found by the tag it was added with, and the cast makes sure that it is the
    // expected kind of layer.
    auto* card = dynamic_cast<ScratchLayer*>(lobby->getChildByTag(301));
    ASSERT_NE(card, nullptr);
    harness.stepSeconds(1);
    card->onClose(nullptr);
    // The buttons are back at the close itself; the card needs a further second to leave the
    // lobby.
    expectButtons(lobby, true);
    harness.stepSeconds(1);
    EXPECT_EQ(lobby->getChildByTag(301), nullptr);
    // The scratch-card offer follows; it is closed too.
    ASSERT_NE(ScratchOfferLayer::mInstance, nullptr);
    ScratchOfferLayer::mInstance->onClose(nullptr);
    harness.stepSeconds(1);
    EXPECT_EQ(ScratchOfferLayer::mInstance, nullptr);

    // Each further popup opens where it belongs and reports back.
    const int opened = record.iapOpenTimes;
    lobby->onCreditClick(lobby->coinButton);
    // Only a short lock against a double tap: the coin button is on again 0.3 s later, without any
    // report from the popup.
    EXPECT_FALSE(lobby->coinButton->isEnabled());
    harness.stepSeconds(0.3);
    EXPECT_TRUE(lobby->coinButton->isEnabled());
    EXPECT_EQ(record.iapOpenTimes, opened + 1);
    lobby->onVIPInfoClick(lobby->vipInfoButton);
    auto* overview = dynamic_cast<VipOverviewLayer*>(lobby->getChildByTag(101));
    ASSERT_NE(overview, nullptr);
    overview->onClose(nullptr);
    // The overview needs time to leave after its close, and the buttons must be on once it has
    // gone.
    harness.stepSeconds(0.8);
    EXPECT_EQ(lobby->getChildByTag(101), nullptr);
    expectButtons(lobby, true);
}

// ---- music and leaving -------------------------------------------------------------------------------

TEST_F(WorldLayerTest, TheMusicFadesIntoTheLobbyTrack) {
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    for (bool off : {false, true}) {
        SCOPED_TRACE(off);
        musicOff = off;
        // Starting from another track at full volume makes both the fade and the change of track
        // visible.
        record.currentMusic = 5;
        record.musicVolume = 1.0f;
        openLobby(0);
        harness.stepSeconds(1.0);
        // After 1 s the old track is still the current one, only quieter. The change comes at the
        // end of the fade, so the number is looked at again after 2.2 s in all.
        EXPECT_EQ(record.currentMusic, 5);
        EXPECT_LT(record.musicVolume, 0.55f);
        harness.stepSeconds(1.2);
        EXPECT_EQ(record.currentMusic, off ? -1 : 10);
        EXPECT_FLOAT_EQ(record.musicVolume, 0.5f);
        // The lobby track is named even with the music off, when it is not playing and the current
        // number is -1 instead of 10.
        EXPECT_EQ(audio->getBackgroundMusicFile(), "sound/main.mp3");
        EXPECT_EQ(audio->isBackgroundMusicPlaying(), !off);
    }
    // The switch is global and would silence the tests that run after this one.
    musicOff = false;
}

TEST_F(WorldLayerTest, LeavingUploadsOnceAndDropsTheLateAnswer) {
    // Uploads are made only for a restored profile, so without this the count below would not
    // move.
    profileRestored = true;
    server.hold();
    WorldLayer* lobby = openLobby(0);
    ASSERT_EQ(WorldLayer::getInstance(), lobby);
    // The request must have reached the server before the lobby leaves; otherwise there would be
    // no late answer to drop.
    ASSERT_TRUE(server.waitForRequests(1));
    const unsigned long uploads = profileUploadsSent;
    harness.runScene(engine::Scene::create(), 2);
    EXPECT_EQ(WorldLayer::getInstance(), nullptr);
    EXPECT_EQ(profileUploadsSent, uploads + 1);
    server.release();
    ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());
    // The released answer arrives after the lobby has gone, so the record must still hold its
    // starting 0.
    EXPECT_EQ(record.dailyIndex, 0);
    harness.step(2);
    // Further frames must not upload again: leaving counts once, however the old scene is taken
    // down.
    EXPECT_EQ(profileUploadsSent, uploads + 1);
}

}  // namespace
}  // namespace lobbytest

// The lobby's flows: the world map's entry (the first-run tutorial through the live lobby and the
// return-bonus popup, then the return bonus itself), the offer it schedules, the rewarded-video
// notices, the weekday-event check and the special offers, and the world picker.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "bridge/LocalAds.h"
#include "daily/HRUILayer.h"
#include "daily/ReturnBonusLayer.h"
#include "engine/Clock.h"
#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/ScrollView.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/Transition.h"
#include "lobby/LobbyFixture.h"
#include "lobby/LobbyFlowRules.h"
#include "lobby/SplashScene.h"
#include "lobby/TeleportPopup.h"
#include "lobby/VideoLayer.h"
#include "store/JavaActivity.h"
#include "store/SpecialOfferLayer.h"
#include "store/VipOfferLayer.h"

namespace lobbytest {
namespace {

// ---- the rules -------------------------------------------------------------------------------------

TEST(LobbyFlowRulesTest, TheWorldMapsEntryByTutorProgressAndTheServersDailyIndex) {
    int32_t status[GameData::kDailyDays] = {};
    status[2] = 1;
    status[29] = 1;
    struct Case {
        int tutor;
        int index;
        WorldEntry entry;
    };
    const Case cases[] = {
        {0, 2, WorldEntry::TutorialStep1},  {1, 2, WorldEntry::TutorialStep1},  {2, 2, WorldEntry::TutorialStep1},
        {3, 2, WorldEntry::TutorialStep4},  {4, 2, WorldEntry::ReturnBonus},    {5, 29, WorldEntry::ReturnBonus},
        {4, 3, WorldEntry::Nothing},        {4, -1, WorldEntry::Nothing},       {4, 30, WorldEntry::Nothing},
        {4, 99, WorldEntry::Nothing},       {4, INT_MIN, WorldEntry::Nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Tutor " << c.tutor << ", index " << c.index);
        EXPECT_EQ(worldEntryFor(c.tutor, status, GameData::kDailyDays, c.index), c.entry);
    }
    EXPECT_FALSE(returnBonusReady(nullptr, GameData::kDailyDays, 2));
}

TEST(LobbyFlowRulesTest, TheOfferForGuestsAndLoggedInPlayers) {
    struct Case {
        bool loggedIn;
        int weekday;
        bool slotScreen;
        LobbyOffer offer;
    };
    // The lightening weekday is 3.
    const Case cases[] = {
        {false, 3, true, LobbyOffer::SocialLogin}, {false, 1, false, LobbyOffer::SocialLogin},
        {true, 3, false, LobbyOffer::VipStore},    {true, 3, true, LobbyOffer::VipStore},
        {true, 1, true, LobbyOffer::TrioOffer},    {true, 1, false, LobbyOffer::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.loggedIn << " " << c.weekday << " " << c.slotScreen);
        EXPECT_EQ(lobbyOfferFor(c.loggedIn, c.weekday, 3, c.slotScreen), c.offer);
    }
}

TEST(LobbyFlowRulesTest, TheVideoNoticesComeOnceForAnUnlockOrARaise) {
    struct Case {
        const char* what;
        bool available;
        int last, level, shown;
        double spent;
        int notice;
        bool record;
    };
    const Case cases[] = {
        // Locked below level 0 for a non-payer, open from level 0 on.
        {"an unlock", true, -1, 0, 0, 0, kVideoNoticeUnlocked, true},
        // A payer's video unlocks once one was shown; a payer before that stays locked at every level.
        {"a payer, locked at both", true, 0, 23, 0, 5, kVideoNoticeIncreased, true},
        {"a raise", true, 22, 23, 0, 0, kVideoNoticeIncreased, true},
        {"no change", true, 10, 11, 0, 0, kVideoNoticeNone, true},
        {"the same level", true, 23, 23, 0, 0, kVideoNoticeNone, false},
        {"no video available", false, 22, 23, 0, 0, kVideoNoticeNone, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VideoCheck check = videoCheckFor(c.available, c.last, c.level, c.shown, c.spent);
        EXPECT_EQ(check.notice, c.notice);
        EXPECT_EQ(check.recordLevel, c.record);
        EXPECT_EQ(check.refreshLabels, c.notice == kVideoNoticeUnlocked);
    }
    EXPECT_TRUE(videoButtonShown(true, 0, 0, 0));
    EXPECT_FALSE(videoButtonShown(false, 0, 0, 0));
    EXPECT_FALSE(videoButtonShown(true, 40, 0, 9.99));
    EXPECT_TRUE(videoButtonShown(true, 40, 1, 9.99));
}

TEST(LobbyFlowRulesTest, TheWeekdayCheckTakesTheFirstStepThatApplies) {
    // Sunday 0 lightening, Monday 1 wheel, Tuesday 2 frenzy, Saturday 6 sale.
    auto facts = [](int weekday) {
        DateCheckFacts f;
        f.weekday = weekday;
        f.lighteningWeekday = 0;
        f.frenzyWeekday = 2;
        f.saleWeekday = 6;
        f.level = 1;
        return f;
    };
    struct Case {
        const char* what;
        DateCheckFacts facts;
        DateCheckStep step;
    };
    std::vector<Case> cases;
    auto add = [&](const char* what, DateCheckFacts f, DateCheckStep step) { cases.push_back({what, f, step}); };
    DateCheckFacts f = facts(0);
    f.level = 3;
    add("level 4, the high-roller popup not shown", f, DateCheckStep::HighRollerUnlocked);
    f.level = 2;
    add("level 3 is not enough", f, DateCheckStep::LighteningFirstCheck);
    f = facts(4);
    f.level = 3;
    f.hrUnlockedShowIdx = 1;
    add("the first face shown, outside the room", f, DateCheckStep::None);
    f.worldMode = kHrRoomWorld;
    add("the first face shown, in the room: the second", f, DateCheckStep::HighRollerUnlocked);
    f = facts(0);
    f.dateCheckDone = true;
    add("a later check on the lightening day", f, DateCheckStep::LighteningLaterCheck);
    f = facts(1);
    f.wheelDayTimeLeft = true;
    add("the wheel day", f, DateCheckStep::WheelDay);
    f = facts(3);
    f.riverWindowOpen = [] { return true; };
    add("a river window, first visit", f, DateCheckStep::RiverIntro);
    f.riverDialogShown = true;
    add("a river window, shown", f, DateCheckStep::None);
    f = facts(2);
    add("the frenzy weekday", f, DateCheckStep::JackpotFrenzy);
    f = facts(6);
    add("the sale weekday", f, DateCheckStep::JackpotFrenzy);
    f = facts(5);
    add("an ordinary day", f, DateCheckStep::None);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(dateCheckStepFor(c.facts), c.step);
    }
    // The river's bookkeeping runs only when the check comes to it.
    int asked = 0;
    f = facts(0);
    f.riverWindowOpen = [&] { return ++asked > 0; };
    dateCheckStepFor(f);
    EXPECT_EQ(asked, 0);
}

TEST(LobbyFlowRulesTest, TheHappyAndStarterOffersDays) {
    EXPECT_TRUE(happyOfferDue(0));
    EXPECT_TRUE(happyOfferDue(1));
    EXPECT_FALSE(happyOfferDue(2));
    // Saturday 6 sale, Sunday 0 lightening.
    EXPECT_TRUE(starterOfferDue(3, 6, 0));
    EXPECT_FALSE(starterOfferDue(6, 6, 0));
    EXPECT_FALSE(starterOfferDue(0, 6, 0));
}

// ---- the live lobby --------------------------------------------------------------------------------

class LobbyFlowsTest : public LobbyTest {
protected:
    void SetUp() override {
        LobbyTest::SetUp();
        savedLogin = fb_log_status;
        fb_log_status = false;
        // The activity has rewarded videos (none is watched here).
        bridge::LocalAds::getInstance()->install(kAppActivityClass, [](int) {});
    }
    void TearDown() override {
        bridge::LocalAds::getInstance()->reset();
        fb_log_status = savedLogin;
        LobbyTest::TearDown();
    }
    static int tutor() { return engine::UserDefault::getInstance()->getIntegerForKey("Tutor", 0); }
    static void setTutor(int value) { engine::UserDefault::getInstance()->setIntegerForKey("Tutor", value); }
    static bool tapOverlay(WorldLayer* lobby) {
        std::string miss;
        const bool tapped = lobby->tutorOverlay && tapMenuItem(lobby->tutorOverlay, &miss);
        EXPECT_TRUE(tapped) << miss;
        return tapped;
    }
    static bool tutorialShown(const WorldLayer* lobby) {
        return lobby->tutorOverlay || lobby->tutorPerson || lobby->tutorFrame || lobby->tutorGlow || lobby->tutorHand ||
               lobby->tutorTapLabel;
    }
    template <typename T>
    static std::vector<T*> childrenOf(engine::Node* node) {
        std::vector<T*> found;
        for (engine::Node* child : node->getChildren())
            if (auto* t = dynamic_cast<T*>(child)) found.push_back(t);
        return found;
    }

    static std::string texturePath(const engine::Sprite* sprite) {
        return sprite->getTexture() ? sprite->getTexture()->getPath() : std::string();
    }

    bool savedLogin = false;
};

TEST_F(LobbyFlowsTest, TheTutorialRunsThroughTheLobbyAndTheReturnBonusIntoLocationZero) {
    // Back from row 10: world 2's first icon has its menu open.
    locationIndex = 10;
    WorldLayer* lobby = openLobbyAnswered(2);
    ASSERT_NE(lobby, nullptr);

    // Step 1 on the daily-bonus answer; the hint after 10 s.
    ASSERT_NE(lobby->tutorOverlay, nullptr);
    EXPECT_EQ(lobby->tutorOverlay->getTag(), 1);
    EXPECT_NE(lobby->tutorPerson, nullptr);
    EXPECT_NE(lobby->tutorGlow, nullptr);
    harness.stepSeconds(9.5);
    EXPECT_EQ(lobby->tutorTapLabel, nullptr);
    harness.stepSeconds(0.6);
    ASSERT_NE(lobby->tutorTapLabel, nullptr);
    EXPECT_EQ(lobby->tutorTapLabel->getString(), "TAP ANYWHERE TO CONTINUE!");

    // Its tap: the tutorial goes, "Tutor" 1, the return bonus (steps 2 and 3: collected, then
    // closed) hands back 3 and step 4 comes; no offer follows a return bonus the tutorial opened.
    ASSERT_TRUE(tapOverlay(lobby));
    EXPECT_EQ(tutor(), 1);
    EXPECT_FALSE(tutorialShown(lobby));
    ASSERT_NE(dynamic_cast<ReturnBonusLayer*>(lobby->getChildByTag(301)), nullptr);
    const double credits = record.credits;
    ASSERT_TRUE(playReturnBonus(lobby));
    EXPECT_GT(record.credits, credits);
    EXPECT_EQ(tutor(), 3);
    ASSERT_NE(lobby->tutorOverlay, nullptr);
    EXPECT_EQ(lobby->tutorOverlay->getTag(), 3);
    EXPECT_EQ(SpecialOfferLayer::getInstance(), nullptr);

    // Step 4's tap after the hint: step 5, the hint gone and its countdown started again.
    harness.stepSeconds(10.1);
    ASSERT_NE(lobby->tutorTapLabel, nullptr);
    ASSERT_TRUE(tapOverlay(lobby));
    EXPECT_EQ(lobby->tutorOverlay->getTag(), 5);
    EXPECT_EQ(lobby->tutorTapLabel, nullptr);
    harness.stepSeconds(10.1);
    ASSERT_NE(lobby->tutorTapLabel, nullptr);

    // Step 5's tap: step 6 with the hand over the first icon's play item; no new countdown.
    ASSERT_TRUE(tapOverlay(lobby));
    EXPECT_EQ(lobby->tutorOverlay->getTag(), 6);
    EXPECT_EQ(lobby->tutorTapLabel, nullptr);
    ASSERT_NE(lobby->tutorHand, nullptr);
    const Character* first = lobby->characters.front();
    const float s = first->getScale();
    EXPECT_NEAR(lobby->tutorHand->getPositionX(),
                480 - first->getBoundingBox().size.width / 2 + first->playItem->getPositionX() * s, 0.01);
    harness.stepSeconds(12);
    EXPECT_EQ(lobby->tutorTapLabel, nullptr);

    // Step 6's tap: "Tutor" 4 and location 0 through the transition scene in its machine mode,
    // from the lobby of world 2.
    ASSERT_TRUE(tapOverlay(lobby));
    EXPECT_FALSE(tutorialShown(lobby));
    EXPECT_EQ(tutor(), 4);
    EXPECT_EQ(locationIndex, 0);
    auto* fade = dynamic_cast<engine::TransitionScene*>(harness.director()->getNextScene());
    ASSERT_NE(fade, nullptr);
    SplashScene* splash = SplashScene::layerOf(fade->getInScene());
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->mode, kSplashToMachine);
}

TEST_F(LobbyFlowsTest, AnInterruptedTutorialStartsAgainAndADoneOneShowsNothing) {
    for (int value : {1, 2, 4, 5}) {
        SCOPED_TRACE(value);
        setTutor(value);
        server.respondWith(kDailyAnswerNoBonus);
        WorldLayer* lobby = openLobbyAnswered(0);
        ASSERT_NE(lobby, nullptr);
        if (value < 3) {
            ASSERT_NE(lobby->tutorOverlay, nullptr);
            EXPECT_EQ(lobby->tutorOverlay->getTag(), 1);
        } else {
            EXPECT_FALSE(tutorialShown(lobby));
            EXPECT_EQ(lobby->getChildByTag(301), nullptr);
        }
    }
}

TEST_F(LobbyFlowsTest, AfterTheTutorialOnlyAReadyDayAtAnIndexInRangeOpensTheReturnBonus) {
    setTutor(4);
    struct Case {
        const char* answer;
        bool opens;
    };
    const Case cases[] = {
        {R"({"flag":1,"dailyStatus":"0010000","dailyIndex":2,"dailyTime":500})", true},
        {R"({"flag":1,"dailyStatus":"1101111","dailyIndex":2,"dailyTime":500})", false},
        {R"({"flag":1,"dailyStatus":"1111111","dailyIndex":-1,"dailyTime":500})", false},
        {R"({"flag":1,"dailyStatus":"1111111","dailyIndex":30,"dailyTime":500})", false},
        {R"({"flag":1,"dailyStatus":"1111111","dailyIndex":99,"dailyTime":500})", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        server.respondWith(c.answer);
        WorldLayer* lobby = openLobbyAnswered(0);
        ASSERT_NE(lobby, nullptr);
        EXPECT_FALSE(tutorialShown(lobby));
        auto* popup = dynamic_cast<ReturnBonusLayer*>(lobby->getChildByTag(301));
        ASSERT_EQ(popup != nullptr, c.opens);
        if (!popup) continue;
        EXPECT_TRUE(popup->fromLobby);
        // Its close (once collected) schedules the lobby's offer: a guest gets the social login,
        // from origin 0.
        ASSERT_TRUE(playReturnBonus(lobby));
        harness.step(2);
        SpecialOfferLayer* offer = SpecialOfferLayer::getInstance();
        ASSERT_NE(offer, nullptr);
        EXPECT_EQ(offer->kind, kOfferFacebookLogin);
        EXPECT_EQ(offer->packIndex, 0);
        EXPECT_EQ(offer->getParent(), lobby);
        EXPECT_EQ(offer->getLocalZOrder(), 100);
        EXPECT_EQ(record.fbStatusCheckCount, 0);
    }
}

TEST_F(LobbyFlowsTest, TheOfferScheduling) {
    skipTutorial();
    WorldLayer* lobby = openLobbyAnswered(0);
    ASSERT_NE(lobby, nullptr);
    const int today = engine::Clock::weekday();

    // A guest's gift button: the social-login offer carrying origin 5.
    fbIndex = 3;
    lobby->onGiftClick(nullptr);
    ASSERT_NE(SpecialOfferLayer::getInstance(), nullptr);
    EXPECT_EQ(SpecialOfferLayer::getInstance()->packIndex, 5);
    EXPECT_EQ(fbIndex, 3);
    SpecialOfferLayer::getInstance()->removeFromParent();
    EXPECT_EQ(record.fbStatusCheckCount, 0);

    // Logged in on the lightening weekday: the VIP store, the count + 1.
    fb_log_status = true;
    record.sundaySlot = today;
    lobby->checkFBStatus(0);
    EXPECT_EQ(childrenOf<VipOfferLayer>(lobby).size(), 1u);
    EXPECT_EQ(record.fbStatusCheckCount, 1);
    harness.step(2);

    // A logged-in player's gift button carries origin 5 itself (to the gift count) and opens no offer.
    lobby->onGiftClick(nullptr);
    EXPECT_EQ(fbIndex, 5);
    EXPECT_EQ(SpecialOfferLayer::getInstance(), nullptr);
    EXPECT_EQ(record.fbStatusCheckCount, 1);

    // Another day without a slot screen: nothing, the count + 1 all the same.
    record.sundaySlot = (today + 1) % 7;
    const size_t before = lobby->getChildrenCount();
    lobby->checkFBStatus(0);
    EXPECT_EQ(lobby->getChildrenCount(), before);
    EXPECT_EQ(record.fbStatusCheckCount, 2);
}

TEST_F(LobbyFlowsTest, TheVideoCheckOpensEachNoticeOnceAndRecordsTheLevel) {
    skipTutorial();
    record.level = -1;
    record.videoLastLevelIdx = -1;
    WorldLayer* lobby = openLobbyAnswered(0);
    ASSERT_NE(lobby, nullptr);
    auto notices = [&] { return childrenOf<VideoLayer>(lobby); };
    ASSERT_TRUE(notices().empty());

    struct Step {
        int level;
        int kind;  // -1: none
    };
    // The unlock at level 0, the level recorded, a raise at 23, then one that changes nothing.
    for (const Step& step : {Step{0, 0}, Step{0, -1}, Step{23, 1}, Step{24, -1}}) {
        SCOPED_TRACE(step.level);
        record.level = step.level;
        lobby->checkVideo(0);
        const auto shown = notices();
        ASSERT_EQ(shown.size(), step.kind < 0 ? 0u : 1u);
        if (!shown.empty()) {
            EXPECT_EQ(shown.front()->kind, step.kind);
            EXPECT_EQ(shown.front()->getLocalZOrder(), 301);
            EXPECT_EQ(shown.front()->notice != nullptr, true);
            shown.front()->removeFromParent();
        }
        EXPECT_EQ(record.videoLastLevelIdx, step.level);
        EXPECT_TRUE(lobby->videoButton->isVisible());
    }

    // No video to show: nothing opens, the level is not recorded and the button goes.
    bridge::LocalAds::getInstance()->uninstall();
    record.level = 40;
    lobby->checkVideo(0);
    EXPECT_TRUE(notices().empty());
    EXPECT_EQ(record.videoLastLevelIdx, 24);
    EXPECT_FALSE(lobby->videoButton->isVisible());
}

TEST_F(LobbyFlowsTest, TheVideoNoticeShowsTheRewardAndItsButtonHandsOverToTheLobby) {
    skipTutorial();
    record.level = 33;
    WorldLayer* lobby = openLobbyAnswered(0);
    ASSERT_NE(lobby, nullptr);
    VideoLayer* layer = VideoLayer::createVideoLayer(1);
    lobby->addChild(layer, 301);
    ASSERT_NE(layer->notice, nullptr);
    std::vector<std::string> texts;
    for (engine::Node* child : layer->videoButton->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
    for (engine::Node* child : layer->notice->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
    EXPECT_EQ(texts, (std::vector<std::string>{"9,000", "New rewards: 9,000"}));

    std::string miss;
    ASSERT_TRUE(tapMenuItem(layer->videoButton, &miss)) << miss;
    EXPECT_TRUE(childrenOf<VideoLayer>(lobby).empty());
}

TEST_F(LobbyFlowsTest, TheWeekdayCheckAndTheSpecialOffersOnTheLobby) {
    skipTutorial();
    WorldLayer* lobby = openLobbyAnswered(0);
    ASSERT_NE(lobby, nullptr);
    const int today = engine::Clock::weekday();

    // Level 4 with no high-roller face shown: the first face, and nothing else.
    record.level = 3;
    record.sundaySlot = today;
    lobby->checkDate();
    EXPECT_EQ(record.hrUnlockedShowIdx, 1);
    EXPECT_EQ(childrenOf<HRUILayer>(lobby).size(), 1u);
    EXPECT_FALSE(record.dateCheckDone);
    // The next check, on the lightening day: its first check of the run sets the flag; a later
    // one counts the offer check and the window opening (no slot screen: no trio offer).
    lobby->checkDate();
    EXPECT_TRUE(record.dateCheckDone);
    EXPECT_EQ(record.fbStatusCheckCount, 0);
    const int opened = record.iapOpenTimes;
    lobby->checkDate();
    EXPECT_EQ(record.fbStatusCheckCount, 1);
    EXPECT_EQ(record.iapOpenTimes, opened + 1);
    harness.step(2);

    // The happy-hour offer while its counter is at most 1.
    for (int counter : {0, 1, 2}) {
        SCOPED_TRACE(counter);
        record.happyOfferCounter = counter;
        EXPECT_EQ(lobby->checkSpecialOfferHappy(), counter <= 1);
        SpecialOfferLayer* offer = SpecialOfferLayer::getInstance();
        ASSERT_EQ(offer != nullptr, counter <= 1);
        EXPECT_EQ(record.happyOfferCounter, counter <= 1 ? counter + 1 : counter);
        if (offer) {
            EXPECT_EQ(offer->kind, kOfferHappy);
            offer->removeFromParent();
        }
    }
    // The starter offer, not on the sale or lightening weekdays.
    for (int sale : {today, (today + 1) % 7}) {
        record.saturdaySlot = sale;
        record.sundaySlot = (today + 2) % 7;
        lobby->checkSpecialOfferStarter();
        SpecialOfferLayer* offer = SpecialOfferLayer::getInstance();
        ASSERT_EQ(offer != nullptr, sale != today);
        if (offer) {
            EXPECT_EQ(offer->kind, kOfferStarter);
            offer->removeFromParent();
        }
    }
}

// ---- the world picker --------------------------------------------------------------------------------

TEST_F(LobbyFlowsTest, TheWorldPickerMarksTheWorldShownAndGoesToTheWorldChosen) {
    skipTutorial();
    struct Case {
        int world;
        bool throughTransition;
    };
    for (const Case& c : {Case{0, false}, Case{2, true}}) {
        SCOPED_TRACE(c.world);
        WorldLayer* lobby = openLobbyAnswered(1);
        ASSERT_NE(lobby, nullptr);
        lobby->onClickTeleport(nullptr);
        // The teleport also schedules the offer: a guest's social login, from origin 0.
        ASSERT_NE(SpecialOfferLayer::getInstance(), nullptr);
        EXPECT_EQ(SpecialOfferLayer::getInstance()->packIndex, 0);
        SpecialOfferLayer::getInstance()->removeFromParent();
        const auto popups = childrenOf<TeleportPopup>(lobby);
        ASSERT_EQ(popups.size(), 1u);
        TeleportPopup* popup = popups.front();
        harness.stepSeconds(1);

        // Four cells: the marker in the second (world 1), play buttons in the other three.
        std::vector<engine::Sprite*> cells;
        engine::MenuItem* play[4] = {};
        bool marker[4] = {};
        std::function<void(engine::Node*)> walk = [&](engine::Node* node) {
            for (engine::Node* child : node->getChildren()) {
                auto* sprite = dynamic_cast<engine::Sprite*>(child);
                if (sprite && texturePath(sprite) == "teleport/teleport_cell.png") cells.push_back(sprite);
                if (sprite && texturePath(sprite) == "teleport/teleport_popup_here.png")
                    marker[cells.size() - 1] = true;
                if (auto* item = dynamic_cast<engine::MenuItem*>(child); item && item->getTag() >= 0 && item->getTag() < 4)
                    play[item->getTag()] = item;
                walk(child);
            }
        };
        walk(popup);
        ASSERT_EQ(cells.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(marker[i], i == 1) << i;
            EXPECT_EQ(play[i] != nullptr, i != 1) << i;
        }

        popup->onClickPlay(play[c.world]);
        EXPECT_EQ(record.worldMode, c.world);
        // The popup is gone at once.
        EXPECT_TRUE(childrenOf<TeleportPopup>(lobby).empty());
        auto* fade = dynamic_cast<engine::TransitionScene*>(harness.director()->getNextScene());
        ASSERT_NE(fade, nullptr);
        SplashScene* splash = SplashScene::layerOf(fade->getInScene());
        EXPECT_EQ(splash != nullptr, c.throughTransition);
        if (splash) {
            EXPECT_EQ(splash->mode, kSplashToWorld);
        } else {
            // Straight into the lobby of the world.
            ASSERT_FALSE(fade->getInScene()->getChildren().empty());
            EXPECT_NE(dynamic_cast<WorldLayer*>(fade->getInScene()->getChildren().front()), nullptr);
        }
        harness.stepSeconds(1);
    }
}

TEST_F(LobbyFlowsTest, TheWorldPickersCloseButtonTakesItAway) {
    skipTutorial();
    fb_log_status = true;
    WorldLayer* lobby = openLobbyAnswered(0);
    ASSERT_NE(lobby, nullptr);
    lobby->addChild(TeleportPopup::create(), 100);
    TeleportPopup* popup = childrenOf<TeleportPopup>(lobby).front();
    harness.stepSeconds(1);
    popup->onClickClose(nullptr);
    popup->onClickClose(nullptr);
    harness.stepSeconds(1);
    EXPECT_TRUE(childrenOf<TeleportPopup>(lobby).empty());
    EXPECT_EQ(record.worldMode, 0);
}

}  // namespace
}  // namespace lobbytest

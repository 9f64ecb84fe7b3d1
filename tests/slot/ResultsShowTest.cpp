// The results popup and the free-spins banner: the label scale of long wins, when the keys come
// alive in each style, one closing and one report, the once-per-popup video doubling, the
// follow-ups without a slot screen (mode 3 still uploads), and the banner's first-touch rule and
// its restoring of the reels' cells and pictures.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PopupTestFixture.h"
#include "SlotScreenFixture.h"
#include "catalogue/ActionDelegate.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/ServerConfig.h"
#include "engine/AudioEngine.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/MessageBox.h"
#include "engine/Scene.h"
#include "engine/TestHarness.h"
#include "slot/features/CoinRain.h"
#include "slot/features/FreeSpinsWait.h"
#include "slot/features/ResultsShow.h"
#include "state/GameData.h"
#include "state/ProfileSync.h"
#include "store/AdsManager.h"
#include "support/DevServerFixture.h"

namespace {

// Up to nine characters keep the full size; longer texts shrink by 9 / length, so the text keeps
// roughly the width of nine characters. Ten give 0.9 and thirteen about 0.69.
TEST(ResultsShowRules, LongWinTextsAreShownSmaller) {
    EXPECT_FLOAT_EQ(resultsLabelScale(1), 1.0f);
    EXPECT_FLOAT_EQ(resultsLabelScale(9), 1.0f);
    EXPECT_FLOAT_EQ(resultsLabelScale(10), 0.9f);
    EXPECT_FLOAT_EQ(resultsLabelScale(13), 9.0f / 13);
}

class ResultsShowTest : public popuptest::PopupTest {
protected:
    // Every test starts with 10000 credits, the amount that the credit checks below count from.
    ResultsShowTest() : PopupTest(10000) {}
    void TearDown() override {
        PopupTest::TearDown();
        // A global that one test switches on. It is put back here so that the next test doesn't
        // inherit it.
        profileRestored = false;
    }

    // Opens a popup with the owner as both its parent and its delegate, so the closing report
    // lands in owner->codes. The last argument is true just for the bonus style. The delegate is
    // set after creation, and only if a popup came back.
    ResultsShow* open(bool freeSpins, double win, int mode = kResultsPlain) {
        ResultsShow* popup = ResultsShow::initWithFreeSpinsOrBonusGame(freeSpins, win, owner, 0, mode, !freeSpins);
        if (popup) popup->delegate = owner;
        return popup;
    }
    // The popup clears this pointer when its closing is done, so it tells whether one is still up.
    bool shown() const { return ResultsShow::mInstance != nullptr; }
};

// The commas count too: 1e9 becomes a text of 13 characters, while 123456 becomes "123,456" with 7
// and keeps the full scale.
TEST_F(ResultsShowTest, ABillionIsShownAtNineThirteenthsOfTheLabelScale) {
    ResultsShow* big = open(true, 1e9);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->winLabel->getString(), "1,000,000,000");
    EXPECT_FLOAT_EQ(big->winLabel->getScale(), 9.0f / 13);
    ResultsShow* small = open(true, 123456);
    EXPECT_FLOAT_EQ(small->winLabel->getScale(), 1.0f);
}

// Follows one popup through its whole life: a tap that comes too early, the tap that closes it,
// further taps during the closing, and the single report at the end.
TEST_F(ResultsShowTest, TheFreeSpinsStyleClosesOnATapAfterHalfASecondOnlyOnce) {
    ResultsShow* popup = open(true, 5000);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->getParent(), owner);
    EXPECT_EQ(popup->getLocalZOrder(), 257);
    EXPECT_EQ(popup->collectButton, nullptr);
    EXPECT_EQ(popup->doubleButton, nullptr);
    // At 0.4 s the key is still dead, so this tap must be lost and not kept for later.
    harness.stepSeconds(0.4);
    harness.tap(engine::TestHarness::centerOf(owner));
    harness.step();
    EXPECT_FALSE(popup->isClosing());

    // Now about 0.6 s have passed and the half second is over.
    harness.stepSeconds(0.2);
    EXPECT_TRUE(popup->screenButton->isEnabled());
    harness.tap(engine::Vec2(100, 100));  // anywhere
    EXPECT_TRUE(popup->isClosing());
    EXPECT_EQ(played("sound/freespins-after.mp3"), 1);
    harness.tap(engine::Vec2(200, 200));  // a second tap during the closing
    // A direct call goes past the button's own enabled check, so the popup itself has to refuse a
    // second closing.
    popup->touchAction(nullptr);
    harness.stepSeconds(0.7);
    EXPECT_FALSE(shown());
    // The report comes once the closing has run, and three attempts to close still make just one.
    ASSERT_EQ(owner->codes, std::vector<int>{kActionCollect});
    EXPECT_EQ(owner->datas[0], nullptr);
    // Nothing of the popup is left on its owner but the confetti.
    for (engine::Node* child : owner->getChildren()) EXPECT_EQ(dynamic_cast<engine::Menu*>(child), nullptr);
    EXPECT_DOUBLE_EQ(record.credits, 10000);  // the popup credits nothing of what it shows
}

// The bonus style has a collect key and waits 1.5 s: at 1.4 s its keys are dead, at 1.6 s they
// work.
TEST_F(ResultsShowTest, TheBonusStyleCollectsAfterOneAndAHalfSecondsWithACoinRain) {
    ResultsShow* popup = open(false, 5000);
    ASSERT_NE(popup->collectButton, nullptr);
    harness.stepSeconds(1.4);
    EXPECT_FALSE(popup->collectButton->isEnabled());
    EXPECT_FALSE(popup->screenButton->isEnabled());
    harness.stepSeconds(0.2);
    EXPECT_TRUE(popup->collectButton->isEnabled());
    EXPECT_TRUE(popup->doubleButton->isEnabled());

    popup->collectButton->activate();
    EXPECT_EQ(played("sound/collect.mp3"), 1);
    EXPECT_FALSE(popup->collectButton->isEnabled());
    CoinRain* rain = nullptr;
    // The rain is a child of the owner and not of the popup, which lets it go on after the popup
    // has gone.
    for (engine::Node* child : owner->getChildren())
        if (auto* r = dynamic_cast<CoinRain*>(child)) rain = r;
    ASSERT_NE(rain, nullptr);
    EXPECT_EQ(rain->getLocalZOrder(), 10000);
    EXPECT_TRUE(rain->running);
    harness.stepSeconds(0.7);
    EXPECT_FALSE(shown());
    EXPECT_EQ(owner->codes, std::vector<int>{kActionCollect});
    harness.stepSeconds(0.4);  // 1 s after the tap the rain stops, then leaves with its coins
    // Starts as false, so a rain that has already left the owner counts as stopped too.
    bool stillRaining = false;
    for (engine::Node* child : owner->getChildren())
        if (auto* r = dynamic_cast<CoinRain*>(child)) stillRaining = r->running;
    EXPECT_FALSE(stillRaining);
}

// The win shown is 100: one video pays another 100 on top of the 10000 credits, and the label goes
// from 100 to 200.
TEST_F(ResultsShowTest, ARewardedVideoDoublesTheShownWinOncePerPopup) {
    ResultsShow* popup = open(false, 100);
    popup->onClickRewardVideoCard(popup->doubleButton);
    // Delivers the video's result by hand, as no real video is played. The reward is paid here,
    // not at the click.
    AdsManager::RewardVideoCallback(kRewardVideoResults);
    EXPECT_DOUBLE_EQ(record.credits, 10100);
    EXPECT_DOUBLE_EQ(record.sessionDoubleGameCredit, 100);
    EXPECT_EQ(popup->winLabel->getString(), "200");
    ASSERT_EQ(engine::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(engine::shownMessageBoxes()[0].title, "Reward");
    EXPECT_FALSE(popup->doubleButton->isEnabled());

    // A second video (or a repeated result) pays nothing more.
    popup->onClickRewardVideoCard(popup->doubleButton);
    AdsManager::RewardVideoCallback(kRewardVideoResults);
    // Calls the reward step directly, so the once-per-popup rule must sit in that step and not
    // just in the disabled button.
    popup->AfterWatchRewardVideo();
    EXPECT_DOUBLE_EQ(record.credits, 10100);
    EXPECT_EQ(popup->winLabel->getString(), "200");
    EXPECT_EQ(engine::shownMessageBoxes().size(), 1u);
}

// Sends a result at three moments when nobody may be paid: before any popup exists, while a
// free-spins style popup is open, and after it has closed. Each must leave the 10000 credits
// alone.
TEST_F(ResultsShowTest, VideoResultsWithoutABonusStylePopupAreIgnored) {
    AdsManager::RewardVideoCallback(kRewardVideoResults);
    ResultsShow* popup = open(true, 100);
    popup->AfterWatchRewardVideo();
    EXPECT_DOUBLE_EQ(record.credits, 10000);
    EXPECT_EQ(popup->winLabel->getString(), "100");
    harness.stepSeconds(0.6);
    popup->touchAction(popup->screenButton);
    harness.stepSeconds(0.7);
    // The popup is gone by now, so the callback must not reach through an old pointer.
    AdsManager::RewardVideoCallback(kRewardVideoResults);
    EXPECT_DOUBLE_EQ(record.credits, 10000);
    EXPECT_TRUE(engine::shownMessageBoxes().empty());
}

// These modes act on a live slot screen. Without one they must leave the record untouched and
// still report to the owner.
TEST_F(ResultsShowTest, WithoutASlotScreenTheScreenModesOnlyReport) {
    for (int mode : {kResultsPlain, kResultsAfterBonusGame, kResultsAfterFreeSpins, kResultsBackToIdle,
                     kResultsJackpotScratch}) {
        // The owner is shared by all rounds, so its list is cleared to keep the count of reports
        // at one per mode.
        owner->codes.clear();
        // The amounts differ from each other and from the 700 shown, so any settling or clearing
        // would be seen.
        record.totalWin = 300;
        record.freeSpinsWin = 400;
        record.gameState = kGameStateSpinning;
        ResultsShow* popup = open(true, 700, mode);
        harness.stepSeconds(0.6);
        popup->touchAction(popup->screenButton);
        harness.stepSeconds(0.7);
        EXPECT_EQ(owner->codes, std::vector<int>{kActionCollect}) << mode;
        EXPECT_DOUBLE_EQ(record.totalWin, 300) << mode;
        EXPECT_DOUBLE_EQ(record.freeSpinsWin, 400) << mode;
        EXPECT_EQ(record.gameState, kGameStateSpinning) << mode;
    }
}

// Unlike the other modes, this one has work to do without a screen: the upload must go out once,
// and the report still follows.
TEST_F(ResultsShowTest, AFeatureRewardUploadsTheProfileWithoutLobbyOrSlotScreen) {
    testsupport::CapturingServer server;
    ASSERT_TRUE(server.running());
    // The host is a global setting, so the old one is kept and put back at the end.
    const std::string savedHost = ServerConfig::host();
    ServerConfig::setHost(server.baseUrl());
    profileRestored = true;
    // The counter runs on across tests, so only the difference is checked.
    const unsigned long uploads = profileUploadsSent;
    ResultsShow* popup = open(false, 700, kResultsFeatureReward);
    harness.stepSeconds(1.6);
    popup->collectButton->activate();
    harness.stepSeconds(0.7);
    EXPECT_EQ(profileUploadsSent, uploads + 1);
    // The counter rises when the request is sent, but the server gets it a little later, hence the
    // wait before its path is read.
    ASSERT_TRUE(server.waitForRequests(1));
    EXPECT_NE(server.requests()[0].path.find("setUserInfo"), std::string::npos);
    EXPECT_EQ(owner->codes, std::vector<int>{kActionCollect});
    // Let the request finish before the host changes back and the local server is destroyed at the
    // end of the test.
    testsupport::pumpUntilNoRequestPending();
    ServerConfig::setHost(savedHost);
}

// ---- on a live slot screen ----------------------------------------------------------------------------

class ResultsOnScreenTest : public slottest::SlotScreenTest {
protected:
    // Opens the popup on the live screen, waits for its keys, closes it and lets the follow-up run.
    void showAndClose(bool freeSpins, double win, int mode) {
        ResultsShow* popup = ResultsShow::initWithFreeSpinsOrBonusGame(freeSpins, win, screen(), 0, mode, false);
        // A failed assertion leaves just this helper, not the test that called it.
        ASSERT_NE(popup, nullptr);
        // 1.6 s is long enough for both styles, which need 0.5 and 1.5 s.
        harness.stepSeconds(1.6);
        // The free-spins style has no collect key, so the full-screen key is used there.
        popup->touchAction(freeSpins ? popup->screenButton : popup->collectButton);
        harness.stepSeconds(0.7);
        EXPECT_EQ(ResultsShow::mInstance, nullptr);
    }
};

// Runs every mode through the same steps on a fresh screen. Each case prepares the record, the
// popup is shown and closed, and the case then compares the result with values taken just before
// the popup opened.
TEST_F(ResultsOnScreenTest, EachModeCarriesTheScreenOnAsItSays) {
    testsupport::CapturingServer server;
    ASSERT_TRUE(server.running());
    const std::string savedHost = ServerConfig::host();
    ServerConfig::setHost(server.baseUrl());

    // before sets the record up. check gets the credits and the upload count as they were after
    // before had run, so what before adds is not mistaken for a payment.
    struct Case {
        int mode;
        bool freeSpins;
        std::function<void(GameData&)> before;
        std::function<void(GameControllerView&, GameData&, double credits, unsigned long uploads)> check;
    } cases[] = {
        {kResultsPlain, false, [](GameData& d) { d.totalWin = 300; },
         [](GameControllerView&, GameData& d, double credits, unsigned long uploads) {
             EXPECT_EQ(d.totalWin, 300);
             EXPECT_EQ(d.credits, credits);
             EXPECT_EQ(profileUploadsSent, uploads);
         }},
        // After a bonus game: the win is settled by the screen and the screen is idle again.
        {kResultsAfterBonusGame, false,
         [](GameData& d) {
             // The record looks as it does at the end of a bonus game. The stale totalWin of 999
             // must be cleared and not paid.
             d.gameState = kGameStateBonusGame;
             d.bonusGameWin = 5000;
             d.state.bonusSymbolCount = 3;
             d.totalWin = 999;
             needShowLuckDelta = false;
         },
         [](GameControllerView&, GameData& d, double credits, unsigned long) {
             // The 5000 comes from bonusGameWin in the record. The popup shows 1000 in this loop,
             // so paying the shown amount would fail here.
             EXPECT_EQ(d.credits, credits + 5000);
             EXPECT_EQ(d.gameState, kGameStateIdle);
             EXPECT_EQ(d.totalWin, 0);
             EXPECT_EQ(d.bonusGameWin, 0);
         }},
        // After free spins: the series ends, the double-up offer sees its win, the record forgets it.
        {kResultsAfterFreeSpins, true,
         [](GameData& d) {
             d.freeSpinsWin = 7000;
             d.totalWin = 7000;
             d.wasDoubleGame = false;
         },
         [](GameControllerView& s, GameData& d, double credits, unsigned long) {
             EXPECT_EQ(d.freeSpinsWin, 0);
             EXPECT_EQ(d.totalWin, 0);
             // The win has to reach the double-up offer before the record is cleared; taken
             // afterwards, the offer would be 0.
             EXPECT_EQ(s.doubleUpAmount, 7000);
             EXPECT_NE(s.doubleButton, nullptr);
             EXPECT_EQ(d.credits, credits);  // the series was credited by the series
         }},
        {kResultsFeatureReward, false, [](GameData& d) { d.credits += 4321; },
         [](GameControllerView& s, GameData& d, double, unsigned long uploads) {
             // The credits were changed behind the screen's back, so the label is right only if
             // the follow-up redraws it.
             EXPECT_EQ(profileUploadsSent, uploads + 1);
             EXPECT_EQ(s.creditsLabel->getString(), numberWithCommas(d.credits));
         }},
        {kResultsBackToIdle, false, [](GameData& d) { d.gameState = kGameStateSpinning; },
         [](GameControllerView&, GameData& d, double, unsigned long) { EXPECT_EQ(d.gameState, kGameStateIdle); }},
        {kResultsJackpotScratch, false, [](GameData& d) { d.gameState = kGameStateSpinning; },
         [](GameControllerView&, GameData& d, double credits, unsigned long uploads) {
             EXPECT_EQ(d.gameState, kGameStateSpinning);
             EXPECT_EQ(d.credits, credits);
             EXPECT_EQ(profileUploadsSent, uploads);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Opens the screen anew for each mode, so that what one follow-up changed can't help or
        // disturb the next.
        ASSERT_NE(open(), nullptr);
        ASSERT_TRUE(stepUntilIdle());
        profileRestored = true;
        c.before(record);
        // Must come after before, which may itself change the credits: the feature reward case
        // adds 4321.
        const double credits = record.credits;
        const unsigned long uploads = profileUploadsSent;
        showAndClose(c.freeSpins, 1000, c.mode);
        c.check(*screen(), record, credits, uploads);
        // Only this case switches the flag off beforehand, so only here does finding it on prove
        // something.
        if (c.mode == kResultsAfterBonusGame) {
            EXPECT_TRUE(needShowLuckDelta);
        }
        profileRestored = false;
    }
    testsupport::pumpUntilNoRequestPending();
    ServerConfig::setHost(savedHost);
}

// A bare node with tag 98 takes the place of the backdrop. The closing finds it by that tag on the
// screen and removes it, even in the plain mode.
TEST_F(ResultsOnScreenTest, TheClosingTakesTheBonusResultsBackdropAway) {
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    screen()->addChild(engine::Node::create(), 5, 98);
    showAndClose(false, 100, kResultsPlain);
    EXPECT_EQ(screen()->getChildByTag(98), nullptr);
}

// The free-spins banner, opened by the reels view after a spin that won free spins.
TEST_F(ResultsOnScreenTest, TheFreeSpinsBannerWaitsASecondTakesOneTouchAndStartsTheSpins) {
    // The rules put scatters on reels 0, 1 and 2, so the first spin wins free spins.
    writeRules(slottest::screenRules("F1-F1-F1-L2-L3"));
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    ASSERT_TRUE(harness.tap(screen()->spinButton));
    FreeSpinsWait* banner = nullptr;
    // Steps frame by frame for at most 1800 frames, 30 s at 60 frames a second, and stops as soon
    // as the banner appears. The one-second wait below is thus measured from its first frame.
    for (int frame = 0; frame < 60 * 30 && !banner; ++frame) {
        harness.step();
        for (engine::Node* child : screen()->getChildren())
            if (auto* b = dynamic_cast<FreeSpinsWait*>(child)) banner = b;
    }
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->getLocalZOrder(), 100);
    EXPECT_EQ(record.gameState, kGameStateBonusSpinStage);
    engine::Node* field = screen()->gameFieldView->getAnimationField();
    // Each of the three scatter reels has a big picture, found by a tag made of the base and the
    // reel number.
    for (int n = 0; n < 3; ++n) EXPECT_NE(field->getChildByTag(GameFieldView::kBigSpinTagBase + n), nullptr) << n;
    EXPECT_EQ(dynamic_cast<engine::Label*>(banner->countLabel)->getString(), std::to_string(record.freeSpinsLeft));

    // The banner leaves its parent when it is done, which could destroy it. This reference keeps
    // it alive for the checks on its parent and its pending count, and is given back right after
    // them.
    banner->retain();
    // At 0.9 s the touch is ignored; the next one comes after about 1.1 s and counts.
    harness.stepSeconds(0.9);
    harness.tap(engine::Vec2(480, 320));
    EXPECT_FALSE(banner->isTapped());
    harness.stepSeconds(0.2);
    harness.tap(engine::Vec2(480, 320));
    EXPECT_TRUE(banner->isTapped());
    harness.tap(engine::Vec2(300, 300));  // only the first touch counts
    // Together with the next wait this makes about 1.5 s after the touch, by which time the banner
    // has to be gone.
    harness.stepSeconds(0.66);
    // The cells of the three scatter reels come back; every big picture goes.
    harness.stepSeconds(0.85);
    EXPECT_EQ(banner->getParent(), nullptr);
    EXPECT_EQ(banner->pending, 0);
    banner->release();
    // Looks at all five reels, so a picture left on a reel without a scatter would be found too.
    for (int n = 0; n < 5; ++n) EXPECT_EQ(field->getChildByTag(GameFieldView::kBigSpinTagBase + n), nullptr) << n;
    for (int reel = 0; reel < 3; ++reel) {
        // The cell must be back under its usual tag, at its normal scale and fully opaque, or the
        // next spin would start from a hidden or resized symbol.
        engine::Node* cell = field->getChildByTag(GameFieldView::kFieldCellTagBase + reel);
        ASSERT_NE(cell, nullptr);
        EXPECT_FLOAT_EQ(cell->getScale(), static_cast<float>(realN));
        EXPECT_EQ(cell->getOpacity(), 255);
    }
    // The banner itself moves the game from the bonus spin stage to the free spins; no second key
    // press is needed.
    EXPECT_EQ(record.gameState, kGameStateFreeSpins);
}

}  // namespace

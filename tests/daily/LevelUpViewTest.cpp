// The level-up view: its reward tables, the lucky-7 day, the max-bet block and the next machine;
// on a live slot screen against the local game server (the next character's world pack
// downloaded), the reward booked once whichever buttons are tapped, the unlock before any tap and
// CHECK IT NOW, the view without a next machine; the VIP popup's levels; and the world pack's
// bounded tries against a server that has none, and a view leaving while its download runs.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <memory>
#include <vector>

#include "app/player/PlayerTaps.h"
#include "catalogue/AssetAccess.h"
#include "catalogue/Helpers.h"
#include "catalogue/ServerConfig.h"
#include "daily/LevelUpRules.h"
#include "daily/LevelUpView.h"
#include "devserver/DevServer.h"
#include "engine/Clock.h"
#include "engine/HttpClient.h"
#include "engine/Label.h"
#include "engine/ProgressTimer.h"
#include "store/VipPopLayer.h"
#include "support/DevServerFixture.h"
#include "support/ScopedWritablePath.h"
#include "tests/slot/PopupTestFixture.h"
#include "tests/daily/LevelUpScreenFixture.h"

namespace {

// ---- the rules ---------------------------------------------------------------------------------------

TEST(LevelUpRules, RewardsByLevel) {
    // From level 3 on, the expected coins are 1500 times the level plus one: level 11 gives 1500 *
    // 12 = 18000. Level 2 is the exception with 4000, not 4500. The rows sit on both sides of the
    // VIP steps, for example 5 points at level 11 and 10 at level 12.
    const struct { int level; double coins, vip; } cases[] = {
        {2, 4000, 5},     {3, 6000, 5},     {11, 18000, 5},   {12, 19500, 10},  {21, 33000, 10},
        {22, 34500, 12},  {31, 48000, 12},  {32, 49500, 14},  {191, 288000, 44}, {192, 289500, 45},
        {300, 451500, 45}, {1, 4000, 5},    {301, 451500, 45},  // outside 2..300: the nearest level
    };
    for (const auto& c : cases) {
        const LevelUpReward r = levelUpReward(c.level, false);
        EXPECT_EQ(r.reward, c.coins) << c.level;
        EXPECT_EQ(r.vipPoints, c.vip) << c.level;
        EXPECT_EQ(r.luckyExtra, 0) << c.level;
    }
    // The table's first entry is 0, yet level 1 is paid 5 points above, because the level is
    // brought into range before the reward is read.
    EXPECT_EQ(levelRewardVipPoints[0], 0);
}

// The second argument is the number of seconds left of the wheel day, and it has to be above zero.
// At level 17 the plain reward is 1500 * 18 = 27000; five times that is 135000, of which 108000 is
// the extra.
TEST(LevelUpRules, TheLuckySevenDayPaysFiveTimes) {
    EXPECT_TRUE(isLuckySevenLevelUp(17, 1));
    EXPECT_FALSE(isLuckySevenLevelUp(17, 0)) << "at 23:59:59 no second of the day is left";
    EXPECT_FALSE(isLuckySevenLevelUp(17, -1)) << "another weekday";
    EXPECT_FALSE(isLuckySevenLevelUp(18, 3600));
    EXPECT_TRUE(isLuckySevenLevelUp(7, 3600));
    const LevelUpReward lucky = levelUpReward(17, isLuckySevenLevelUp(17, 3600));
    EXPECT_EQ(lucky.reward, 135000);
    EXPECT_EQ(lucky.luckyExtra, 108000);
    EXPECT_EQ(levelUpReward(17, isLuckySevenLevelUp(17, 0)).reward, 27000);
}

TEST(LevelUpRules, TheMaxBetBlockShowsWhereTheHighestStepRises) {
    for (int level = 2; level <= 40; ++level) {
        // The block shows on every level from 2 to 7, then on odd levels from 9 to 29: level 8 has
        // none, 9 has one, 10 has none, and nothing from 30 up to 40.
        const bool expected = level <= 7 || (level >= 9 && level <= 29 && level % 2 == 1);
        // These functions take the 0-based level as it is stored in the record, so level 2 is
        // passed as 1.
        EXPECT_EQ(levelUpShowsMaxBet(level - 1), expected) << level;
    }
    EXPECT_EQ(levelUpMaxBet(1), 7500);
    EXPECT_EQ(levelUpMaxBet(2), 12500);
    EXPECT_EQ(levelUpMaxBet(200), 100000000);
}

TEST(LevelUpRules, TheNextMachineIsTheFirstLockedRow) {
    // Starts with every row locked, so the first answer is row 0.
    bool unlocked[kLocationCount] = {};
    EXPECT_EQ(levelUpNextRow(unlocked), 0);
    unlocked[0] = unlocked[1] = true;
    EXPECT_EQ(levelUpNextRow(unlocked), 2);
    unlocked[3] = true;  // rows are not skipped
    EXPECT_EQ(levelUpNextRow(unlocked), 2);
    // Row 17 is now the first locked row, and the answer is -1 even though rows after it are still
    // locked: the search stops there.
    for (int row = 0; row < 17; ++row) unlocked[row] = true;
    EXPECT_EQ(levelUpNextRow(unlocked), -1) << "row 17 is empty";
    for (bool& u : unlocked) u = true;
    EXPECT_EQ(levelUpNextRow(unlocked), -1);
}

// ---- on a live slot screen, against the local game server --------------------------------------------

using dailytest::LevelUpScreenTest;

// Reaches level 2 while the next machine still waits for level 5, so the preview stays locked and
// the one thing to do is collect.
TEST_F(LevelUpScreenTest, LevelTwoShowsItsRewardsAndBooksThemOnceWhicheverButtonIsTapped) {
    record.locationUnlocked[0] = record.locationUnlocked[1] = true;  // next: row 2, unlocked at level 5
    LevelUpView* view = levelUpAt(1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getLocalZOrder(), 100);
    EXPECT_EQ(view->title->getString(), "LEVEL  2");
    ASSERT_TRUE(stepUntil([&] { return shown(view->collectButton); }));

    // World 1's pack was downloaded for the next machine's character.
    EXPECT_EQ(view->worldPackRequests(), 1);
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist(getWorldAssetsZipFile(1)));
    ASSERT_NE(view->nextCharacter, nullptr);
    ASSERT_NE(view->lockCover, nullptr);
    // The cover is still whole because the level is not reached; the unlock test below sees it run
    // down to 0.
    EXPECT_EQ(view->lockCover->getPercentage(), 100);
    EXPECT_EQ(view->nextButtonLabel->getString(), "LEVEL 5");
    EXPECT_FALSE(view->nextButton->isEnabled());
    EXPECT_FALSE(record.locationUnlocked[2]);
    EXPECT_EQ(view->coinLabel->getString(), "4,000");
    EXPECT_EQ(view->vipLabel->getString(), "5");
    ASSERT_NE(view->maxBetLabel, nullptr);
    // The same figure as levelUpMaxBet(1) in the rules above.
    EXPECT_EQ(view->maxBetLabel->getString(), "7,500");

    // The balances are noted just before the tap, so the checks measure only what the buttons
    // book.
    const double credits = record.credits;
    const double ledger = record.mixCreditsLevelUp;
    const int vip = record.vipPoint;
    std::string miss;
    ASSERT_TRUE(tapMenuItem(view->collectButton, &miss)) << miss;
    // Calling the actions directly gets past buttons that the tap may have disabled, so it is the
    // view itself that has to refuse a second booking.
    view->collectAction(nullptr);
    view->levelUpAction(nullptr);
    EXPECT_EQ(record.credits, credits + 4000);
    EXPECT_EQ(record.mixCreditsLevelUp, ledger + 4000);
    EXPECT_EQ(record.vipPoint, vip + 5);
    EXPECT_TRUE(record.leaderboardTutorialPending);
    EXPECT_FALSE(screen()->spinButton->isEnabled());

    // 1 s later the slot screen comes back; the view leaves 0.6 s after that.
    harness.stepSeconds(1.05);
    // By 1.05 s the slot screen has control again. The next 0.7 s passes the view's leaving at 1.6
    // s, and the last check shows that nothing more was booked on the way out.
    EXPECT_FALSE(screen()->spinInProgress);
    harness.stepSeconds(0.7);
    for (engine::Node* child : screen()->getChildren()) EXPECT_EQ(dynamic_cast<LevelUpView*>(child), nullptr);
    EXPECT_EQ(record.credits, credits + 4000);
}

TEST_F(LevelUpScreenTest, TheUnlockLevelUnlocksBeforeAnyTapAndCheckItNowEntersTheMachine) {
    locationIndex = 0;
    record.locationUnlocked[0] = true;  // next: row 1, unlocked at level 3
    // Starts from 0 so that the 2 seen below can only come from the unlock.
    record.jackpotStatus[1] = 0;
    LevelUpView* view = levelUpAt(2);
    ASSERT_NE(view, nullptr);
    // Waits only until the button exists, not until it is usable, to catch the view while the
    // cover is still clearing. The unlock must already be recorded at that moment.
    ASSERT_TRUE(stepUntil([&] { return view->collectButton != nullptr; }));
    EXPECT_TRUE(record.locationUnlocked[1]);
    EXPECT_EQ(record.jackpotStatus[1], 2);
    EXPECT_FALSE(view->collectButton->isEnabled()) << "until the cover has cleared";

    ASSERT_TRUE(stepUntil([&] { return shown(view->nextButton); }, 5));
    EXPECT_EQ(view->lockCover->getPercentage(), 0);
    EXPECT_EQ(view->nextButtonLabel->getString(), "CHECK IT NOW!");
    EXPECT_TRUE(view->collectButton->isEnabled());

    const double credits = record.credits;
    std::string miss;
    ASSERT_TRUE(tapMenuItem(view->nextButton, &miss)) << miss;
    // CHECK IT NOW collects the reward too, so the collect button goes dead. The direct call after
    // it must not pay level 3's 6000 a second time.
    EXPECT_FALSE(view->collectButton->isEnabled());
    view->collectAction(nullptr);
    EXPECT_EQ(record.credits, credits + 6000);
    harness.stepSeconds(1.5);
    // After 1.5 s the machine has not changed yet; the further 3.5 s must cover the whole move to
    // the other scene.
    EXPECT_EQ(locationIndex, 0) << "not yet";
    harness.stepSeconds(3.5);
    EXPECT_EQ(locationIndex, 1);
    EXPECT_EQ(GameControllerView::getInstance(), nullptr) << "the slot screen has left for the transition scene";
    EXPECT_EQ(record.credits, credits + 6000);
}

TEST_F(LevelUpScreenTest, WithoutANextMachineOrBeforeAHighRollerOneTheRewardsComeWithoutThePreview) {
    // Row 17 is empty: no next machine. With rows 17-19 marked unlocked the next is Las Vegas (row
    // 20), a high-roller machine, which is not previewed either.
    for (const auto& [unlockedRows, next] : {std::pair{17, -1}, std::pair{20, 20}}) {
        // Unlocked rows carry over between the passes: the first opens rows 0 to 16, the second
        // adds 17 to 19.
        for (int row = 0; row < unlockedRows; ++row) record.locationUnlocked[row] = true;
        LevelUpView* view = levelUpAt(4);
        ASSERT_NE(view, nullptr) << next;
        EXPECT_EQ(view->nextRow, next);
        ASSERT_TRUE(stepUntil([&] { return shown(view->collectButton); })) << next;
        EXPECT_EQ(view->nextCharacter, nullptr);
        EXPECT_EQ(view->nextButton, nullptr);
        EXPECT_EQ(view->spinner, nullptr);
        // With no preview there is no character to fetch, so nothing is requested and no spinner
        // is shown.
        EXPECT_EQ(view->worldPackRequests(), 0);
        const double credits = record.credits;
        std::string miss;
        ASSERT_TRUE(tapMenuItem(view->collectButton, &miss)) << miss;
        // Stored level 4 is level 5 to the player, which pays 1500 * 6 = 9000.
        EXPECT_EQ(record.credits, credits + 1500 * 6);
        EXPECT_FALSE(record.locationUnlocked[21]) << "nothing unlocked by the view";
        // The slot screen has to be idle again before the next pass opens its own level-up view.
        ASSERT_TRUE(stepUntilIdle()) << next;
    }
}

// ---- the view alone ----------------------------------------------------------------------------------

class LevelUpViewTest : public popuptest::PopupTest {
protected:
    // The starting credits; the download test below counts its reward on top of them.
    LevelUpViewTest() : PopupTest(1000) {}
    void TearDown() override {
        PopupTest::TearDown();
        // Only openAgainst() changes the host. An empty name means that the test never called it
        // and there is nothing to put back.
        if (!savedHost.empty()) ServerConfig::setHost(savedHost);
    }
    // A view reaching level 2 whose next machine (row 1) waits for world 1's pack from the server.
    LevelUpView* openAgainst(const testsupport::CapturingServer& capture) {
        // Saved before it is replaced, so openAgainst() may be called once in a test: a second
        // call would save the capturing server's address.
        savedHost = ServerConfig::host();
        ServerConfig::setHost(capture.baseUrl());
        record.level = 1;
        record.locationUnlocked[0] = true;
        return LevelUpView::initWithParameters(owner);
    }
    testsupport::ScopedWritablePath writable;
    std::string savedHost;
};

TEST_F(LevelUpViewTest, TheVipPopupFollowsEveryTenthLevel) {
    // With rows 0 to 16 unlocked there is no next machine, so the view waits for no download.
    for (int row = 0; row < 17; ++row) record.locationUnlocked[row] = true;
    for (const auto& [level, vip] : {std::pair{11, true}, std::pair{21, true}, std::pair{12, false}}) {
        record.level = level - 1;
        LevelUpView* view = LevelUpView::initWithParameters(owner);
        ASSERT_NE(view, nullptr);
        // Called directly to go straight to the step that decides on the popup, without waiting
        // for the buttons.
        view->nextCollection();
        // The popups are gathered first and closed afterwards, so that closing one can't change
        // the child list while it is being walked.
        std::vector<VipPopLayer*> popups;
        for (engine::Node* child : owner->getChildren())
            if (auto* popup = dynamic_cast<VipPopLayer*>(child)) popups.push_back(popup);
        EXPECT_EQ(popups.size(), vip ? 1u : 0u) << level;
        for (VipPopLayer* popup : popups) popup->onClickClose(nullptr);
        harness.stepSeconds(1);  // the popup closes by its close button; the view leaves
        // The owner must be empty for the next level too, or an old popup would be counted again.
        EXPECT_TRUE(owner->getChildren().empty()) << level;
    }
}

TEST_F(LevelUpViewTest, LevelSeventeenOnTheWheelDayPaysFiveTimesUntilItsLastSecond) {
    for (int row = 0; row < 17; ++row) record.locationUnlocked[row] = true;
    record.level = 16;
    struct tm day = engine::Clock::localTime();
    // Makes today's weekday the wheel day; the cases then move only the time within that day.
    record.mondaySlot = day.tm_wday;
    // 23:59:58 leaves one second and still pays five times; 23:59:59 leaves none and pays the
    // plain 27000.
    const struct { int hour, minute, second; double reward, extra; } cases[] = {
        {12, 0, 0, 135000, 108000}, {23, 59, 58, 135000, 108000}, {23, 59, 59, 27000, 0},
    };
    for (const auto& c : cases) {
        day.tm_hour = c.hour;
        day.tm_min = c.minute;
        day.tm_sec = c.second;
        // A negative value lets mktime work out for itself whether daylight saving time applies to
        // the new time.
        day.tm_isdst = -1;
        engine::Clock::setFixed(static_cast<double>(std::mktime(&day)));
        LevelUpView* view = LevelUpView::initWithParameters(owner);
        ASSERT_NE(view, nullptr);
        // Called directly, so the reward is settled while the fixed clock still stands at the
        // case's second.
        view->continueLoadAndAnimate();
        EXPECT_EQ(view->coinLabel->getString(), numberWithCommas(c.reward)) << c.hour << ":" << c.second;
        EXPECT_EQ(view->luckyIcon != nullptr, c.extra > 0);
        const double credits = record.credits;
        const double bought = record.sessionLevelUpPurchaseCredit;
        view->collectAction(nullptr);
        EXPECT_EQ(record.credits - credits, c.reward);
        // The credits rise by the full 135000, while this ledger takes only the 108000 on top of
        // the plain reward, and 0 in the last case.
        EXPECT_EQ(record.sessionLevelUpPurchaseCredit - bought, c.extra) << "the lucky part goes to the ledger as its extra";
        view->removeFromParentAndCleanup(true);
    }
}

TEST_F(LevelUpViewTest, AServerWithoutThePackGetsThreeSpacedRequestsThenCollectShows) {
    testsupport::CapturingServer capture;
    capture.respondWith("not found", 404);
    LevelUpView* view = openAgainst(capture);
    ASSERT_NE(view, nullptr);
    // The first request goes out as the view opens, so the loop starts by finding one already
    // counted. Each pass waits for the server to get the request and for the view to finish with
    // its answer before it steps the clock.
    for (int request = 1; request <= LevelUpView::kWorldPackTries; ++request) {
        EXPECT_EQ(view->worldPackRequests(), request);
        ASSERT_TRUE(capture.waitForRequests(static_cast<size_t>(request)));
        ASSERT_TRUE(testsupport::pumpMainQueueUntil([&] { return view->requestsInFlight() == 0; }));
        if (request == LevelUpView::kWorldPackTries) break;
        // Stops 0.1 s short of the pause, when no new request may have gone out. The 0.2 s after
        // the check passes the pause by 0.1 s, and the next pass expects the new request.
        harness.stepSeconds(LevelUpView::kWorldPackPause - 0.1);
        EXPECT_EQ(view->worldPackRequests(), request) << "spaced";
        harness.stepSeconds(0.2);
    }
    EXPECT_EQ(view->spinner, nullptr);
    ASSERT_NE(view->collectButton, nullptr);
    EXPECT_TRUE(view->collectButton->isEnabled());
    // Time enough for another try if the view had not given up; the server's count must stay at
    // three.
    harness.stepSeconds(5);
    EXPECT_EQ(capture.requestCount(), 3u);
    for (const auto& r : capture.requests()) EXPECT_EQ(r.path, "/Resources/World1.zip");
    view->collectAction(nullptr);
    // The missing pack costs the player nothing: level 2's 4000 is paid in full.
    EXPECT_EQ(record.credits, 1000 + 4000);
}

TEST_F(LevelUpViewTest, LeavingDuringTheDownloadLeavesNoRequestInFlight) {
    testsupport::CapturingServer capture;
    // The server keeps its answer back, so the request is certain to be in flight when the view
    // leaves.
    capture.hold();
    LevelUpView* view = openAgainst(capture);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(capture.waitForRequests(1));
    EXPECT_EQ(view->requestsInFlight(), 1u);
    // Removing the view drops its parent's reference, and the checks still read it afterwards. The
    // release at the end matches this.
    view->retain();
    view->removeFromParentAndCleanup(true);
    // The count falls to zero while the server still holds the answer, so it is leaving that lets
    // go of the request, not the reply.
    EXPECT_EQ(view->requestsInFlight(), 0u);
    capture.release();
    ASSERT_TRUE(testsupport::pumpUntilNoRequestPending());  // the late answer reaches nobody
    EXPECT_EQ(view->worldPackRequests(), 1);
    // The late answer must not be saved as a pack either, or a later view would take it for a
    // finished download.
    EXPECT_FALSE(engine::FileUtils::getInstance()->isFileExist(getWorldAssetsZipFile(1)));
    view->release();
}

}  // namespace

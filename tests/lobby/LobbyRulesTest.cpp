// The lobby's rules as tables: gestures, drag limits, inertia and snapping of the strip, its
// layout, the credits count-up, texts, panels, jackpots and the video reward.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "catalogue/Helpers.h"
#include "lobby/LobbyRules.h"
#include "lobby/VideoLayer.h"
#include "state/GameData.h"

namespace {

// Feeds literal inputs to the lobby's free rule functions and compares the numbers and texts they
// return, so no lobby has to be opened. Many tests loop over a table of cases, with a SCOPED_TRACE
// naming the row that fails. Strip positions are in points and scale with the window width W,
// which puts the middle at 480. The last test alone touches shared state: it points the global
// _cData at its own record and puts the old pointer back at the end.
constexpr double W = 960;

TEST(LobbyStripRules, TapsAreShortMovesOrQuickTouches) {
    // Either condition alone makes a tap, and both limits are exclusive. The rows at exactly 10
    // points and exactly 0.05 s fail the other condition as well, so turning either < into <=
    // breaks a row.
    const struct {
        double distance, seconds;
        bool tap;
    } cases[] = {
        {9, 2.0, true},     // a small move, however slow
        {30, 0.04, true},   // a quick touch, however far
        {30, 1.0, false},   // a fling
        {10, 1.0, false},   // 10 points is no longer small
        {15, 0.05, false},  // 0.05 s is no longer quick
        {0, 0.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.distance << " pt in " << c.seconds << " s");
        EXPECT_EQ(isTapGesture(c.distance, c.seconds), c.tap);
    }
}

TEST(LobbyStripRules, DragKeepsTheEndIconsFromPassingTheMiddle) {
    // Icons at 480 (first) and 2016 (fifth) in the strip.
    const double first = 480, last = 2016;
    // The strip moves by toX - fromX and is then clamped between 0, where the first icon sits at
    // 480, and 480 - 2016 = -1536, where the last one does. From -1500 a drag of -100 gives -1600,
    // which becomes -1536. A strip already at -1600 is brought back to -1536 even though the
    // finger moves left.
    const struct {
        const char* what;
        double stripX, fromX, toX, expected;
    } cases[] = {
        {"right while the first icon is centred", 0, 300, 350, 0},
        {"right past the middle", -100, 300, 400, 0},
        {"right within", -500, 300, 350, -450},
        {"left within", -500, 350, 300, -550},
        {"left past the last icon", -1500, 400, 300, 480 - last},
        {"left while the last icon is centred", 480 - last, 400, 300, 480 - last},
        {"left beyond the last icon", -1600, 400, 390, 480 - last},
        {"no move", -500, 300, 300, -500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(dragStripX(c.stripX, first, last, W, c.fromX, c.toX), c.expected);
    }
}

TEST(LobbyStripRules, InertiaBrakesHarderBeyondTheEndsAndStopsAtZero) {
    const double minX = W - 2300;  // the strip's leftmost rest place
    // The position moves with the old velocity, then the speed drops by 4,000 points/s² inside the
    // strip or 20,000 beyond its ends. The moved position picks the brake: from -5 the strip
    // reaches 5, past the start, so 1000 falls by 200 to 800. At 30 points a second one frame's
    // brake, about 67, exceeds the speed, and the velocity becomes 0 instead of changing sign.
    const struct {
        const char* what;
        double x, v, dt;
        double x2, v2;
    } cases[] = {
        {"within the strip", -500, 1000, 0.01, -490, 960},
        {"leftwards within", -500, -1000, 0.01, -510, -960},
        {"past the start", -5, 1000, 0.01, 5, 800},
        {"past the end", minX + 5, -1000, 0.01, minX - 5, -800},
        {"30 points a second stops rather than turning", -500, 30, 1.0 / 60, -499.5, 0},
        {"and leftwards", -500, -30, 1.0 / 60, -500.5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const StripInertia next = stripInertiaStep(c.x, c.v, c.dt, minX);
        EXPECT_NEAR(next.x, c.x2, 1e-9);
        EXPECT_NEAR(next.velocity, c.v2, 1e-9);
    }
}

TEST(LobbyStripRules, SnapPicksTheIconNearestTheMiddleWithinAWindowWidth) {
    // The result is an index: 470 is 10 points from the middle at 480, against 380 and 420 for its
    // neighbours. -1 means there is nothing to snap to, so a caller must check it before indexing.
    EXPECT_EQ(nearestIconToMiddle({100, 470, 900}, W), 1);
    EXPECT_EQ(nearestIconToMiddle({-900, 1500}, W), -1);  // both a window width or more away
    EXPECT_EQ(nearestIconToMiddle({}, W), -1);
    // 0.3 window widths a second, at most 0.3 s.
    EXPECT_NEAR(snapSeconds(48, W), 48 / (0.3 * W), 1e-12);
    EXPECT_NEAR(snapSeconds(-48, W), 48 / (0.3 * W), 1e-12);
    // 144 / 288 would take 0.5 s, so the cap applies.
    EXPECT_DOUBLE_EQ(snapSeconds(144, W), kSnapMaxSeconds);
}

TEST(LobbyStripRules, OpeningPlaceAndHighlightFollowTheLocationPlayed) {
    // Icons stand 0.4 window widths apart from the middle onwards: index 2 is at 480 + 768 = 1248,
    // and index 4 at 2016, the last icon of the drag test.
    EXPECT_DOUBLE_EQ(iconStripX(2, W), 0.5 * W + 0.8 * W);
    // Back from location 7 to world 1: the third icon in the middle.
    EXPECT_DOUBLE_EQ(initialStripX(1, 7, W), -0.8 * W);
    EXPECT_DOUBLE_EQ(initialStripX(2, 7, W), 0);  // another world's location: the strip's start
    // The expected icons fit the location's remainder by five: 7 gives 2, 8 gives 3, 16 gives 1.
    // Where the room has no such icon, as with 8 or 13 in a room of two, the first is taken.
    // Unlike the strip's place, the highlight is not reset by another world's location.
    const struct {
        const char* what;
        int world, location, icons, active;
    } cases[] = {
        {"world 1 from location 7", 1, 7, 5, 2},
        {"world 2 from another world's location", 2, 8, 5, 3},
        {"the VIP room has no fourth icon", 3, 8, 2, 0},
        {"the VIP room's second icon", 3, 16, 2, 1},
        {"the high-roller room: the first icon", 4, 13, 2, 0},
        {"world 0 highlights none", 0, 3, 5, -1},
        {"no icons", 2, 7, 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(initiallyActiveIcon(c.world, c.location, c.icons), c.active);
    }
}

TEST(LobbyCountUpRules, StepsEvery5HundredthsThenTheExactValue) {
    // The step count is countTime / 0.05 truncated, but at least 1 when there is something to
    // count. 0.3 / 0.05 comes out just below 6 in floating point, hence 5 steps of 1000 / 5 = 200.
    // The exact value follows 0.05 s after the count time, which covers the rounding. With no gain
    // or no time the whole plan is zero.
    const struct {
        const char* what;
        double countTime, shown, credits;
        int steps;
        double step, finalDelay;
    } cases[] = {
        {"1.0 s and +1,000", 1.0, 5000, 6000, 20, 50, 1.05},
        {"0.3 s truncates to 5 steps", 0.3, 5000, 6000, 5, 200, 0.35},
        {"0.03 s still counts in one step", 0.03, 5000, 6000, 1, 1000, 0.08},
        {"a loss counts down", 1.0, 5000, 4000, 20, -50, 1.05},
        {"nothing gained", 1.0, 5000, 5000, 0, 0, 0},
        {"no count time", 0, 5000, 6000, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CreditCountUp plan = planCreditCountUp(c.countTime, c.shown, c.credits);
        EXPECT_EQ(plan.steps, c.steps);
        EXPECT_DOUBLE_EQ(plan.step, c.step);
        EXPECT_NEAR(plan.finalDelay, c.finalDelay, 1e-12);
        if (plan.steps > 0) { EXPECT_DOUBLE_EQ(plan.stepInterval, 0.05); }
    }
}

TEST(LobbyCountUpRules, StepsStopAtTheTarget) {
    // A gain of 7 over 20 steps of 1: the steps show S .. S + 7, never S + 19.
    const double S = 1000;
    const CreditCountUp up = planCreditCountUp(1.0, S, S + 7);
    ASSERT_EQ(up.steps, 20);
    // 7 / 20 = 0.35 is raised to a whole step of 1, so the running value passes the target after
    // seven steps and the clamp in countUpShownValue has to hold it there.
    ASSERT_DOUBLE_EQ(up.step, 1);
    std::vector<double> shown;
    double running = up.from;
    for (int k = 0; k < up.steps; ++k, running += up.step) shown.push_back(countUpShownValue(up, running));
    EXPECT_EQ(shown.front(), S);
    EXPECT_EQ(shown[7], S + 7);
    EXPECT_EQ(shown.back(), S + 7);
    // Counting down stops at the target too.
    const CreditCountUp down = planCreditCountUp(1.0, S, S - 30);
    EXPECT_EQ(countUpShownValue(down, S - 40), S - 30);
    EXPECT_EQ(countUpShownValue(down, S - 20), S - 20);
}

TEST(LobbyTextRules, CountdownsCreditsAndMessages) {
    // Zero and negative times both give the ready text. Fractions of a second are dropped, and the
    // hours run on past 24 here, while formatCountdown splits the same 90061 s into a day and an
    // hour.
    EXPECT_EQ(wheelTimeText(0, "COLLECT"), "COLLECT");
    EXPECT_EQ(wheelTimeText(-4, "COLLECT"), "COLLECT");
    EXPECT_EQ(wheelTimeText(3605, "COLLECT"), "01:00:05");
    EXPECT_EQ(wheelTimeText(90061.5, "COLLECT"), "25:01:01");
    // The icons' river countdown and the lightening panel.
    EXPECT_EQ(formatCountdown(90061, ":"), "1d 01h 01m 01s");
    EXPECT_EQ(formatCountdown(3661, ":"), "1:01:01");

    const std::string credits = numberWithCommas(1234567890);
    EXPECT_EQ(credits, "1,234,567,890");
    // The text is 13 characters with its commas, one over the 12 that fit at full size.
    EXPECT_FLOAT_EQ(creditsLabelScale(credits.size()), 12.0f / 13.0f);
    EXPECT_FLOAT_EQ(creditsLabelScale(12), 1.0f);

    // The quest text for 4 wins over the level text, although the flag and level are the same as
    // in the next check. Elsewhere the flag chooses between the level and the previous-locations
    // message.
    EXPECT_EQ(lockedLocationMessage(4, true, 40),
              "You must complete all quests on\nprevious machine before\nyou can play this machine");
    EXPECT_EQ(lockedLocationMessage(1, true, 40), "You must be level 40 \nto unlock this location.");
    EXPECT_EQ(lockedLocationMessage(1, false, 40), "You have to unlock all previous\nlocations to play this one.");

    EXPECT_EQ(lobbyBackgroundFile(2), "lobby_backgrounds/background2.jpg");
    EXPECT_EQ(lobbyBackgroundFile(3), "lobby_backgrounds/background_vip.jpg");
    EXPECT_EQ(lobbyBackgroundFile(4), "lobby_backgrounds/background_hr.jpg");
}

TEST(LobbyPanelRules, VipPanelClampsTheLevelFromOutside) {
    // The gem is the clamped level plus one, and the bar is the points' share of the next tier's:
    // 1,000 of 2,000 gives 50. The top tier has nothing after it, so nextGem and the bar are both
    // 0.
    const struct {
        int level, points;
        const char* name;
        int gem, nextGem;
        float bar;
    } cases[] = {
        {0, 1000, "SAPPHIRE", 1, 2, 50},  // next tier: 2,000 points
        {8, 10000000, "BLUE DIAMOND", 9, 10, 25},
        {9, 123, "PINK DIAMOND", 10, 0, 0},
        {12, 123, "PINK DIAMOND", 10, 0, 0},  // a server level above the tiers
        {-3, 1000, "SAPPHIRE", 1, 2, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const VipPanelView view = vipPanelView(c.level, c.points);
        EXPECT_EQ(view.tierName, c.name);
        EXPECT_EQ(view.gem, c.gem);
        EXPECT_EQ(view.nextGem, c.nextGem);
        EXPECT_FLOAT_EQ(view.barPercent, c.bar);
    }
}

TEST(LobbyPanelRules, HighRollerPanelCountsTheFirstMachineNotYetOpen) {
    bool unlocked[25] = {};
    // The answer is not the first false entry of the array: entry 0 stays false in both checks,
    // yet the results are 20 and 21.
    EXPECT_EQ(hrAchievementsLocation(unlocked), 20);
    unlocked[13] = true;  // the second room machine's kind: the empty row after it counts
    EXPECT_EQ(hrAchievementsLocation(unlocked), 21);
    EXPECT_EQ(achievementsCountText(3), "3 of 11");
}

TEST(LobbyPanelRules, XpBarAndDailyStatus) {
    EXPECT_DOUBLE_EQ(xpBarPercent(0, 0), 0);
    EXPECT_GT(xpBarPercent(1, 5), 0);
    EXPECT_DOUBLE_EQ(xpBarPercent(100, 5000), xpBarPercent(100, 299));  // a level from outside is clamped

    int32_t status[GameData::kDailyDays];
    // 7 occurs in neither text, so a day that still holds it was not written.
    for (int32_t& s : status) s = 7;
    applyDailyStatusText("0010000", status, GameData::kDailyDays);
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[2], 1);
    EXPECT_EQ(status[6], 0);
    EXPECT_EQ(status[7], 7);  // past the text: untouched
    // Each digit is stored as its own value, without a cap, and a character that is no digit
    // counts as 0.
    applyDailyStatusText("2x9", status, GameData::kDailyDays);
    EXPECT_EQ(status[0], 2);
    EXPECT_EQ(status[1], 0);
    EXPECT_EQ(status[2], 9);
    const std::string longText(40, '1');
    int32_t five[5] = {};
    // The count argument, not the text's length, has to end the writing: 40 characters meet an
    // array of 5.
    applyDailyStatusText(longText, five, 5);
    EXPECT_EQ(five[4], 1);
}

TEST(LobbyIconRules, AJackpotEqualToItsTriggerGrowsAGreaterOneRestarts) {
    // The new value is the old one plus the growth: 90 + 10 = 100 stays, while 95 + 10 = 105 drops
    // to 5.
    EXPECT_DOUBLE_EQ(advanceJackpotTier(90, 1, 10, 100, 5), 100);  // reaches the trigger: keeps it
    EXPECT_DOUBLE_EQ(advanceJackpotTier(100, 0, 10, 100, 5), 100);
    EXPECT_DOUBLE_EQ(advanceJackpotTier(95, 1, 10, 100, 5), 5);  // past it: the minimum
}

TEST(LobbyVideoRules, RewardByLevelAndLock) {
    const struct {
        int level;
        double reward;
    } rewards[] = {{0, 5000},  {17, 5000},  {22, 5000},  {23, 6000},  {28, 7000},    {33, 9000},
                   {38, 10000}, {53, 14000}, {298, 75000}, {299, 75000}, {-1, 5000}};
    // The pairs 22/23 and 298/299 sit on both sides of tier edges or the top. The tiers grow
    // unevenly (28 to 33 adds 2,000, 33 to 38 only 1,000), so no single formula per level replaces
    // them.
    for (const auto& c : rewards) {
        SCOPED_TRACE(c.level);
        EXPECT_DOUBLE_EQ(videoRewardForLevel(c.level), c.reward);
    }
    const struct {
        int level, shown;
        double spent;
        bool locked;
    } locks[] = {
        {0, 0, 0, false},  {10, 0, 4.99, true}, {-1, 0, 0, true},
        {10, 1, 4.99, false}, {-1, 1, 0, false},
    };
    // One showing unlocks both rows that are locked without it. Level -1 is not treated like level
    // 0: it starts locked.
    for (const auto& c : locks) {
        SCOPED_TRACE(testing::Message() << c.level << " " << c.shown << " " << c.spent);
        EXPECT_EQ(videoLockedFor(c.level, c.shown, c.spent), c.locked);
    }
    // The layer's own test reads the record.
    GameData record{};
    GameData* previous = _cData;
    // The pointer must go back before record leaves scope. The checks in between are EXPECTs,
    // which carry on after a failure; an ASSERT would return early and leave the global pointing
    // at a dead local.
    _cData = &record;
    record.totalMoneySpent = 1;
    EXPECT_TRUE(VideoLayer::isLocked(3));
    record.videoShownTimes = 1;
    EXPECT_FALSE(VideoLayer::isLocked(3));
    EXPECT_DOUBLE_EQ(VideoLayer::getVideoReward(53), 14000);
    _cData = previous;
}

}  // namespace

// The launch's and the loading scene's rules as plain functions: layout scale, background,
// promotion windows, the timed sale, guest ids, coin frames and the user answer's start-up members.
#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <deque>
#include <string>

#include "lobby/StartUpRules.h"
#include "state/GameData.h"

namespace {

// A draw that hands out the given values in turn (the last one again when they run out).
template <typename T>
std::function<T()> drawsOf(std::deque<T> values) {
    // The list is copied into the closure, and mutable lets each call pop from that copy. It needs
    // at least one value, since front() of an empty deque is undefined.
    return [values]() mutable {
        const T v = values.front();
        // The last value stays in the list, so {4, 8} hands out 4, 8, 8, 8 and a rule may draw
        // more often than its row lists.
        if (values.size() > 1) values.pop_front();
        return v;
    };
}

rapidjson::Document json(const char* text) {
    rapidjson::Document d;
    d.Parse(text);
    return d;
}

// The expected figures follow from 960 x 640: 1024 / 960 = 1.0667 and 768 / 640 = 1.2, with
// fScaleN the smaller of the two and mult twice that. fScaleRetina is pixels over window width,
// 2048 / 1024 = 2. The real scales fit 1152 x 784 instead: 1024 / 1152 = 0.8889 and 768 / 784 =
// 0.9796.
TEST(StartUpRulesTest, LayoutScaleOfTheWindow) {
    struct Case {
        float w, h, pixels;
        float x, y, n, retina, mult;
        double rx, ry, rn;
    } cases[] = {
        {1024, 768, 2048, 1.0667f, 1.2f, 1.0667f, 2.0f, 2.1333f, 0.8889, 0.9796, 0.8889},
        {960, 640, 960, 1.0f, 1.0f, 1.0f, 1.0f, 2.0f, 0.8333, 0.8163, 0.8163},
    };
    for (const Case& c : cases) {
        const LayoutScale s = layoutScaleFor(engine::Size(c.w, c.h), c.pixels);
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_NEAR(s.fScaleX, c.x, 1e-4);
        EXPECT_NEAR(s.fScaleY, c.y, 1e-4);
        EXPECT_NEAR(s.fScaleN, c.n, 1e-4);
        EXPECT_NEAR(s.fScaleRetina, c.retina, 1e-4);
        EXPECT_NEAR(s.mult, c.mult, 1e-4);
        EXPECT_NEAR(s.realX, c.rx, 1e-4);
        EXPECT_NEAR(s.realY, c.ry, 1e-4);
        EXPECT_NEAR(s.realN, c.rn, 1e-4);
    }
}

TEST(StartUpRulesTest, BackgroundByAspectRatio) {
    EXPECT_STREQ(loadingBackgroundFor(engine::Size(1024, 768)), "ipad.png");       // 4:3
    EXPECT_STREQ(loadingBackgroundFor(engine::Size(960, 640)), "iphone_2x.png");   // 3:2
    EXPECT_STREQ(loadingBackgroundFor(engine::Size(1136, 640)), "iphone_hd.png");  // 16:9
    // The limit itself still belongs to the 3:2 picture, as 1120 / 700 = 1.6; the wide picture
    // needs more than that, such as 1136 / 640 = 1.775.
    EXPECT_STREQ(loadingBackgroundFor(engine::Size(1120, 700)), "iphone_2x.png");  // exactly 1.6
}

TEST(StartUpRulesTest, PromotionWindowFromItsStoredDictionary) {
    const double now = 1000;
    auto window = [](double start, double end, int count) {
        return engine::ValueMap{{"start", engine::Value(start)}, {"end", engine::Value(end)}, {"count", engine::Value(count)}};
    };
    // The end second still counts as running: with now at 1000, end 1000 is active and end 999 is
    // over. A window that is not running gives zero times, and keepCount decides whether its
    // stored count survives.
    struct Case {
        const char* name;
        engine::ValueMap stored;
        bool keepCount;
        PromoRecord expected;
    } cases[] = {
        {"missing", {}, true, {false, 0, 0, 0}},
        {"running", window(900, 1100, 7), false, {true, 900, 1100, 7}},
        {"its last second", window(900, 1000, 7), false, {true, 900, 1000, 7}},
        {"ended, volcano keeps its count", window(100, 999, 7), true, {false, 0, 0, 7}},
        {"ended, underwater loses it", window(100, 999, 7), false, {false, 0, 0, 0}},
        {"not begun", window(1001, 2000, 3), true, {false, 0, 0, 3}},
    };
    for (const Case& c : cases) {
        const PromoRecord p = promoFromPreference(c.stored, now, c.keepCount);
        EXPECT_EQ(p.active, c.expected.active) << c.name;
        EXPECT_EQ(p.start, c.expected.start) << c.name;
        EXPECT_EQ(p.end, c.expected.end) << c.name;
        EXPECT_EQ(p.count, c.expected.count) << c.name;
    }
}

TEST(StartUpRulesTest, SaleIsKeptInsideItsWindowAndDrawnAnewAfterIt) {
    const double now = 1'000'000;
    // Being called at all fails the test; the returned 0.0 only gives the lambda the double that a
    // draw must yield.
    auto never = [] {
        ADD_FAILURE() << "a running sale draws nothing";
        return 0.0;
    };
    // After 599 of its 600 seconds the sale is still running. The second row below, at exactly
    // 600, already counts as over.
    const SaleSchedule running = scheduleSale(now - 599, now, never);
    EXPECT_FALSE(running.rescheduled);
    EXPECT_EQ(running.started, now - 599);
    EXPECT_EQ(running.duration, 600);

    // The first draw sets the start, 600 to 1500 whole seconds ahead: 0.2 gives 780 and 0.5 gives
    // 1050. The second chooses between sales 3 and 4 (0.7) and sales 0 to 2 (0.66 and below), and
    // the third picks within that group: 0.24 gives 0, 0.25 gives 1 and 0.75 gives 2.
    struct Case {
        double stored;
        std::deque<double> draws;
        double startsIn;
        int sale;
    } cases[] = {
        {0, {0.0, 0.7, 0.6}, 600, 3},            // no sale yet
        {now - 600, {0.9999, 0.7, 0.5}, 1500, 4}, // its window has just passed
        {now - 5000, {0.5, 0.66, 0.75}, 1050, 2},
        {now - 5000, {0.2, 0.3, 0.24}, 780, 0},
        {now - 5000, {0.2, 0.1, 0.25}, 780, 1},
    };
    for (const Case& c : cases) {
        const SaleSchedule s = scheduleSale(c.stored, now, drawsOf(c.draws));
        EXPECT_TRUE(s.rescheduled);
        EXPECT_EQ(s.started - now, c.startsIn) << c.stored;
        EXPECT_EQ(s.current, c.sale) << c.stored;
        EXPECT_EQ(s.duration, 600);
    }
}

TEST(StartUpRulesTest, GuestIdIsTenToFourteenDigitsOneToNine) {
    EXPECT_EQ(makeGuestId(drawsOf<uint32_t>({0})), "1111111111");
    EXPECT_EQ(makeGuestId(drawsOf<uint32_t>({4, 8})), "99999999999999");
    // Digits wrap after nine values: draws 0 to 8 give 1 to 9, then 9 gives 1 and 10 gives 2. The
    // length of 12 needs one draw more than is listed, so 10 comes again for the last 2.
    EXPECT_EQ(makeGuestId(drawsOf<uint32_t>({2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})), "123456789122");
}

TEST(StartUpRulesTest, CoinAnimationsRunDownForOddAndUpForEvenNumbers) {
    const auto odd = coinAnimationFrames(1);
    ASSERT_EQ(odd.size(), 23u);
    EXPECT_EQ(odd.front(), "c1_23");
    EXPECT_EQ(odd.back(), "c1_01");
    const auto even = coinAnimationFrames(10);
    ASSERT_EQ(even.size(), 23u);
    EXPECT_EQ(even.front(), "c10_01");
    EXPECT_EQ(even[8], "c10_09");
    EXPECT_EQ(even.back(), "c10_23");
}

TEST(StartUpRulesTest, DailyStatusDigits) {
    GameData d{};
    d.dailyStatus[4] = 9;
    auto answer = json(R"({"dailyStatus":"1203"})");
    applyStartUpMembers(answer, d);
    EXPECT_EQ(d.dailyStatus[0], 1);
    EXPECT_EQ(d.dailyStatus[1], 2);
    EXPECT_EQ(d.dailyStatus[2], 0);
    EXPECT_EQ(d.dailyStatus[3], 3);
    EXPECT_EQ(d.dailyStatus[4], 9);  // beyond the text: unchanged

    // The slot just past the limit holds -1 as a sentinel, so a write beyond kDailyDays shows up
    // without leaving the array.
    int32_t status[GameData::kDailyDays + 2] = {};
    status[GameData::kDailyDays] = -1;
    const std::string forty = "7x" + std::string(38, '5');
    EXPECT_EQ(dailyStatusFromText(forty, status, GameData::kDailyDays), GameData::kDailyDays);
    EXPECT_EQ(status[0], 7);
    EXPECT_EQ(status[1], 0);  // not a digit
    EXPECT_EQ(status[GameData::kDailyDays - 1], 5);
    EXPECT_EQ(status[GameData::kDailyDays], -1);  // the rest is ignored
}

TEST(StartUpRulesTest, StartUpMembersFillTheRecord) {
    GameData d{};
    auto answer = json(R"({"vipLevel":2,"vipPoint":40,"myOrder":3,"tournamentTime":125,"tournamentPayout":5.5,
        "sunday":1,"friday":5,"dailyIndex":4,"dailyTime":60,"rune_level":2,"increment_rate_3":7,
        "min_trigger_3":300,"trigger_value_25":30,"bet_value_2_1":40,"bet_value_5_25":900})");
    // The result only reports whether "bucketId" was there; the other members are applied all the
    // same, as the lines below check.
    EXPECT_FALSE(applyStartUpMembers(answer, d));  // no "bucketId"
    EXPECT_EQ(d.vipLevel, 2);
    EXPECT_EQ(d.vipPoint, 40);
    EXPECT_EQ(d.myOrder, 3);
    EXPECT_EQ(d.tournamentTime, 125.0f);
    EXPECT_EQ(d.tournamentPayout, 5.5);
    EXPECT_EQ(d.sundaySlot, 1);
    EXPECT_EQ(d.fridaySlot, 5);
    EXPECT_EQ(d.mondaySlot, 0);
    EXPECT_EQ(d.dailyIndex, 4);
    EXPECT_EQ(d.dailyTime, 60);
    EXPECT_EQ(d.runeLevel, 2);
    EXPECT_EQ(d.jackpotIncrementRate[2], 7.0);
    // One server value fills three tiers, a third of it, the value itself and three times it: 300
    // becomes 100, 300 and 900. The number in the key counts from 1, so "min_trigger_3" lands at
    // index 2.
    EXPECT_EQ(d.jackpotMinimum[0][2], 100.0);
    EXPECT_EQ(d.jackpotMinimum[1][2], 300.0);
    EXPECT_EQ(d.jackpotMinimum[2][2], 900.0);
    EXPECT_EQ(d.jackpotTrigger[0][24], 10.0);
    EXPECT_EQ(d.jackpotTrigger[2][24], 90.0);
    // The two numbers of a "bet_value" key change places as indices, each less one:
    // "bet_value_5_25" is stored at [24][4].
    EXPECT_EQ(d.jackpotBetValues[0][1], 40.0);
    EXPECT_EQ(d.jackpotBetValues[24][4], 900.0);
    EXPECT_TRUE(applyStartUpMembers(json(R"({"bucketId":12})"), d));
    EXPECT_EQ(d.bucketId, 12);
}

TEST(StartUpRulesTest, AnswerWithAMisfittingMemberIsNamed) {
    // An empty problem means the answer may be applied. Absent members and a null name or photo
    // are accepted, while a wrong type, a negative trigger or a level of 12 is reported by the
    // member's name.
    const struct {
        const char* answer;
        const char* problem;
    } cases[] = {
        {R"({"flag":1,"vipLevel":3,"name":null,"photo":null,"dailyStatus":"12"})", ""},
        {R"({"vipLevel":12})", "vipLevel"},
        {R"({"dailyStatus":1203})", "dailyStatus"},
        {R"({"monday":"1"})", "monday"},
        {R"({"min_trigger_4":-1})", "min_trigger_4"},
        {R"({"bet_value_5_25":"x"})", "bet_value_5_25"},
        {R"({"name":7})", "name"},
        {R"({"credit":"lots"})", "credit"},  // a member of the restore
        {R"({"profile":12})", "profile"},
    };
    for (const auto& c : cases) EXPECT_EQ(startUpMemberProblem(json(c.answer)), c.problem) << c.answer;
}

// Texts are percent-encoded, so an & or / inside a name cannot split the query, and a space
// becomes %20 rather than a plus sign. Credits are written with six decimals.
TEST(StartUpRulesTest, CreateUserCallEncodesItsTexts) {
    EXPECT_EQ(createUserCall("guest 1&2", "12345", 1, 0, 0, false, "U S"),
              "createUser?Version=1&name=guest%201%262&username=12345&level=1&credit=0.000000&xp=0&fb_status=0"
              "&score=0&country=U%20S");
    EXPECT_EQ(createUserCall("n", "a/b?c", 7, 1234.5, 33, true, "US"),
              "createUser?Version=1&name=n&username=a%2Fb%3Fc&level=7&credit=1234.500000&xp=33&fb_status=1"
              "&score=0&country=US");
}

TEST(StartUpRulesTest, XpPercentOfTheLevelsNeed) {
    GameData d{};
    EXPECT_EQ(xpPercentOf(d), 0);
    d.level = 3;
    // 45.6 per cent of the need must read 45: the fraction is cut off, not rounded.
    d.XP = xpNeededForLevel(3) * 0.456;
    EXPECT_EQ(xpPercentOf(d), 45);
    d.level = 100000;  // from outside: read as the top level's need
    d.XP = xpNeededForLevel(299);
    EXPECT_EQ(xpPercentOf(d), 100);
}

}  // namespace

// The lucky challenge's rules as plain functions: the scene scales, the pick, the history value,
// the money meter's shares, amounts and labels, the round count, the round voice and the medal's
// curve.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/Random.h"
#include "lucky/LuckyChallenge.h"

// The width scale is width / 1136 and the height scale is height / divisor. The scene scale is the
// smaller of the two, so everything fits, and the cover scale is the larger, so no strip stays
// bare. For 2048 x 1536 over 640 they are about 1.80 and 2.4, giving scale 1.80 and cover 2.4.
TEST(LuckyRules, SceneScales) {
    struct Case {
        float width, height, divisor;
        float widthScale, heightScale, scale, cover;
    } cases[] = {
        {1136, 640, 640, 1, 1, 1, 1},
        {960, 640, 640, 960.0f / 1136, 1, 960.0f / 1136, 1},
        {2048, 1536, 640, 2048.0f / 1136, 2.4f, 2048.0f / 1136, 2.4f},
        {1136, 768, 768, 1, 1, 1, 1},
        {1136, 640, 768, 1, 640.0f / 768, 640.0f / 768, 1},
    };
    for (const Case& c : cases) {
        const LuckySceneScales s = luckySceneScales(engine::Size(c.width, c.height), c.divisor);
        EXPECT_FLOAT_EQ(s.widthScale, c.widthScale) << c.width << "x" << c.height << " / " << c.divisor;
        EXPECT_FLOAT_EQ(s.heightScale, c.heightScale) << c.width << "x" << c.height << " / " << c.divisor;
        EXPECT_FLOAT_EQ(s.scale, c.scale) << c.width << "x" << c.height << " / " << c.divisor;
        EXPECT_FLOAT_EQ(s.coverScale, c.cover) << c.width << "x" << c.height << " / " << c.divisor;
    }
}

TEST(LuckyRules, PickAndHistoryValue) {
    struct Case {
        double u, loseProbability;
        int round;
        bool wins;
    } cases[] = {
        {0.0, 0.0, 1, true},    {0.99, 0.0, 4, true},  {0.39, 0.4, 1, false}, {0.4, 0.4, 1, true},
        {0.0, 0.0, 5, false},   {0.99, 0.0, 16, false}, {0.5, 1.0, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(luckyPickWins(c.u, c.loseProbability, c.round), c.wins) << c.u << " " << c.loseProbability << " " << c.round;
    // 1 when the prize was on the right.
    EXPECT_EQ(luckyHistoryValue(false, true), 1);
    // The value is 1 just when the two flags differ: a loss on the left puts the prize on the
    // right, as a win on the right does.
    EXPECT_EQ(luckyHistoryValue(true, false), 1);
    EXPECT_EQ(luckyHistoryValue(true, true), 0);
    EXPECT_EQ(luckyHistoryValue(false, false), 0);
}

// A share is multiplier x bet / rounds, so 6 x 3000 / 3 = 6000.
TEST(LuckyRules, MoneyMeterSharesAndRounds) {
    EXPECT_DOUBLE_EQ(luckyMeterWinShare(6, 3000, 3), 6000);
    EXPECT_DOUBLE_EQ(luckyMeterWinShare(7, 10000, 5), 14000);
    EXPECT_DOUBLE_EQ(luckyMeterWinShare(7, 10000, 0), 0);  // no rounds, no share (not infinity)
    // The largest row at the largest bet, beyond 32 bits, stays positive.
    EXPECT_DOUBLE_EQ(luckyMeterWinShare(57, 100000000, 10), 570000000.0);
    // Four shares are the most a run can pay, and here they exceed 2147483647, the limit of a
    // signed 32-bit integer.
    EXPECT_DOUBLE_EQ(4 * luckyMeterWinShare(57, 100000000, 10), 2280000000.0);
    EXPECT_EQ(luckyTotalRoundCount(kLuckyMoneyMeter, 3), 4);
    EXPECT_EQ(luckyTotalRoundCount(kLuckyMoneyMeter, 10), 11);
    // The ticket game's count is fixed at 17 and ignores the rounds argument; the money meter's is
    // its rounds plus one.
    EXPECT_EQ(luckyTotalRoundCount(kLuckyBetOfFaith, 3), 17);
}

// Label i stands for i quarters of multiplier x bet, cut to a whole number: 7 x 10000 x 3 / 4 =
// 52500. The text rounds to one decimal, so 2.85 billion reads "2.9b".
TEST(LuckyRules, MeterAmountsAndLabels) {
    struct Case {
        int multiplier, bet, i;
        int64_t amount;
        const char* text;
    } cases[] = {
        {3, 333, 4, 999, "999"},
        {3, 2000, 1, 1500, "1.5k"},
        {10, 1000000, 1, 2500000, "2.5m"},
        {7, 10000, 3, 52500, "52.5k"},
        {3, 1, 1, 0, "0"},  // 0.75 truncates
        {57, 100000000, 1, 1425000000, "1.4b"},
        {57, 100000000, 2, 2850000000LL, "2.9b"},
        {57, 100000000, 4, 5700000000LL, "5.7b"},
    };
    for (const Case& c : cases) {
        const int64_t amount = luckyMeterAmount(c.multiplier, c.bet, c.i);
        EXPECT_EQ(amount, c.amount) << c.multiplier << " x " << c.bet << " x " << c.i;
        EXPECT_EQ(luckyMeterAmountText(static_cast<double>(amount)), c.text) << amount;
    }
}

TEST(LuckyRules, RoundVoiceNeverRepeatsAndReachesEveryVoice) {
    engine::Random::seed(11);
    int counts[7] = {};
    // -1 matches no voice, so the first draw may give any of the seven.
    int last = -1;
    for (int n = 0; n < 6000; ++n) {
        const int k = drawLuckyRoundVoice(last);
        // The range checks must stop the test before k indexes counts.
        ASSERT_GE(k, 0);
        ASSERT_LE(k, 6);
        ASSERT_NE(k, last);
        ++counts[k];
        last = k;
    }
    for (int k = 0; k < 7; ++k) EXPECT_GT(counts[k], 0) << k;
    // The two ends take half a share each.
    EXPECT_LT(counts[0], counts[3] * 3 / 4);
    EXPECT_LT(counts[6], counts[3] * 3 / 4);
}

TEST(LuckyRules, MedalCurve) {
    const engine::Vec2 p0(100, 100);
    const engine::Vec2 p3(400, 500);  // d = (300, 400), L = 500
    const engine::BezierConfig low = luckyBezierPath(p0, p3, 0.0, 0.0);
    // s = 100: C1 = p0 + 0.25 d + (s, -s), C2 = p0 + 0.75 d + (-s, s).
    EXPECT_FLOAT_EQ(low.controlPoint_1.x, 275);
    EXPECT_FLOAT_EQ(low.controlPoint_1.y, 100);
    EXPECT_FLOAT_EQ(low.controlPoint_2.x, 225);
    EXPECT_FLOAT_EQ(low.controlPoint_2.y, 500);
    // The end is the absolute target point, not an offset from p0.
    EXPECT_EQ(low.endPosition, p3);
    // u1 = 1 gives s = 275, negated past u2 = 0.5.
    const engine::BezierConfig bent = luckyBezierPath(p0, p3, 1.0, 0.75);
    // The base points stay at p0 + 0.25 d = (175, 200) and p0 + 0.75 d = (325, 400). Only the sign
    // of s flips, which moves each control point to the other side of the straight line.
    EXPECT_FLOAT_EQ(bent.controlPoint_1.x, 175 - 275);
    EXPECT_FLOAT_EQ(bent.controlPoint_1.y, 200 + 275);
    EXPECT_FLOAT_EQ(bent.controlPoint_2.x, 325 + 275);
    EXPECT_FLOAT_EQ(bent.controlPoint_2.y, 400 - 275);
}

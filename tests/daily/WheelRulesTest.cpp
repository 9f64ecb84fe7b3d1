// The rules of the two wheels: the prize wheel's draw walk, prizes and clamped tiers; the
// multiplier wheel's draw bounds, its shared arrangement and its chasing lights; the event
// countdown's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "daily/PopupParts.h"
#include "daily/WheelRules.h"
#include "engine/Random.h"

namespace {

// Checks the wheel rules as plain functions: chosen draws go in, and the index, prize, rotation or
// text that comes back is compared with worked values. The prize wheel's weights are copied from
// kWheelItems in table order, so a drawn index can be looked up in the table again; with a
// positive stake the coin entries keep their place at weight zero. Random draws follow a fixed
// seed, so a failing run can be repeated. The multiplier tests carry one arrangement or light run
// through many steps, each starting from what the step before left.
std::vector<float> probabilities(bool positiveStake) {
    std::vector<float> p;
    for (const WheelItem& item : kWheelItems)
        p.push_back(positiveStake && item.type == WheelItemType::Coin ? 0.0f : item.probability);
    return p;
}

TEST(WheelDrawTest, TheWalkPicksTheItemWhoseRunningSumADrawReaches) {
    const std::vector<float> p = probabilities(false);
    float total = 0;
    for (float v : p) total += v;
    EXPECT_NEAR(total, 1.0, 1e-6);
    // The sum is built in the same order and type as the total, so the last quotient is exactly 1
    // and must still give the last item.
    float sum = 0;
    for (int i = 0; i < kWheelItemCount; ++i) {
        const float before = sum;
        sum += p[i];
        SCOPED_TRACE(kWheelItems[i].name);
        // Exactly on its running sum, and just past the one before.
        EXPECT_EQ(drawWheelItem(p.data(), kWheelItemCount, sum / total), i);
        EXPECT_EQ(drawWheelItem(p.data(), kWheelItemCount, (before + 1e-4) / total), i);
    }
    EXPECT_EQ(drawWheelItem(p.data(), kWheelItemCount, 0.0), 0);
    EXPECT_EQ(drawWheelItem(p.data(), kWheelItemCount, std::nextafter(1.0, 0.0)), kWheelItemCount - 1);
}

TEST(WheelDrawTest, APositiveStakeNeverDrawsACoinNotEvenAtTheEnds) {
    const std::vector<float> p = probabilities(true);
    // A draw of 0 equals the running sum of any zero-weight coins at the front, and the last value
    // is the largest double below 1, where rounding of the sums shows; neither may land on a coin.
    std::vector<double> draws = {0.0, 1e-12, 0.5, std::nextafter(1.0, 0.0)};
    engine::Random::seed(7);
    for (int i = 0; i < 2000; ++i) draws.push_back(engine::Random::uniform());
    for (double r : draws) {
        const int drawn = drawWheelItem(p.data(), kWheelItemCount, r);
        ASSERT_GE(drawn, 0);
        EXPECT_EQ(kWheelItems[drawn].type, WheelItemType::Game) << r;
    }
    // With no weight anywhere there is nothing to draw, and the answer is -1 instead of an index.
    const float none[3] = {0, 0, 0};
    EXPECT_EQ(drawWheelItem(none, 3, 0.3), -1);
}

TEST(WheelPrizeTest, TierOnePaysFromNinetyThousandToFourHundredFiftyThousandAndTiersAreClamped) {
    int lowest = 1 << 30, highest = 0;
    for (const WheelItem& item : kWheelItems) {
        if (item.type != WheelItemType::Coin) continue;
        lowest = std::min(lowest, wheelPrize(1, item.rewardIndex));
        highest = std::max(highest, wheelPrize(1, item.rewardIndex));
    }
    EXPECT_EQ(lowest, 90000);
    EXPECT_EQ(highest, 450000);

    const struct {
        int tier, asRead;
    } tiers[] = {{0, 1}, {-5, 1}, {1, 1}, {2, 2}, {41, 41}, {42, 41}, {1 << 30, 41}};
    for (const auto& t : tiers) {
        SCOPED_TRACE(t.tier);
        EXPECT_EQ(clampedWheelTier(t.tier), t.asRead);
        EXPECT_EQ(wheelPrize(t.tier, 15), wheelPrize(t.asRead, 15));
    }
    EXPECT_EQ(wheelPrize(41, 15), 382000000);  // the top of the ladder times 100
    EXPECT_EQ(wheelPrize(1, 16), 0);
    EXPECT_EQ(wheelPrize(1, -1), 0);
}

TEST(WheelStopTest, TheStopRotationBringsTheSegmentUnderThePointerWithinItsJitter) {
    for (int segment = 0; segment < kWheelSegmentCount; ++segment) {
        for (double r2 : {0.0, 0.5, std::nextafter(1.0, 0.0)}) {
            const float rotation = wheelStopRotation(segment, r2);
            // The wheel's angle under the pointer (clockwise from the top) after that rotation.
            const float under = std::fmod(720.0f - rotation, 360.0f);
            const float centre = (segment + 0.5f) * kWheelSegmentDegrees;
            EXPECT_LE(std::fabs(under - centre), 7.875f + 1e-3f) << segment << " " << r2;
        }
    }
    EXPECT_EQ(wheelSegmentOf(15), 15);
    EXPECT_EQ(wheelSegmentOf(0.15f), 0);
    // A fraction goes to the nearest segment: 13.9 gives 14, where cutting it off would give 13.
    EXPECT_EQ(wheelSegmentOf(13.9f), 14);
}

// ---- the multiplier wheel ----------------------------------------------------------------------

TEST(MultiplierDrawTest, EachRowTakesTheDrawsUpToItsBound) {
    // The rows hold the first and last draw of each band, so a bound that is off by one fails.
    // Index 1, for example, runs from 7500 to 9089, which is 1,590 of the 10,000 draws.
    const struct {
        long a;
        int index;
    } rows[] = {{0, 0},    {7499, 0}, {7500, 1}, {9089, 1}, {9090, 2}, {9589, 2}, {9590, 3}, {9714, 3},
                {9715, 4}, {9814, 4}, {9815, 5}, {9889, 5}, {9890, 6}, {9939, 6}, {9940, 7}, {9974, 7},
                {9975, 8}, {9999, 8}};
    for (const auto& r : rows) EXPECT_EQ(multiplierIndexForDraw(r.a), r.index) << r.a;
    const struct {
        double value;
        const char* text;
    } texts[] = {{1.0, "1"}, {1.5, "1.5"}, {2.0, "2"}, {3.5, "3.5"}, {10.0, "10"}};
    for (const auto& t : texts) EXPECT_EQ(percentValueText(t.value), t.text);
}

TEST(MultiplierArrangementTest, TheTargetLandsOnSegmentTwoAndTheValuesStayTheSame) {
    WheelArray wheel = kWheelArrayStart;
    // Sorted copies are compared, so values may change places but none may be lost or doubled.
    std::vector<int> start(kWheelArrayStart.begin(), kWheelArrayStart.end());
    std::sort(start.begin(), start.end());
    engine::Random::seed(11);
    for (int round = 0; round < 200; ++round) {
        const int target = round % kPercentValueCount;
        arrangeWheelArray(wheel, target);
        ASSERT_EQ(wheel[2], target);
        EXPECT_EQ(wheel[0], 7);
        EXPECT_EQ(wheel[1], 8);
        std::vector<int> now(wheel.begin(), wheel.end());
        std::sort(now.begin(), now.end());
        ASSERT_EQ(now, start);
    }
}

TEST(MultiplierLightsTest, TheRunOfThreeMovesOneLightAStepAndWrapsPastTheLast) {
    WheelLightRun run = startingLightRun();
    for (int step = 1; step <= 2 * kWheelLightCount; ++step) {
        advanceLightRun(run);
        const int head = step % kWheelLightCount;
        for (int i = 0; i < kWheelLightCount; ++i) {
            // Adding the count keeps the left side of % from going negative. With the head on the
            // last light, lights 0 and 1 give 1 and 2 and so belong to the run.
            const bool inRun = (i - head + kWheelLightCount) % kWheelLightCount < 3;
            ASSERT_EQ(run[i], inRun) << "step " << step << " light " << i;
        }
    }
}

TEST(EventCountdownTest, TheCountdownRunsToMidnightAndStaysAtZeroOnceTheDayHasEnded) {
    const struct {
        double seconds;
        // 3725 is 1 x 3600 + 2 x 60 + 5: hours are not padded, minutes and seconds are.
        const char* text;
    } rows[] = {{86399, "23:59:59"}, {3725, "1:02:05"}, {1, "0:00:01"}, {0, "0:00:00"}, {-1, "0:00:00"}};
    for (const auto& r : rows) EXPECT_EQ(popupparts::eventCountdownText(r.seconds), r.text) << r.seconds;
}

}  // namespace

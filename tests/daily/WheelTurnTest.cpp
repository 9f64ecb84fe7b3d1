// The turning shared by the prize wheel and the lobby's timed wheel: whatever the frame times (60
// frames per second, alternating and random frames, a long stall), the wheel comes to rest on the
// drawn rotation, within the drawn segment's jitter, in a bounded time, having sped up to its top
// speed and braked from its holding speed.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "daily/WheelRules.h"
#include "daily/WheelTurn.h"

namespace {

struct TurnRun {
    bool stopped = false;
    double seconds = 0;
    float topSpeed = 0;
    float rotation = 0;
};

TurnRun turnUntilRest(const WheelTurnConstants& c, float from, float target, const std::function<float(int)>& dt) {
    WheelTurn turn;
    turn.start(from, target);
    TurnRun r;
    for (int frame = 0; frame < 100000; ++frame) {
        const float step = dt(frame);
        const WheelTurnStep s = stepWheelTurn(turn, c, step);
        r.seconds += step;
        r.topSpeed = std::max(r.topSpeed, turn.speed);
        if (s == WheelTurnStep::Stopped) {
            r.stopped = true;
            break;
        }
    }
    r.rotation = turn.rotation;
    return r;
}

TEST(WheelTurnTest, BothWheelsStopOnTheDrawnRotationAtAnyFrameTimes) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uneven(1.0f / 200, 1.0f / 10);
    const struct {
        const char* name;
        std::function<float(int)> dt;
    } timings[] = {
        {"60 fps", [](int) { return 1.0f / 60; }},
        {"30 and 120 fps in turn", [](int f) { return f % 2 ? 1.0f / 30 : 1.0f / 120; }},
        {"random frames", [&](int) { return uneven(random); }},
        {"a stall of half a second now and then", [](int f) { return f % 97 == 50 ? 0.5f : 1.0f / 60; }},
        {"10 fps", [](int) { return 0.1f; }},
    };
    const struct {
        const char* name;
        WheelTurnConstants constants;
    } wheels[] = {{"prize wheel", kPrizeWheelTurn}, {"timed wheel", kTimedWheelTurn}};
    for (const auto& w : wheels) {
        for (const auto& t : timings) {
            for (int segment = 0; segment < kWheelSegmentCount; segment += 3) {
                for (double r2 : {0.0, 0.37, std::nextafter(1.0, 0.0)}) {
                    SCOPED_TRACE(std::string(w.name) + ", " + t.name + ", segment " + std::to_string(segment));
                    const float target = normalizedDegrees(wheelStopRotation(segment, r2));
                    const float from = normalizedDegrees(segment * 37.0f);
                    const TurnRun run = turnUntilRest(w.constants, from, target, t.dt);
                    ASSERT_TRUE(run.stopped);
                    EXPECT_NEAR(run.rotation, target, 1e-3);
                    // The pointer stands inside the drawn segment, at most 7.875 degrees off its centre.
                    const float under = normalizedDegrees(-run.rotation);
                    EXPECT_LE(std::fabs(under - (segment + 0.5f) * kWheelSegmentDegrees), 7.875f + 1e-3f);
                    EXPECT_GT(run.topSpeed, w.constants.topSpeed);
                    // Speeding up, slowing down, at most one turn at the holding speed, braking.
                    const WheelTurnConstants& c = w.constants;
                    const double bound = c.topSpeed / c.acceleration + c.topSpeed / c.deceleration +
                                         360.0 / c.holdSpeed + 1.0;
                    EXPECT_LT(run.seconds, bound);
                }
            }
        }
    }
}

TEST(WheelTurnTest, TheBrakingFromTheHoldingSpeedCoversItsDistanceAndNeverOvershoots) {
    // At 60 frames per second the braking part begins at the holding speed and the angle left then
    // is the braking distance (270 and 162 degrees).
    const struct {
        WheelTurnConstants c;
        float distance;
    } wheels[] = {{kPrizeWheelTurn, 270.0f}, {kTimedWheelTurn, 162.0f}};
    for (const auto& w : wheels) {
        WheelTurn turn;
        turn.start(0, 100);
        float leftAtBrake = -1;
        while (stepWheelTurn(turn, w.c, 1.0f / 60) != WheelTurnStep::Stopped) {
            if (turn.aligned && leftAtBrake < 0) leftAtBrake = turn.brakingLeft;
            if (turn.aligned) {
                ASSERT_GE(turn.brakingLeft, 0.0f);
            }
            ASSERT_LE(turn.speed, std::max(w.c.holdSpeed, w.c.topSpeed + w.c.acceleration / 60));
        }
        EXPECT_GT(leftAtBrake, 0);
        EXPECT_LE(leftAtBrake, w.distance);
        EXPECT_FLOAT_EQ(turn.rotation, 100);
        EXPECT_EQ(turn.speed, 0);
        // At rest nothing moves.
        EXPECT_EQ(stepWheelTurn(turn, w.c, 1.0f / 60), WheelTurnStep::Resting);
        EXPECT_FLOAT_EQ(turn.rotation, 100);
    }
}

}  // namespace

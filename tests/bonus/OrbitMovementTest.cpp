// The orbit table and the orbit mover on their own (no scene owns the mover: kind 0): the stored
// layout, the Fourier sums of the three flown orbits against hand values, the screen mapping, the
// clock and its cycles, the speeds, and the inputs outside the table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "bonus/OrbitMovement.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/TestHarness.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// Reads a field straight from the stored bytes. The record size is written out as 2672 instead of
// taken from sizeof, so a change to the struct shows up here as a wrong value. The memcpy avoids
// reading the bytes through a pointer of another type.
template <typename T>
T readAt(int record, size_t offset) {
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(testData.data()) + record * 2672 + offset, sizeof value);
    return value;
}

// Gives the position of the last non-zero term in one half of the array, counted from 1: terms 32
// to 46 in use give 15 for the cosines. Empty terms before the last used one are counted too,
// whereas fourierSum stops at the first of them.
int usedTerms(const _zvOrbitsNodeArray& a, bool cosine) {
    int n = 0;
    for (int i = cosine ? 32 : 0; i < (cosine ? 64 : 32); ++i)
        if (a.terms[i].frequency != 0 || a.terms[i].amplitude != 0) n = i - (cosine ? 32 : 0) + 1;
    return n;
}

class OrbitMovementTest : public ::testing::Test {
protected:
    // The scene has to be running before a test calls harness.step(), because the mover gets its
    // frames through the scene it is a child of.
    void SetUp() override {
        scene = engine::Scene::create();
        harness.runScene(scene);
    }
    void TearDown() override { harness.director()->reset(); }

    // Adds the mover to the running scene without an owner. Tests that need exact frame times call
    // update() themselves instead of stepping the harness.
    ZVOribitsMovement* mover(int orbit, engine::Size size = engine::Size(800, 320)) {
        ZVOribitsMovement* m = ZVOribitsMovement::initWithOrbit(orbit, size, kOrbitOwnerNone);
        scene->addChild(m);
        return m;
    }

    engine::TestHarness harness;
    engine::Scene* scene = nullptr;
};

TEST(OrbitTableTest, TheStoredRecordsHaveTheirFieldsAtTheirOffsets) {
    // 29 orbits, indexes 0 to 28, and one closing record.
    EXPECT_EQ(sizeof testData, 30u * 2672u);
    // Orbit 2 as stored bytes: count, padding, divisor, window, the first cosine term of x and the
    // first sine term of y, the texts.
    EXPECT_STREQ(reinterpret_cast<const char*>(testData.data()) + 2 * 2672, "D(4,2) - The super-eight");
    EXPECT_EQ(readAt<int32_t>(2, 256), 8);
    EXPECT_EQ(readAt<int32_t>(2, 260), 0);
    EXPECT_DOUBLE_EQ(readAt<double>(2, 264), 22.4);
    EXPECT_DOUBLE_EQ(readAt<double>(2, 272), -1.5);
    EXPECT_DOUBLE_EQ(readAt<double>(2, 280), 1.5);
    EXPECT_DOUBLE_EQ(readAt<double>(2, 288), -1.5);
    EXPECT_DOUBLE_EQ(readAt<double>(2, 296), 1.5);
    // The x array starts at byte 304 and a term is 16 bytes, frequency then amplitude. The cosine
    // half begins at term 32, so its first frequency lies at 304 + 512 = 816.
    EXPECT_DOUBLE_EQ(readAt<double>(2, 304 + 32 * 16), 1);
    EXPECT_DOUBLE_EQ(readAt<double>(2, 304 + 32 * 16 + 8), 0.7687410527);
    // Byte 1328 is where y starts, 64 terms of 16 bytes after x. Index 14 is the fifteenth and
    // last used sine term, and the extra 8 skips its frequency.
    EXPECT_DOUBLE_EQ(readAt<double>(2, 1328 + 14 * 16 + 8), 0.00006260937462);
    EXPECT_NE(readAt<char>(2, 2352), 0);
    EXPECT_NE(readAt<char>(2, 2416), 0);
    // The little-endian count of orbit 28 byte by byte.
    EXPECT_EQ(readAt<unsigned char>(28, 256), 10);
    EXPECT_EQ(readAt<unsigned char>(28, 257), 0);

    // The closing record is all zero.
    const unsigned char* last = reinterpret_cast<const unsigned char*>(&testData[29]);
    for (size_t i = 0; i < 2672; ++i) ASSERT_EQ(last[i], 0) << "byte " << i;
}

TEST(OrbitTableTest, TheThreeFlownOrbitsAreAsGivenAndTheOthersCloseInsideTheirWindows) {
    struct Flown {
        int orbit;
        const char* label;
        int count;
        double divisor, half;
        int xSine, xCosine, ySine, yCosine;
    };
    // The last four numbers are the used terms in each half. Orbits 2 and 28 build x from cosines
    // and y from sines; orbit 15 uses sines for both, so its unused cosine halves must give 0.
    const Flown flown[] = {
        {2, "D(4,2) - The super-eight", 8, 22.4, 1.5, 0, 15, 15, 0},
        {15, "D2(7,2) - Figure 8", 7, 8.9, 1.8, 8, 0, 8, 0},
        {28, "D(10,8/3) - 10 on an octagram", 10, 13.2, 0.92, 0, 8, 8, 0},
    };
    for (const Flown& f : flown) {
        SCOPED_TRACE(f.orbit);
        const _zvOrbitRecord& r = testData[f.orbit];
        EXPECT_STREQ(r.label, f.label);
        EXPECT_EQ(r.count, f.count);
        EXPECT_DOUBLE_EQ(r.speedDivisor, f.divisor);
        EXPECT_DOUBLE_EQ(r.window.w0, -f.half);
        EXPECT_DOUBLE_EQ(r.window.w1, f.half);
        EXPECT_DOUBLE_EQ(r.window.w2, -f.half);
        EXPECT_DOUBLE_EQ(r.window.w3, f.half);
        EXPECT_EQ(usedTerms(r.x, false), f.xSine);
        EXPECT_EQ(usedTerms(r.x, true), f.xCosine);
        EXPECT_EQ(usedTerms(r.y, false), f.ySine);
        EXPECT_EQ(usedTerms(r.y, true), f.yCosine);
    }
    EXPECT_DOUBLE_EQ(testData[15].y.terms[7].frequency, 18);
    EXPECT_DOUBLE_EQ(testData[28].x.terms[32 + 7].amplitude, 0.003534199437);

    // Stops before record 29, whose count of 0 would fail the lower bound of 3.
    for (int orbit = 0; orbit < 29; ++orbit) {
        if (orbit == 2 || orbit == 15 || orbit == 28) continue;
        SCOPED_TRACE(orbit);
        const _zvOrbitRecord& r = testData[orbit];
        EXPECT_GE(r.count, 3);
        EXPECT_LE(r.count, 10);
        EXPECT_NE(r.label[0], 0);
        // One sample per degree with both ends included. The bounds are strict, so a curve that
        // touches the edge of its window fails as well.
        for (int k = 0; k <= 360; ++k) {
            const double t = kTwoPi * k / 360;
            const double x = fourierSum(t, &r.x, 0), y = fourierSum(t, &r.y, 0);
            ASSERT_GT(x, r.window.w0);
            ASSERT_LT(x, r.window.w1);
            ASSERT_GT(y, r.window.w2);
            ASSERT_LT(y, r.window.w3);
        }
        // The end of a lap must meet its start, or the pieces would jump when the clock wraps. The
        // tolerance covers the rounding in 2 pi.
        EXPECT_NEAR(fourierSum(kTwoPi, &r.x, 0), fourierSum(0, &r.x, 0), 1e-12);
        EXPECT_NEAR(fourierSum(kTwoPi, &r.y, 0), fourierSum(0, &r.y, 0), 1e-12);
    }
}

TEST(OrbitTableTest, FourierSumsMatchHandValuesAndStopAtTheFirstEmptyTerm) {
    struct Case {
        int orbit;
        double t, phase, x, y;
    };
    // The phase in the fourth row is that of piece 3 of orbit 15: its seven pieces are 2 pi / 7
    // apart.
    const Case cases[] = {
        {2, 0.0, 0, 1.38627945564632, 0},
        {2, 0.7, 0, 1.03272723493877, 0.324543069357198},
        {15, 1.1, 0, 1.47919909366404, 0.46176286292524},
        {15, 0.4, kTwoPi / 7 * 3, 0.0707180360406594, -0.0777014463455091},
        {28, 2.0, 0, 0.371873487739571, -0.0241639288258523},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.orbit) + " at " + std::to_string(c.t));
        EXPECT_NEAR(fourierSum(c.t, &testData[c.orbit].x, c.phase), c.x, 1e-12);
        EXPECT_NEAR(fourierSum(c.t, &testData[c.orbit].y, c.phase), c.y, 1e-12);
    }

    // A {0, 0} in the middle of a half hides every term after it; a full half uses all 32.
    _zvOrbitsNodeArray a{};
    // The gap at index 1 hides the amplitude of 100 at index 2. The cosine half is still summed,
    // and its {0, 2} counts as a term because the amplitude is not 0: cos(0) * 2 adds a constant
    // 2.
    a.terms[0] = {1, 1};
    a.terms[2] = {3, 100};
    a.terms[32] = {0, 2};
    EXPECT_NEAR(fourierSum(0.5, &a, 0), std::sin(0.5) + 2, 1e-15);
    for (int i = 0; i < 32; ++i) a.terms[i] = {1, 1};
    for (int i = 32; i < 64; ++i) a.terms[i] = {0, 0};
    EXPECT_NEAR(fourierSum(0.5, &a, 0), 32 * std::sin(0.5), 1e-12);
    EXPECT_EQ(fourierSum(0.5, nullptr, 0), 0);
}

TEST_F(OrbitMovementTest, PointsMapThroughTheWindowWithTheYAxisTurned) {
    ZVOribitsMovement* m = mover(28);
    // The window of orbit 28 runs from -0.92 to 0.92, so 1.84 units cover 800 across and 320 up.
    // The negative y scale turns the axis: y = 0.92 maps to 0 and y = -0.92 to 320.
    EXPECT_DOUBLE_EQ(m->xScale, 800 / 1.84);
    EXPECT_DOUBLE_EQ(m->yScale, 320 / -1.84);
    EXPECT_LT(m->yScale, 0);
    for (int i = 0; i < m->count; ++i) {
        const _particle* p = m->getParticeIndex(i);
        EXPECT_FLOAT_EQ(p->screenX, static_cast<float>((p->x + 0.92) * m->xScale));
        EXPECT_FLOAT_EQ(p->screenY, static_cast<float>((p->y - 0.92) * m->yScale));
        // The pieces share one curve and differ in phase: with ten of them, piece 5 is half a turn
        // from piece 0.
        EXPECT_DOUBLE_EQ(p->phase, i * kTwoPi / 10);
        EXPECT_EQ(p->color[0], 255);
        EXPECT_EQ(p->color[1], 255);
        EXPECT_EQ(p->color[2], 25);
    }
    // The window's top edge y = w2 lands on the mover's top, w3 on its bottom.
    EXPECT_FLOAT_EQ(static_cast<float>((-0.92 - 0.92) * m->yScale), 320);
}

TEST_F(OrbitMovementTest, TheClockStepsPerFrameWrapsOnlyAbove2PiAndGivesEachOrbitItsCycle) {
    struct Case {
        int orbit;
        double speedFactor;
        int cycleFrames;
    };
    // The factor is the window width over the divisor. For orbit 28, 1.84 / 13.2 * 0.0355 is about
    // 0.00495 per update, and 2 pi / 0.00495 is about 1269.7, so the clock wraps on frame 1270.
    // The step is not scaled by the frame time passed in.
    const Case cases[] = {{28, 1.84 / 13.2, 1270}, {15, 3.6 / 8.9, 438}, {2, 3.0 / 22.4, 1322}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orbit);
        ZVOribitsMovement* m = mover(c.orbit);
        EXPECT_DOUBLE_EQ(m->speedFactor, c.speedFactor);
        EXPECT_DOUBLE_EQ(m->tInc, c.speedFactor * 0.0355);
        EXPECT_EQ(m->running, 1.0);
        int frames = 0;
        double before = m->t;
        // Runs until the clock falls back, counting the frame that wraps. The limit of 5000 ends
        // the loop if the clock grows without wrapping.
        do {
            before = m->t;
            m->update(1.0f / 60);
            ++frames;
        } while (m->t > before && frames < 5000);
        EXPECT_EQ(frames, c.cycleFrames);
    }
    // No divisor: the step unscaled.
    EXPECT_DOUBLE_EQ(testData[0].speedDivisor, 0);
    EXPECT_DOUBLE_EQ(mover(0)->tInc, 0.0355);

    // With a step of 0 the clock may rest on exactly 2 pi. The next step of 0.5 goes past it and
    // leaves 0.5, so the overshoot is carried into the new lap.
    ZVOribitsMovement* m = mover(15);
    m->tInc = 0;
    m->t = kTwoPi;
    m->update(1.0f / 60);
    EXPECT_EQ(m->t, kTwoPi);
    m->tInc = 0.5;
    m->update(1.0f / 60);
    EXPECT_NEAR(m->t, 0.5, 1e-12);
}

TEST_F(OrbitMovementTest, SpeedsStartAtZeroAndAFrameWithoutTimeGivesNone) {
    ZVOribitsMovement* m = mover(15);
    // Moves the pieces first, so that setOrbit has a clock and speeds to put back to 0.
    m->update(1.0f / 60);
    m->setOrbit(15);
    for (int i = 0; i < m->count; ++i) EXPECT_EQ(m->getParticeIndex(i)->speed, 0) << i;
    EXPECT_EQ(m->t, 0);

    m->update(0.02f);
    const _particle* p = m->getParticeIndex(0);
    const double moved = std::hypot(p->x - p->lastX, p->y - p->lastY);
    EXPECT_GT(moved, 0);
    // Speed is the distance in orbit units, not screen units, over the frame time. The divisor is
    // 0.02f because the mover receives a float; 0.02 differs from it by about 2 parts in 10^8,
    // which could exceed the tolerance.
    EXPECT_NEAR(p->speed, moved / 0.02f, 1e-9);
    EXPECT_FLOAT_EQ(p->lastScreenX, static_cast<float>((p->lastX + 1.8) * m->xScale));

    // The update above left piece 0 with a speed, so a frame without time has to write 0 and not
    // merely skip the division.
    for (float dt : {0.0f, -0.01f}) {
        m->update(dt);
        for (int i = 0; i < m->count; ++i) EXPECT_EQ(m->getParticeIndex(i)->speed, 0) << dt;
    }
}

TEST_F(OrbitMovementTest, WithoutAnOwnerThePiecesMoveWithoutBlocks) {
    ZVOribitsMovement* m = mover(2);
    EXPECT_EQ(m->count, 8);
    EXPECT_EQ(m->getChildrenCount(), 0u);
    const double x0 = m->getParticeIndex(3)->x;
    harness.step();
    harness.step();
    EXPECT_NE(m->getParticeIndex(3)->x, x0);
    EXPECT_EQ(m->getParticleNodeIndex(3), nullptr);

    // Stopping and starting keep the orbit; setOrbit keeps the running state it found.
    m->stopAnimation();
    m->setOrbit(28);
    EXPECT_EQ(m->running, 0.0);
    const double t = m->t;
    harness.step();
    EXPECT_EQ(m->t, t);
    m->startAnimation();
    m->setOrbit(15);
    EXPECT_EQ(m->running, 1.0);
}

TEST_F(OrbitMovementTest, IndexesOutsideTheTableGiveNothing) {
    // Index 29 is inside the array but is the closing record, so it counts as outside like 30 and
    // 1000. The mover is still created, with no pieces, and update() must cope with that.
    for (int orbit : {-1, 29, 30, 1000}) {
        SCOPED_TRACE(orbit);
        ZVOribitsMovement* m = mover(orbit);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->count, 0);
        EXPECT_EQ(m->getParticeIndex(0), nullptr);
        m->update(1.0f / 60);
    }
    ZVOribitsMovement* m = mover(28);
    // Orbit 28 has ten pieces, so 10 is the first index refused and 9 the last one accepted.
    for (int i : {-1, -100, 10, 16, 17}) {
        EXPECT_EQ(m->getParticeIndex(i), nullptr) << i;
        EXPECT_EQ(m->getParticleNodeIndex(i), nullptr) << i;
    }
    EXPECT_NE(m->getParticeIndex(9), nullptr);
    EXPECT_EQ(ZVOribitsMovement::kindUserData(0), nullptr);
    EXPECT_EQ(ZVOribitsMovement::kindUserData(5), nullptr);
    EXPECT_EQ(*static_cast<int*>(ZVOribitsMovement::kindUserData(3)), 3);
}

}  // namespace

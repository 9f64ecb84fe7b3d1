// Progress timers: bar and radial sweeps, midpoints, change rates, reversed direction, and the
// progress actions.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Engine.h"

using namespace engine;

namespace {

class ProgressTimerTest : public ::testing::Test {
protected:
    void SetUp() override { h.runScene(scene); }

    // A 200 x 20 bar sprite (a texture rectangle of the placeholder).
    static Sprite* barSprite() {
        auto* s = Sprite::create("splash/Loading_object_03.png");
        s->setTextureRect(Rect(0, 0, 200, 20));
        return s;
    }

    TestHarness h;
    Scene* scene = Scene::create();
};

float polygonArea(const std::vector<Vec2>& p) {
    float a = 0;
    for (size_t i = 0; i < p.size(); ++i) a += p[i].cross(p[(i + 1) % p.size()]);
    return std::fabs(a) / 2;
}

TEST_F(ProgressTimerTest, ALoadingBarAt37PercentShowsTheLeft37PercentOfItsSprite) {
    auto* bar = ProgressTimer::create(barSprite());
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPosition(480, 320);
    bar->setPercentage(37);
    scene->addChild(bar);
    h.step();
    EXPECT_EQ(bar->getContentSize(), Size(200, 20));
    EXPECT_TRUE(bar->getVisibleRect().equals(Rect(0, 0, 74, 20)));

    const DrawCommand* c = h.record().findNode(bar);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->kind, "ProgressTimer");
    EXPECT_EQ(c->textureName(), "splash/Loading_object_03.png");
    EXPECT_TRUE(c->textureRect.equals(Rect(0, 0, 200, 20)));
    // The whole sprite quad, and the visible part from its left edge (the timer is centred).
    EXPECT_TRUE(c->corners[0].fuzzyEquals(Vec2(380, 310), 1e-3));
    EXPECT_TRUE(c->corners[2].fuzzyEquals(Vec2(580, 330), 1e-3));
    ASSERT_EQ(c->vertices.size(), 4u);
    EXPECT_TRUE(c->bounds.equals(Rect(380, 310, 74, 20)));

    // Nothing at 0 percent; the whole sprite at 100; outside values are clamped.
    bar->setPercentage(-5);
    EXPECT_EQ(bar->getPercentage(), 0);
    h.step();
    EXPECT_FALSE(h.isDrawn(bar));
    bar->setPercentage(130);
    EXPECT_EQ(bar->getPercentage(), 100);
    h.step();
    EXPECT_TRUE(h.record().findNode(bar)->bounds.equals(Rect(380, 310, 200, 20)));
}

TEST_F(ProgressTimerTest, BarMidpointRateAndDirectionChooseWhereItGrowsFrom) {
    struct Case {
        Vec2 midpoint, rate;
        bool reverse;
        Rect visible;  // at 25 percent of a 200 x 20 sprite
    };
    const Case cases[] = {
        {Vec2(0, 0), Vec2(1, 0), false, Rect(0, 0, 50, 20)},        // from the left
        {Vec2(0, 0), Vec2(1, 0), true, Rect(150, 0, 50, 20)},       // reversed: from the right
        {Vec2(1, 0), Vec2(1, 0), false, Rect(150, 0, 50, 20)},      // midpoint on the right
        {Vec2(0.5f, 0.5f), Vec2(1, 0), false, Rect(75, 0, 50, 20)}, // from the middle outwards
        {Vec2(0, 0), Vec2(0, 1), false, Rect(0, 0, 200, 5)},        // from the bottom, vertically only
        {Vec2(0, 0), Vec2(1, 1), false, Rect(0, 0, 50, 5)},         // both ways from the corner
    };
    for (const Case& k : cases) {
        auto* t = ProgressTimer::create(barSprite());
        t->setType(ProgressTimer::Type::BAR);
        t->setMidpoint(k.midpoint);
        t->setBarChangeRate(k.rate);
        t->setReverseDirection(k.reverse);
        t->setPercentage(25);
        Rect r = t->getVisibleRect();
        EXPECT_TRUE(r.equals(k.visible)) << "midpoint " << k.midpoint.x << "," << k.midpoint.y << " rate " << k.rate.x
                                          << "," << k.rate.y << " reverse " << k.reverse << ": " << r.origin.x << ","
                                          << r.origin.y << " " << r.size.width << "x" << r.size.height;
    }
}

TEST_F(ProgressTimerTest, ARadialTimerSweepsClockwiseFromTwelveOClock) {
    auto* sprite = Sprite::create("timer.png");
    sprite->setTextureRect(Rect(0, 0, 100, 100));
    auto* t = ProgressTimer::create(sprite);
    EXPECT_EQ(t->getType(), ProgressTimer::Type::RADIAL);
    // At multiples of 45 degrees around the centre the swept area is the percentage of the square.
    for (float pct : {12.5f, 25.0f, 37.5f, 50.0f, 87.5f, 100.0f}) {
        t->setPercentage(pct);
        EXPECT_NEAR(polygonArea(t->getVisiblePolygon()), 100 * 100 * pct / 100, 1) << pct;
    }
    // A quarter: the top right quadrant; reversed, the top left one.
    t->setPercentage(25);
    auto near = [](const Rect& a, const Rect& b) {
        return std::fabs(a.origin.x - b.origin.x) < 1e-3f && std::fabs(a.origin.y - b.origin.y) < 1e-3f &&
               std::fabs(a.size.width - b.size.width) < 1e-3f && std::fabs(a.size.height - b.size.height) < 1e-3f;
    };
    EXPECT_TRUE(near(t->getVisibleRect(), Rect(50, 50, 50, 50)));
    t->setReverseDirection(true);
    EXPECT_TRUE(near(t->getVisibleRect(), Rect(0, 50, 50, 50)));

    // Around a corner midpoint a quarter sweep covers a triangle of the square.
    t->setReverseDirection(false);
    t->setMidpoint(Vec2(0, 0));
    t->setPercentage(12.5f);
    EXPECT_NEAR(polygonArea(t->getVisiblePolygon()), 100 * 100 / 2.0f, 1);
}

TEST_F(ProgressTimerTest, ProgressActionsMoveThePercentageOverTime) {
    auto* bar = ProgressTimer::create(barSprite());
    bar->setType(ProgressTimer::Type::BAR);
    bar->setColor(Color3B(75, 0, 130));
    bar->setRotation(270);  // fills upwards
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPosition(100, 300);
    scene->addChild(bar);
    bar->setPercentage(20);
    bar->runAction(ProgressTo::create(1.0f, 100));
    h.stepSeconds(0.5);
    EXPECT_NEAR(bar->getPercentage(), 60, 0.5);
    h.stepSeconds(0.5);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);

    bar->runAction(ProgressFromTo::create(0.5f, 100, 50));
    h.stepSeconds(0.5);
    EXPECT_FLOAT_EQ(bar->getPercentage(), 50);
    h.step();
    const DrawCommand* c = h.record().findNode(bar);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->color, Color3B(75, 0, 130));
    // Rotated by 270 degrees the bar's left half is its lower half on screen.
    EXPECT_NEAR(c->bounds.size.width, 20, 1e-3);
    EXPECT_NEAR(c->bounds.size.height, 100, 1e-3);
    EXPECT_NEAR(c->bounds.getMinY(), 200, 1e-3);

    // On anything else the actions change nothing.
    auto* plain = Node::create();
    scene->addChild(plain);
    plain->runAction(ProgressTo::create(0.1f, 50));
    h.stepSeconds(0.2);
    auto* copy = ProgressFromTo::create(1, 0, 10)->clone();
    EXPECT_FLOAT_EQ(copy->getDuration(), 1);
}

}  // namespace

// Scroll views: dragging, flings that come to rest at the bounds, bounce, content offsets, the
// view's clip and touches for what is inside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace engine;

namespace {

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override { h.runScene(scene); }

    // A finger moving from one point to another over the frames, one move a frame; it lifts at
    // once (a fling) or after resting for restFrames.
    void drag(const Vec2& from, const Vec2& to, int frames, int restFrames = 0) {
        h.touchDown(from);
        for (int i = 1; i <= frames; ++i) {
            h.step();
            h.touchMove(from.lerp(to, static_cast<float>(i) / frames));
        }
        h.step(restFrames);
        h.touchUp(to);
    }

    TestHarness h;
    Scene* scene = Scene::create();
};

struct Recorder : ScrollViewDelegate {
    std::vector<Vec2> offsets;
    void scrollViewDidScroll(ScrollView* view) override { offsets.push_back(view->getContentOffset()); }
};

TEST_F(ScrollViewTest, AFlingPastTheEndSpringsBackAndStopsAtTheBound) {
    // The world picker: 386 points of a 464-point list, bouncing.
    auto* sv = ScrollView::create(Size(960, 386));
    sv->setDirection(ScrollView::Direction::VERTICAL);
    sv->setBounceable(true);
    sv->setContentSize(Size(960, 464));
    sv->setPosition(0, 83);
    scene->addChild(sv);
    Recorder rec;
    sv->setDelegate(&rec);
    EXPECT_EQ(sv->minContainerOffset(), Vec2(0, -78));
    EXPECT_EQ(sv->getContentOffset(), Vec2::ZERO);

    // A fast downward fling: past the lower bound, then back to it, and still.
    drag(Vec2(480, 400), Vec2(480, 250), 5);
    EXPECT_TRUE(sv->isMoving());
    h.stepSeconds(1.0);
    EXPECT_FALSE(sv->isMoving());
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, -78));
    float lowest = 0;
    for (const Vec2& o : rec.offsets) lowest = std::min(lowest, o.y);
    EXPECT_LT(lowest, -78);                         // it did pass the bound
    EXPECT_GE(lowest, -78 - 0.2f * 386 - 1e-3f);    // by no more than the overshoot limit
    h.stepSeconds(0.5);
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, -78));

    // Pulled past the other end and held still: released, it springs back without a fling.
    drag(Vec2(480, 200), Vec2(480, 300), 4, 10);
    EXPECT_GT(sv->getContentOffset().y, 0);
    h.stepSeconds(0.5);
    EXPECT_EQ(sv->getContentOffset(), Vec2::ZERO);
}

TEST_F(ScrollViewTest, AFlingCarriesOnAndSlowsDownWithinALongList) {
    auto* sv = ScrollView::create(Size(400, 400));
    sv->setDirection(ScrollView::Direction::VERTICAL);
    sv->setContentSize(Size(400, 4000));
    sv->setContentOffset(Vec2(0, -2000));
    scene->addChild(sv);
    drag(Vec2(200, 100), Vec2(200, 200), 10);  // 600 points a second upwards
    float released = sv->getContentOffset().y;
    EXPECT_NEAR(released, -1900, 1e-3);
    h.step();
    float first = sv->getContentOffset().y - released;
    h.step();
    float second = sv->getContentOffset().y - released - first;
    EXPECT_GT(first, 5);
    EXPECT_LT(second, first);  // slowing down
    h.stepSeconds(3);
    EXPECT_FALSE(sv->isMoving());
    float rest = sv->getContentOffset().y;
    EXPECT_GT(rest - released, 100);
    EXPECT_LT(rest - released, 300);
    EXPECT_LT(rest, 0);
}

TEST_F(ScrollViewTest, AHorizontalViewMovesOnlySidewaysAndStopsAtItsEndWithoutBounce) {
    // The benefits table: 467 x 464 of a 934-point row, placed by its centre.
    auto* sv = ScrollView::create(Size(467, 464));
    sv->setDirection(ScrollView::Direction::HORIZONTAL);
    sv->setContentSize(Size(934, 464));
    sv->setAnchorPoint(Vec2(0.5f, 0.5f));
    sv->setPosition(480, 320);
    scene->addChild(sv);
    EXPECT_EQ(sv->getContentSize(), Size(467, 464));
    EXPECT_EQ(sv->getContainerSize(), Size(934, 464));
    EXPECT_TRUE(sv->isTouchInside(Vec2(250, 100)));
    EXPECT_FALSE(sv->isTouchInside(Vec2(240, 100)));

    // A slow diagonal drag that rests before lifting: only its sideways part counts, no fling.
    drag(Vec2(600, 300), Vec2(500, 350), 5, 10);
    EXPECT_EQ(sv->getContentOffset(), Vec2(-100, 0));
    h.stepSeconds(0.5);
    EXPECT_EQ(sv->getContentOffset(), Vec2(-100, 0));

    // A move shorter than the threshold leaves it where it is.
    drag(Vec2(600, 300), Vec2(604, 300), 2, 10);
    EXPECT_EQ(sv->getContentOffset(), Vec2(-100, 0));

    // Without bounce a hard fling to the left ends exactly at the end, never past it.
    sv->setBounceable(false);
    Recorder rec;
    sv->setDelegate(&rec);
    drag(Vec2(700, 300), Vec2(300, 300), 4);
    h.stepSeconds(2);
    EXPECT_FALSE(sv->isMoving());
    EXPECT_EQ(sv->getContentOffset(), Vec2(-467, 0));
    for (const Vec2& o : rec.offsets) EXPECT_GE(o.x, -467);
    // Dragging on towards the end does nothing more.
    drag(Vec2(700, 300), Vec2(600, 300), 3, 10);
    EXPECT_EQ(sv->getContentOffset(), Vec2(-467, 0));

    // A touch outside the view is not taken.
    drag(Vec2(100, 300), Vec2(400, 300), 3, 10);
    EXPECT_EQ(sv->getContentOffset(), Vec2(-467, 0));
}

TEST_F(ScrollViewTest, OffsetsClipAndTheChildrenInTheContainer) {
    auto* sv = ScrollView::create(Size(300, 200));
    sv->setContentSize(Size(300, 600));
    sv->setDirection(ScrollView::Direction::VERTICAL);
    sv->setPosition(100, 50);
    scene->addChild(sv);

    // Children go into the container, at container coordinates.
    int taps = 0;
    auto* play = MenuItemImage::create("teleport/teleport_popup_play_normal.png",
                                       "teleport/teleport_popup_play_press.png", [&](Ref*) { ++taps; });
    play->setPosition(150, 100);
    auto* menu = Menu::create(play, nullptr);
    menu->setPosition(Vec2::ZERO);
    auto* cell = Sprite::create("teleport/teleport_cell.png");
    cell->setPosition(150, 400);
    sv->addChild(cell, 0, 7);
    sv->addChild(menu);
    EXPECT_EQ(sv->getContainer()->getChildByTag(7), cell);
    EXPECT_EQ(cell->getParent(), sv->getContainer());

    // Offsets: at once, or sliding there over a short time.
    sv->setContentOffset(Vec2(0, -300));
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, -300));
    sv->setContentOffset(Vec2(0, -100), true);
    h.step();
    EXPECT_GT(sv->getContentOffset().y, -300);
    EXPECT_LT(sv->getContentOffset().y, -100);
    h.stepSeconds(ScrollView::kBounceDuration);
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, -100));

    // The view clips to its rectangle; the cell is inside that clip, moved by the offset.
    h.step();
    const DrawRecord& r = h.record();
    const DrawCommand* clip = findClipBegin(r, r.findNode(cell)->clipId);
    ASSERT_NE(clip, nullptr);
    EXPECT_STREQ(clip->kind, "ClipRect");
    EXPECT_TRUE(clip->bounds.equals(Rect(100, 50, 300, 200)));
    EXPECT_NEAR(r.findNode(cell)->bounds.getMidY(), 50 + 400 - 100, 1e-3);

    // A tap on the item inside is the menu's; it does not scroll.
    ASSERT_TRUE(h.tap(play));
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, -100));

    // A hidden view takes no touch.
    sv->setVisible(false);
    drag(Vec2(200, 100), Vec2(200, 180), 4, 10);
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, -100));
}

}  // namespace

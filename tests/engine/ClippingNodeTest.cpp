// Clipping nodes: stencils in the draw record, nested and inverted clips with an alpha threshold,
// stencils that change while they are shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace engine;

namespace {

class ClippingNodeTest : public ::testing::Test {
protected:
    void SetUp() override { h.runScene(scene); }

    const DrawCommand& commandOf(const Node* node) {
        const DrawCommand* c = h.record().findNode(node);
        EXPECT_NE(c, nullptr) << h.record().describe();
        static DrawCommand none;
        return c ? *c : none;
    }

    TestHarness h;
    Scene* scene = Scene::create();
};

// A covered row as a scratch card builds it: the row clips to the cover's shape; inside it an
// inverted clip shows the cover everywhere except where holes have been added to its stencil.
struct ScratchRow {
    ClippingNode* row = nullptr;
    ClippingNode* cover = nullptr;
    Node* holes = nullptr;
    Sprite* coverSprite = nullptr;
};

ScratchRow makeRow(Node* parent, const Vec2& at) {
    ScratchRow r;
    auto* shape = Sprite::create("jackpot_scratch/panel_scratch.png");
    shape->setAnchorPoint(Vec2::ZERO);
    r.row = ClippingNode::create(shape);
    r.row->setContentSize(shape->getContentSize());
    r.row->setAnchorPoint(Vec2(0.5f, 0.5f));
    r.row->setPosition(at);
    r.holes = Node::create();
    r.cover = ClippingNode::create(r.holes);
    r.cover->setInverted(true);
    r.cover->setAlphaThreshold(0.05f);
    r.coverSprite = Sprite::create("jackpot_scratch/panel_scratch.png");
    r.coverSprite->setAnchorPoint(Vec2::ZERO);
    r.cover->addChild(r.coverSprite);
    r.row->addChild(r.cover);
    parent->addChild(r.row, 1);
    return r;
}

Sprite* addHole(Node* holes, const Vec2& at) {
    auto* hole = Sprite::create("scratch/hole_stencil.png");
    hole->setPosition(at);
    holes->addChild(hole);
    return hole;
}

TEST_F(ClippingNodeTest, ScratchedHolesGrowTheInvertedStencilFrameByFrame) {
    ScratchRow r = makeRow(scene, Vec2(342, 429));
    h.step();
    const DrawRecord& rec = h.record();

    // Outer clip: the cover's shape; inner clip: inverted, threshold 0.05, no hole yet.
    const DrawCommand* outer = nullptr;
    const DrawCommand* inner = nullptr;
    for (const auto& c : rec)
        if (c.type == DrawCommand::Type::ClipBegin) (c.node == r.row ? outer : inner) = &c;
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    EXPECT_FALSE(outer->clipInverted);
    EXPECT_FLOAT_EQ(outer->alphaThreshold, 1.0f);
    EXPECT_TRUE(inner->clipInverted);
    EXPECT_FLOAT_EQ(inner->alphaThreshold, 0.05f);
    EXPECT_EQ(inner->node, r.cover);
    EXPECT_EQ(inner->clipDepth, 1);
    const int outerId = outer->clipId, innerId = inner->clipId;
    EXPECT_EQ(stencilCommands(rec, outerId).size(), 1u);
    EXPECT_TRUE(stencilCommands(rec, outerId)[0]->stencil);
    EXPECT_TRUE(stencilCommands(rec, innerId).empty());

    // The cover sprite is the content of both clips, innermost last.
    const DrawCommand& cover = commandOf(r.coverSprite);
    EXPECT_FALSE(cover.stencil);
    EXPECT_EQ(cover.clipId, innerId);
    EXPECT_EQ(cover.clipDepth, 2);
    EXPECT_EQ(enclosingClips(rec, static_cast<size_t>(cover.index)), (std::vector<int>{outerId, innerId}));
    ASSERT_EQ(clippedCommands(rec, outerId).size(), 1u);
    EXPECT_EQ(clippedCommands(rec, outerId)[0]->node, r.coverSprite);
    ASSERT_EQ(clippedCommands(rec, innerId).size(), 1u);

    // Holes poked on later frames join the stencil where they were put (in the row's space).
    std::vector<Vec2> points = {Vec2(20, 30), Vec2(60, 30), Vec2(100, 40)};
    for (size_t n = 0; n < points.size(); ++n) {
        addHole(r.holes, points[n]);
        h.step();
        auto holes = stencilCommands(h.record(), innerId);
        ASSERT_EQ(holes.size(), n + 1);
        Vec2 world = r.row->convertToWorldSpace(points[n]);
        EXPECT_NEAR(holes.back()->bounds.getMidX(), world.x, 1e-3);
        EXPECT_NEAR(holes.back()->bounds.getMidY(), world.y, 1e-3);
        EXPECT_EQ(holes.back()->textureName(), "scratch/hole_stencil.png");
        EXPECT_TRUE(holes.back()->stencil);
        EXPECT_EQ(holes.back()->clipDepth, 2);
        // The hole is not content of the outer clip.
        EXPECT_EQ(clippedCommands(h.record(), outerId).size(), 1u);
    }

    // Opening the whole row: a full cover image in the stencil; clearing it deals a fresh card.
    auto* full = Sprite::create("jackpot_scratch/panel_scratch.png");
    full->setAnchorPoint(Vec2::ZERO);
    r.holes->addChild(full);
    h.step();
    EXPECT_EQ(stencilCommands(h.record(), innerId).size(), 4u);
    r.holes->removeAllChildren();
    h.step();
    EXPECT_TRUE(stencilCommands(h.record(), innerId).empty());
}

TEST_F(ClippingNodeTest, TheStencilLivesWithTheNodeAndMayBeReplacedWhileShown) {
    auto* mask = Sprite::create("scratch/pad_mask.png");
    auto* clip = ClippingNode::create(mask);
    clip->setPosition(100, 100);
    auto* content = Sprite::create("scratch/card.png");
    clip->addChild(content);
    scene->addChild(clip);
    h.step();

    // The stencil enters with the clipping node: its actions run.
    EXPECT_TRUE(mask->isRunning());
    mask->runAction(MoveBy::create(0.5f, Vec2(40, 0)));
    h.stepSeconds(0.5);
    EXPECT_NEAR(mask->getPositionX(), 40, 1e-3);
    auto stencil = stencilCommands(h.record(), h.record().findNode(content)->clipId);
    ASSERT_EQ(stencil.size(), 1u);
    EXPECT_NEAR(stencil[0]->bounds.getMidX(), 140, 1e-3);  // in the clipping node's space

    // A new picture on the stencil sprite shows from the next frame.
    mask->setTexture("scratch/pad_mask1.png");
    h.step();
    EXPECT_EQ(stencilCommands(h.record(), h.record().findNode(content)->clipId)[0]->textureName(), "scratch/pad_mask1.png");

    // Replacing the stencil: the old one leaves, the new one enters and is drawn instead.
    auto* other = DrawNode::create();
    other->drawSolidRect(Vec2(0, 0), Vec2(10, 10), Color4F::WHITE);
    RefPtr<Sprite> oldMask(mask);  // the clipping node lets go of it
    clip->setStencil(other);
    EXPECT_FALSE(mask->isRunning());
    EXPECT_EQ(mask->getReferenceCount(), 1u);
    EXPECT_TRUE(other->isRunning());
    h.step();
    stencil = stencilCommands(h.record(), h.record().findNode(content)->clipId);
    ASSERT_EQ(stencil.size(), 1u);
    EXPECT_EQ(stencil[0]->node, other);
    EXPECT_FALSE(h.isDrawn(mask));

    // Leaving the scene takes the stencil out too.
    clip->retain();
    clip->removeFromParent();
    EXPECT_FALSE(other->isRunning());
    clip->release();
}

TEST_F(ClippingNodeTest, WithoutAStencilNothingIsClippedAndAHiddenStencilDrawsNothing) {
    auto* clip = ClippingNode::create();
    auto* content = Sprite::create("a.png");
    clip->addChild(content);
    scene->addChild(clip);
    h.step();
    EXPECT_EQ(commandOf(content).clipDepth, 0);
    for (const auto& c : h.record()) EXPECT_NE(c.type, DrawCommand::Type::ClipBegin);

    auto* stencil = Sprite::create("mask.png");
    stencil->setVisible(false);
    clip->setStencil(stencil);
    h.step();
    const DrawCommand& c = commandOf(content);
    EXPECT_EQ(c.clipDepth, 1);
    EXPECT_TRUE(stencilCommands(h.record(), c.clipId).empty());

    // A hidden clipping node draws neither stencil nor content.
    clip->setVisible(false);
    h.step();
    EXPECT_FALSE(h.isDrawn(content));
    EXPECT_EQ(h.record().size(), 0u);
}

}  // namespace

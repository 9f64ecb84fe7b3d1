// Draw nodes: segments with radius and colour, dots, polygons and rectangles in the draw record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"

using namespace engine;

namespace {

class DrawNodeTest : public ::testing::Test {
protected:
    void SetUp() override { h.runScene(scene); }

    std::vector<const DrawCommand*> shapes() { return h.record().ofKind("DrawNode"); }

    TestHarness h;
    Scene* scene = Scene::create();
};

TEST_F(DrawNodeTest, AWinLineIsFourSegmentsThatStayUntilCleared) {
    auto* line = DrawNode::create();
    line->setPosition(10, 20);
    line->setScale(2);
    scene->addChild(line);
    const std::vector<Vec2> cells = {Vec2(100, 100), Vec2(200, 150), Vec2(300, 100), Vec2(400, 50), Vec2(500, 100)};
    auto drawLine = [&](const Color4F& colour) {
        for (size_t i = 1; i < cells.size(); ++i) line->drawSegment(cells[i - 1], cells[i], 3, colour);
    };
    drawLine(Color4F(0.2f, 0.4f, 0.6f, 1));
    h.step();
    auto drawn = shapes();
    ASSERT_EQ(drawn.size(), 4u);
    for (size_t i = 0; i < drawn.size(); ++i) {
        const DrawCommand& c = *drawn[i];
        EXPECT_EQ(c.type, DrawCommand::Type::Custom);
        EXPECT_STREQ(c.shape, "segment");
        ASSERT_EQ(c.vertices.size(), 2u);
        // World points: position + 2 x the node point; the radius scales with the node.
        EXPECT_TRUE(c.vertices[0].fuzzyEquals(Vec2(10, 20) + cells[i] * 2, 1e-3));
        EXPECT_TRUE(c.vertices[1].fuzzyEquals(Vec2(10, 20) + cells[i + 1] * 2, 1e-3));
        EXPECT_FLOAT_EQ(c.lineWidth, 6);
        EXPECT_EQ(c.color, Color3B(51, 102, 153));
        EXPECT_EQ(c.opacity, 255);
    }
    // The box of a segment reaches its radius beyond the ends.
    EXPECT_NEAR(drawn[0]->bounds.getMinX(), 10 + 200 - 6, 1e-3);

    // A second line in its own colour joins the first; fading the node fades both.
    drawLine(Color4F(1, 0, 0, 1));
    line->setOpacity(128);
    h.step();
    drawn = shapes();
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_EQ(drawn[0]->color, Color3B(51, 102, 153));
    EXPECT_EQ(drawn[7]->color, Color3B(255, 0, 0));
    for (const DrawCommand* c : drawn) EXPECT_EQ(c->opacity, 128);

    line->clear();
    h.step();
    EXPECT_TRUE(shapes().empty());
    EXPECT_EQ(line->getShapeCount(), 0u);
}

TEST_F(DrawNodeTest, DotsPolygonsAndRectsKeepTheirColoursAndBorders) {
    auto* node = DrawNode::create();
    scene->addChild(node);
    node->drawDot(Vec2(50, 60), 4, Color4F(0, 1, 0, 0.5f));
    const Vec2 triangle[] = {Vec2(0, 0), Vec2(30, 0), Vec2(15, 20)};
    node->drawPolygon(triangle, 3, Color4F(1, 1, 1, 1), 2, Color4F(0, 0, 1, 1));
    node->drawRect(Vec2(100, 100), Vec2(140, 120), Color4F(1, 0, 0, 1));
    node->drawSolidRect(Vec2(200, 100), Vec2(240, 120), Color4F(0, 0, 0, 1));
    node->drawPolygon(triangle, 2, Color4F::WHITE, 0, Color4F::WHITE);  // too few points: ignored
    node->setBlendFunc(BlendFunc::ADDITIVE);
    h.step();
    auto drawn = shapes();
    ASSERT_EQ(drawn.size(), 4u);

    EXPECT_STREQ(drawn[0]->shape, "dot");
    EXPECT_EQ(drawn[0]->vertices, std::vector<Vec2>{Vec2(50, 60)});
    EXPECT_FLOAT_EQ(drawn[0]->lineWidth, 4);
    EXPECT_EQ(drawn[0]->color, Color3B(0, 255, 0));
    EXPECT_EQ(drawn[0]->opacity, 128);
    EXPECT_TRUE(drawn[0]->bounds.equals(Rect(46, 56, 8, 8)));

    EXPECT_STREQ(drawn[1]->shape, "polygon");
    EXPECT_EQ(drawn[1]->vertices.size(), 3u);
    EXPECT_FLOAT_EQ(drawn[1]->lineWidth, 2);
    EXPECT_EQ(drawn[1]->borderColor, Color4B(0, 0, 255, 255));

    // An outline rectangle: no fill, a 1-point border in the colour.
    EXPECT_STREQ(drawn[2]->shape, "polygon");
    EXPECT_EQ(drawn[2]->vertices,
              (std::vector<Vec2>{Vec2(100, 100), Vec2(140, 100), Vec2(140, 120), Vec2(100, 120)}));
    EXPECT_EQ(drawn[2]->opacity, 0);
    EXPECT_EQ(drawn[2]->borderColor, Color4B(255, 0, 0, 255));
    EXPECT_FLOAT_EQ(drawn[2]->lineWidth, 1);

    // A solid rectangle: filled, no border.
    EXPECT_EQ(drawn[3]->color, Color3B(0, 0, 0));
    EXPECT_EQ(drawn[3]->opacity, 255);
    EXPECT_EQ(drawn[3]->borderColor.a, 0);
    for (const DrawCommand* c : drawn) EXPECT_EQ(c->blend, BlendFunc::ADDITIVE);
}

}  // namespace

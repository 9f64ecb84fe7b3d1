// The picture of the slot screen that `make run --screenshots` writes after the first spin: the
// symbol cells and the spin button stand where the placeholder manifest's sizes put them, each in
// its own colour; and a won line is drawn over the symbols.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "LocalSessionOptions.h"
#include "app/player/SlotSession.h"
#include "engine/DrawNode.h"
#include "engine/PlaceholderManifest.h"
#include "engine/SoftwareRenderer.h"
#include "engine/Sprite.h"
#include "slot/reels/SymbolFrames.h"
#include "tests/slot/SlotScreenFixture.h"
#include "support/DevServerFixture.h"

using engine::Canvas;
using engine::Color4B;
using engine::Rect;
using engine::Vec2;

namespace {

::testing::AssertionResult near(const Color4B& actual, const Color4B& expected, int tolerance = 3) {
    if (std::abs(actual.r - expected.r) > tolerance || std::abs(actual.g - expected.g) > tolerance ||
        std::abs(actual.b - expected.b) > tolerance)
        return ::testing::AssertionFailure() << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                                             << "), expected (" << int(expected.r) << "," << int(expected.g) << ","
                                             << int(expected.b) << ")";
    return ::testing::AssertionSuccess();
}

// The world rectangle a node's content covers.
Rect worldRect(const engine::Node* node) {
    const engine::Size s = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace(Vec2::ZERO);
    const Vec2 b = node->convertToWorldSpace(Vec2(s.width, s.height));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// Pixels of a placeholder's rectangle: just inside its top and bottom edges the fill, its top edge
// the outline, and just outside something else.
void expectPlaceholderAt(const Canvas& c, const Rect& r, const Color4B& fill, const Color4B& edge, const std::string& what) {
    SCOPED_TRACE(what);
    const float x = r.getMidX();
    EXPECT_TRUE(near(c.colorAt(Vec2(x, r.getMaxY() - 4.5f)), fill));
    EXPECT_TRUE(near(c.colorAt(Vec2(x, r.getMinY() + 4.5f)), fill));
    EXPECT_TRUE(near(c.colorAt(Vec2(r.getMinX() + 4.5f, r.getMidY())), fill));
    EXPECT_TRUE(near(c.colorAt(Vec2(x, r.getMaxY() - 0.5f)), edge));
    EXPECT_FALSE(near(c.colorAt(Vec2(x, r.getMaxY() + 3.5f)), fill, 12));
    EXPECT_FALSE(near(c.colorAt(Vec2(r.getMinX() - 3.5f, r.getMidY())), fill, 12));
}

class SlotScreenPictureTest : public testsupport::DevServerSuite {};

TEST_F(SlotScreenPictureTest, AfterTheFirstSpinTheSymbolsAndTheSpinButtonStandInTheManifestsRectangles) {
    slottest::LocalSessionOptions o(server().baseUrl(), 0, 1, 7);
    SlotSession session(o.options);
    bool checked = false;
    session.onSpin = [&](const SlotSpinReport& r) {
        // The screen at rest a second after the run.
        session.harness().stepSeconds(1);
        Canvas c;
        engine::SoftwareRenderer::getInstance()->render(session.harness().record(), c);
        const engine::PlaceholderManifest* manifest = engine::PlaceholderManifest::getInstance();
        GameControllerView* s = session.screen();
        ASSERT_NE(s, nullptr);

        // Every cell shows the symbol of the run's field: a dark cell of the symbol's own colour,
        // of the manifest's size at the reels' scale.
        engine::Layer* field = s->gameFieldView->getAnimationField();
        for (int row = 0; row < r.rows; ++row)
            for (int reel = 0; reel < kReelCount; ++reel) {
                const std::string cell = SlotSession::symbolName(r.field[row][reel]) + std::string(" at reel ") +
                                         std::to_string(reel) + ", row " + std::to_string(row);
                auto* sprite = dynamic_cast<engine::Sprite*>(field->getChildByTag(2000 + reel + 10 * row));
                ASSERT_NE(sprite, nullptr) << cell;
                const auto* frame = manifest->findFrame(symbolFrameName(r.field[row][reel]));
                ASSERT_NE(frame, nullptr) << cell;
                const Rect at = worldRect(sprite);
                EXPECT_NEAR(at.size.width, frame->size.width * realN, 0.5) << cell;
                EXPECT_NEAR(at.size.height, frame->size.height * realN, 0.5) << cell;
                const engine::Color3B own = frame->color;
                const Color4B dark(own.r / 4, own.g / 4, own.b / 4, 255);
                expectPlaceholderAt(c, at, dark, Color4B(own, 255), cell);
            }

        // The spin button: its frame's size on the bottom panel, scaled to the window's width.
        const auto* spin = manifest->findFrame("spin_normal.png");
        ASSERT_NE(spin, nullptr);
        const Rect button = worldRect(s->spinButton);
        const float panelScale = winSize.width / manifest->findFrame("panel_board.png")->size.width;
        EXPECT_NEAR(button.size.width, spin->size.width * panelScale, 0.5);
        EXPECT_NEAR(button.size.height, spin->size.height * panelScale, 0.5);
        EXPECT_NEAR(button.getMidX(), 1057 * panelScale, 0.5);
        const Color4B fill(engine::SoftwareRenderer::placeholderColor("spin_normal.png"), 255);
        const Color4B edge(static_cast<uint8_t>(fill.r * 0.55f), static_cast<uint8_t>(fill.g * 0.55f),
                           static_cast<uint8_t>(fill.b * 0.55f), 255);
        expectPlaceholderAt(c, button, fill, edge, "the spin button");
        checked = true;
    };
    ASSERT_TRUE(session.run()) << session.error();
    EXPECT_TRUE(checked);
}

class WonLineTest : public slottest::SlotScreenTest {};

// While a won line is shown it is drawn over the symbols, in its colour, across the cells it joins.
TEST_F(WonLineTest, AWonLineIsDrawnOverTheSymbols) {
    writeRules(slottest::screenRules("L1-L1-L1-L2-L3"));
    ASSERT_NE(open(), nullptr);
    ASSERT_TRUE(stepUntilIdle());
    ASSERT_TRUE(tapMenuItem(screen()->spinButton));
    engine::DrawNode* line = screen()->winLineDrawNode;
    ASSERT_NE(line, nullptr);
    const engine::DrawCommand* drawn = nullptr;
    for (int frame = 0; frame < 60 * 60 && !drawn; ++frame) {
        harness.step();
        for (const engine::DrawCommand* c : harness.record().ofKind("DrawNode"))
            if (c->node == line && std::strcmp(c->shape, "segment") == 0 && c->opacity == 255) drawn = c;
    }
    ASSERT_NE(drawn, nullptr) << "no won line was drawn";
    Canvas c;
    engine::SoftwareRenderer::getInstance()->render(harness.record(), c);
    // A quarter of the way from the first cell's centre to the next: over the first symbol.
    const Vec2 from = drawn->vertices[0], to = drawn->vertices[1];
    const Vec2 over = from + (to - from) * 0.25f;
    EXPECT_TRUE(near(c.colorAt(over), Color4B(drawn->color, 255), 4));
}

}  // namespace

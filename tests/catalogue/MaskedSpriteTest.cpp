// The masked sprite: its render-texture pass (children in the order they were added, then the mask
// with its erase blend), what the scene's draw record shows in its place, and when it redraws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetFixtures.h"
#include "catalogue/ZVMaskedSprite.h"
#include "engine/RenderTexture.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"

namespace {

// Checks a masked sprite through two records: the draw commands of its own render texture, read by
// pass and passCommand, and the frame's record, where shown finds the quad of that texture. SetUp
// places a sprite with a 200x100 mask in a running scene; the tests then add, move or remove nodes
// and compare the rectangles drawn. kErase takes nothing from the mask's colour and multiplies
// what is already there by one minus the mask's alpha, so alpha 1 clears a pixel and alpha 0
// leaves it as it was.
const engine::BlendFunc kErase{engine::GL_ZERO, engine::GL_ONE_MINUS_SRC_ALPHA};

// The node pointers are plain ones: the scene keeps the masked sprite alive and the masked sprite
// keeps the mask, so a test that detaches either and goes on using it must hold its own reference.
class MaskedSpriteTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = engine::Scene::create();
        harness.runScene(scene);
        mask = engine::Sprite::create("mask.png", engine::Rect(0, 0, 200, 100));
        masked = ZVMaskedSprite::initWithMaskSprite(mask);
        ASSERT_NE(masked, nullptr);
        scene->addChild(masked);
    }
    // The picture is 20x20 and drawn centred on its position, so its bounds start 10 to the left
    // and 10 below: (30, 40) gives an origin of (20, 30).
    static engine::Sprite* picture(const std::string& file, float x, float y) {
        engine::Sprite* s = engine::Sprite::create(file, engine::Rect(0, 0, 20, 20));
        s->setPosition(engine::Vec2(x, y));
        return s;
    }
    // What the last pass drew into the texture, by texture key.
    std::vector<std::string> pass() const {
        std::vector<std::string> drawn;
        // The commands are taken in drawing order, so comparing the whole list checks the order
        // and also that nothing else was drawn.
        for (const engine::DrawCommand& c : masked->getRenderTexture()->getCommands()) drawn.push_back(c.textureName());
        return drawn;
    }
    // Gives the first command with that texture, or null. The pointer leads into the texture's own
    // command list, so read it before the next redraw.
    const engine::DrawCommand* passCommand(const std::string& texture) const {
        for (const engine::DrawCommand& c : masked->getRenderTexture()->getCommands())
            if (c.textureName() == texture) return &c;
        return nullptr;
    }
    // The frame record's quad of the shown texture.
    const engine::DrawCommand* shown() const {
        auto quads = harness.record().withTexture(masked->getRenderTexture()->getTextureKey());
        // Null stands for no quad and also for more than one, so a non-null result means the
        // texture was drawn exactly once.
        return quads.size() == 1 ? quads.front() : nullptr;
    }

    widgettest::ScopedWidgetGlobals globals;
    engine::TestHarness harness;
    engine::Scene* scene = nullptr;
    engine::Sprite* mask = nullptr;
    ZVMaskedSprite* masked = nullptr;
};

TEST_F(MaskedSpriteTest, ChildrenInTheOrderAddedThenTheMaskThatErases) {
    // Sorted by z-order the three would come out as b, c, a, so the expected a, b, c can only come
    // from the order of adding.
    masked->addChild(picture("a.png", 30, 40), 5);
    masked->addChild(picture("b.png", 35, 45), -3);
    masked->addChild(picture("c.png", 170, 60), 0, 12);
    harness.step();

    EXPECT_EQ(pass(), (std::vector<std::string>{"a.png", "b.png", "c.png", "mask.png"}))
        << "z-orders are not applied inside the texture";
    const engine::DrawCommand* maskCmd = passCommand("mask.png");
    ASSERT_NE(maskCmd, nullptr);
    EXPECT_EQ(maskCmd->blend, kErase);
    EXPECT_EQ(maskCmd->bounds, engine::Rect(0, 0, 200, 100)) << "the mask covers the texture exactly";
    EXPECT_EQ(maskCmd->target, masked->getRenderTexture()->getTargetId());
    const engine::DrawCommand* a = passCommand("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->bounds, engine::Rect(20, 30, 20, 20)) << "a child lands at its own position in the texture";
    EXPECT_EQ(masked->getRenderTexture()->getClearColor(), engine::Color4F(0, 0, 0, 0));

    // The scene shows the texture alone, never the children or the mask.
    const engine::DrawRecord& r = harness.record();
    EXPECT_NE(shown(), nullptr);
    EXPECT_FALSE(r.hasTexture("a.png"));
    EXPECT_FALSE(r.hasTexture("b.png"));
    EXPECT_FALSE(r.hasTexture("mask.png"));
}

TEST_F(MaskedSpriteTest, WithoutChildrenOnlyTheMaskIsDrawnIntoAClearTexture) {
    harness.step();
    EXPECT_EQ(pass(), (std::vector<std::string>{"mask.png"}));
    EXPECT_EQ(masked->getRenderTexture()->getClearColor(), engine::Color4F(0, 0, 0, 0));
    EXPECT_NE(shown(), nullptr);
}

TEST_F(MaskedSpriteTest, TextureSizeIsTheMasksScaledBoxTruncated) {
    // The pixel size is cut down to 100 x 50, while the mask is centred by its uncut size: 100.7 /
    // 2 = 50.35 and 50.2 / 2 = 25.1.
    engine::Sprite* odd = engine::Sprite::create("mask.png", engine::Rect(0, 0, 100.7f, 50.2f));
    ZVMaskedSprite* m = ZVMaskedSprite::initWithMaskSprite(odd);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->getRenderTexture()->getPixelsWide(), 100);
    EXPECT_EQ(m->getRenderTexture()->getPixelsHigh(), 50);
    EXPECT_FLOAT_EQ(odd->getPosition().x, 50.35f);
    EXPECT_FLOAT_EQ(odd->getPosition().y, 25.1f);

    engine::Sprite* scaled = engine::Sprite::create("mask.png", engine::Rect(0, 0, 100, 50));
    // The scale is set before the masked sprite is made, because the texture gets its size at that
    // moment: 100 * 1.5 = 150 and 50 * 2 = 100.
    scaled->setScale(1.5f, 2.0f);
    ZVMaskedSprite* big = ZVMaskedSprite::initWithMaskSprite(scaled);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getRenderTexture()->getPixelsWide(), 150);
    EXPECT_EQ(big->getRenderTexture()->getPixelsHigh(), 100);

    EXPECT_EQ(ZVMaskedSprite::initWithMaskSprite(nullptr), nullptr);
    // A width of 0.5 is cut to 0 pixels, and one empty side is enough to get null, whatever the
    // height.
    EXPECT_EQ(ZVMaskedSprite::initWithMaskSprite(engine::Sprite::create("mask.png", engine::Rect(0, 0, 0.5f, 40))),
              nullptr);
}

TEST_F(MaskedSpriteTest, SetPositionMovesWhatIsShownWhateverThePointerType) {
    masked->setPosition(engine::Vec2(480, 320));
    harness.step();
    ASSERT_NE(shown(), nullptr);
    const engine::Rect before = shown()->bounds;
    // Half the texture's size is taken off the position: 480 - 100 = 380 and 320 - 50 = 270.
    EXPECT_EQ(before, engine::Rect(380, 270, 200, 100)) << "centred on the texture's position";

    masked->setScale(3.0f);
    masked->setRotation(45);
    masked->setVisible(false);
    harness.step();
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->bounds, before) << "the node's own scale, rotation and visibility are not applied";

    // Through a plain node (as an action or a layout moves it) and by its two coordinates alike.
    engine::Node* asNode = masked;
    // The call through the base type has to reach the masked sprite's own version; if it moved
    // only the node, the shown quad would stay at (380, 270) instead of going to (10, 10).
    asNode->setPosition(engine::Vec2(110, 60));
    harness.step();
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->bounds, engine::Rect(10, 10, 200, 100));
    // The position goes to the texture alone, so getPosition cannot be used to read back where the
    // sprite was put.
    EXPECT_EQ(asNode->getPosition(), engine::Vec2::ZERO) << "the node itself stays where it is";
    masked->setPosition(480, 320);
    harness.step();
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->bounds, before);

    // Inside a moved parent the texture follows the parent.
    engine::RefPtr<ZVMaskedSprite> keep(masked);
    // The scene's reference goes away here; the one in keep carries the sprite over until the
    // holder takes it.
    masked->removeFromParent();
    engine::Node* holder = engine::Node::create();
    holder->setPosition(engine::Vec2(100, 50));
    scene->addChild(holder);
    holder->addChild(masked);
    harness.step();
    ASSERT_NE(shown(), nullptr);
    // The holder's offset is added to the earlier origin: 380 + 100 = 480 and 270 + 50 = 320.
    EXPECT_EQ(shown()->bounds, engine::Rect(480, 320, 200, 100));
}

TEST_F(MaskedSpriteTest, RedrawsAtOnceOnAddAndPlaceAndEveryFrame) {
    engine::Sprite* a = picture("a.png", 30, 40);
    masked->addChild(a);
    // No frame has been stepped yet, so this pass can only come from addChild itself.
    EXPECT_EQ(pass(), (std::vector<std::string>{"a.png", "mask.png"})) << "addChild redraws at once";

    // Every frame: a moving child is drawn where it is now.
    a->setPosition(engine::Vec2(60, 40));
    harness.step();
    ASSERT_NE(passCommand("a.png"), nullptr);
    EXPECT_EQ(passCommand("a.png")->bounds.origin, engine::Vec2(50, 30));

    // A removed child is gone from the next redraw on.
    masked->removeChild(a, true);
    // Used here as a trigger for a redraw without stepping a frame.
    masked->setPosition(engine::Vec2(200, 200));
    EXPECT_EQ(pass(), (std::vector<std::string>{"mask.png"})) << "setPosition redraws at once";
}

TEST_F(MaskedSpriteTest, MaskAndTextureAreNotPartOfTheTree) {
    // Having no parent, the mask and the texture are not reached by walking the scene's children;
    // the masked sprite has to draw them and hold them itself.
    EXPECT_EQ(mask->getParent(), nullptr);
    EXPECT_EQ(masked->getRenderTexture()->getParent(), nullptr);
    EXPECT_TRUE(masked->getChildren().empty());
    // Both live as long as the masked sprite.
    engine::RefPtr<engine::Sprite> keptMask(mask);
    masked->removeFromParent();
    harness.step();
    // The one reference left is keptMask's, so the masked sprite gave up its own when it was
    // destroyed.
    EXPECT_EQ(keptMask->getReferenceCount(), 1u);
}

}  // namespace

// Render textures: what is drawn into them is kept as draw commands, their sprite is drawn in
// their place, and saveToFile writes their pixels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "engine/Engine.h"
#include "engine/Image.h"

using namespace engine;

namespace {

class RenderTextureTest : public ::testing::Test {
protected:
    void SetUp() override { h.runScene(scene); }
    void TearDown() override { RenderTexture::setRasterizer(nullptr); }

    TestHarness h;
    Scene* scene = Scene::create();
};

// Redraws its texture from its children every frame and shows the texture instead of them, as a
// masked sprite does.
class Masked : public Node {
public:
    static Masked* create(RenderTexture* rt, Sprite* mask) {
        auto* m = createObject<Masked>();
        m->_rt = rt;
        m->_mask = mask;
        m->scheduleUpdate();
        return m;
    }
    void update(float) override {
        _rt->clear(0, 0, 0, 0);
        _rt->begin();
        for (Node* child : getChildren()) child->visit();
        _mask->visit();
        _rt->end();
    }
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t flags) override {
        _rt->visit(renderer, parentTransform, flags);
    }

private:
    RefPtr<RenderTexture> _rt;
    RefPtr<Sprite> _mask;
};

TEST_F(RenderTextureTest, NodesDrawnIntoItAreKeptAsCommandsAndItsSpriteIsDrawnInTheirPlace) {
    auto* rt = RenderTexture::create(100, 50, PixelFormat::RGBA8888, 0);
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->getPixelsWide(), 100);
    EXPECT_EQ(rt->getPixelsHigh(), 50);
    EXPECT_EQ(rt->getPixelFormat(), PixelFormat::RGBA8888);
    EXPECT_EQ(rt->getDepthStencilFormat(), 0u);
    rt->setPosition(480, 320);

    auto* mask = Sprite::create("mask.png");
    mask->setBlendFunc(BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA});
    mask->setPosition(50, 25);
    auto* masked = Masked::create(rt, mask);
    masked->setPosition(300, 300);  // the masked node's own place does not count
    auto* reel = Sprite::create("reel.png");
    reel->setAnchorPoint(Vec2::ZERO);
    reel->setPosition(10, 5);
    masked->addChild(reel);
    scene->addChild(masked);
    h.step();

    // The texture holds the child at its own place in the texture, then the mask with its blend.
    const auto& cmds = rt->getCommands();
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].node, reel);
    EXPECT_TRUE(cmds[0].bounds.equals(Rect(10, 5, 64, 64)));
    EXPECT_EQ(cmds[0].target, rt->getTargetId());
    EXPECT_EQ(cmds[0].index, 0);
    EXPECT_EQ(cmds[1].node, mask);
    EXPECT_EQ(cmds[1].blend, (BlendFunc{GL_ZERO, GL_ONE_MINUS_SRC_ALPHA}));
    EXPECT_EQ(rt->getClearColor(), Color4F(0, 0, 0, 0));

    // The frame shows the texture's sprite, centred on the texture's position, and neither child.
    const DrawRecord& rec = h.record();
    EXPECT_FALSE(h.isDrawn(reel));
    EXPECT_FALSE(h.isDrawn(mask));
    ASSERT_EQ(rec.drawCount(), 1u);
    const DrawCommand& shown = rec[0];
    EXPECT_EQ(shown.textureName(), rt->getTextureKey());
    EXPECT_TRUE(shown.bounds.equals(Rect(430, 295, 100, 50)));
    EXPECT_EQ(RenderTexture::findByTextureKey(shown.textureName()), rt);
    EXPECT_EQ(RenderTexture::findByTextureKey("RenderTexture#none"), nullptr);

    // Every frame redraws from scratch: still two commands, following the child.
    reel->setPosition(20, 5);
    h.step();
    ASSERT_EQ(rt->getCommands().size(), 2u);
    EXPECT_TRUE(rt->getCommands()[0].bounds.equals(Rect(20, 5, 64, 64)));
}

TEST_F(RenderTextureTest, ClearDropsWhatWasDrawnAndBeginDrawsOverIt) {
    // Kept across frames by the test (nothing else holds them).
    RefPtr<RenderTexture> rt(RenderTexture::create(64, 64));
    RefPtr<Sprite> a(Sprite::create("a.png"));
    RefPtr<Sprite> b(Sprite::create("b.png"));
    rt->beginWithClear(1, 0, 0, 1);
    a->visit();
    rt->end();
    rt->begin();
    b->visit();
    rt->end();
    ASSERT_EQ(rt->getCommands().size(), 2u);
    EXPECT_EQ(rt->getCommands()[1].node, b.get());
    EXPECT_EQ(rt->getCommands()[1].index, 1);
    EXPECT_EQ(rt->getPassCount(), 2);
    EXPECT_EQ(rt->getClearColor(), Color4F(1, 0, 0, 1));
    rt->clear(0, 0, 1, 0.5f);
    EXPECT_TRUE(rt->getCommands().empty());
    EXPECT_EQ(rt->getClearColor(), Color4F(0, 0, 1, 0.5f));

    // Drawn inside a frame's clip: the texture's commands are not clipped by it and are taken out
    // of the frame's record.
    struct Redraw : Node {
        RenderTexture* rt = nullptr;
        Sprite* s = nullptr;
        void draw(Renderer* renderer, const AffineTransform&, uint32_t) override {
            rt->begin();
            s->visit();
            rt->end();
        }
    };
    auto* redraw = new Redraw();
    redraw->init();
    redraw->autorelease();
    redraw->rt = rt.get();
    redraw->s = a.get();
    auto* clip = ClippingNode::create(Sprite::create("mask.png"));
    clip->addChild(redraw);
    auto* after = Sprite::create("after.png");
    clip->addChild(after);
    scene->addChild(clip);
    h.step();
    ASSERT_EQ(rt->getCommands().size(), 1u);
    EXPECT_EQ(rt->getCommands()[0].clipDepth, 0);
    EXPECT_FALSE(h.isDrawn(a.get()));
    EXPECT_EQ(h.record().findNode(after)->clipDepth, 1);

    // Unbalanced calls are refused with a log line.
    LogCapture log;
    rt->end();
    EXPECT_FALSE(log.lines().empty());
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}

TEST_F(RenderTextureTest, SaveToFileWritesTheTexturePixels) {
    services_test::ScratchDir dir;
    auto* rt = RenderTexture::create(8, 4);
    rt->clear(0, 1, 0, 1);
    ASSERT_TRUE(rt->saveToFile("shot.png"));
    Image img;
    ASSERT_TRUE(img.initWithImageFile(dir.file("shot.png")));
    EXPECT_EQ(img.getWidth(), 8);
    EXPECT_EQ(img.getHeight(), 4);
    EXPECT_EQ(img.getPixel(3, 2), 0x00FF00FFu);

    // A rasteriser (the software renderer) supplies the pixels from the commands.
    size_t seen = 99;
    RenderTexture::setRasterizer([&](const RenderTexture& t, std::vector<uint8_t>& rgba) {
        seen = t.getCommands().size();
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = 255;
            rgba[i + 1] = rgba[i + 2] = 0;
            rgba[i + 3] = 255;
        }
        return true;
    });
    ASSERT_TRUE(rt->saveToFile("shot.jpg", RenderTexture::Format::JPEG));
    EXPECT_EQ(seen, 0u);
    Image jpg;
    ASSERT_TRUE(jpg.initWithImageFile(dir.file("shot.jpg")));
    EXPECT_GT(jpg.getPixel(1, 1) >> 24, 200u);  // red

    RenderTexture::setRasterizer([](const RenderTexture&, std::vector<uint8_t>&) { return false; });
    LogCapture log;
    EXPECT_FALSE(rt->saveToFile("failed.png"));
    EXPECT_FALSE(log.lines().empty());
}

}  // namespace

/*
 * Checks what the renderer records for a frame instead of comparing pixels. A test builds nodes,
 * adds them to the running scene, steps the harness and then reads the DrawRecord, whose commands
 * carry the geometry, colours, names, clip state and target of what was drawn. The record
 * describes the last step, so a change to a node shows only after another one. The images named
 * here are mostly missing on purpose, and placeholder textures stand in for them. Label measuring
 * is tested here too, as sizes can be read without a step.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/Engine.h"

using namespace engine;

namespace {

// Gives a test a harness with an empty scene already running, so its own nodes are the only ones
// that add to the draw count.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override { h.runScene(scene); }
    // Members are built in the order they are declared, so the harness exists before Scene::create
    // runs. Keep it above the scene.
    TestHarness h;
    Scene* scene = Scene::create();
};

TEST_F(RenderTest, MissingImagesGivePlaceholdersOfTheDocumentedSizeAndALogLine) {
    LogCapture capture;
    auto* s = Sprite::create("art/missing.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(Texture2D::kPlaceholderWidth, Texture2D::kPlaceholderHeight));
    EXPECT_TRUE(s->isPlaceholder());
    EXPECT_TRUE(capture.contains("art/missing.png"));
    // The same path gives the same cached texture (one log line).
    capture.clear();
    // The second request must be served from the texture cache: the same pointer comes back, and
    // the missing file is not reported again.
    auto* again = Sprite::create("art/missing.png");
    EXPECT_EQ(again->getTexture(), s->getTexture());
    EXPECT_FALSE(capture.contains("art/missing.png"));

    s->setPosition(100, 200);
    scene->addChild(s);
    h.step(1);
    const DrawCommand* c = h.record().findNode(s);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->kind, "Sprite");
    EXPECT_EQ(c->textureName(), "art/missing.png");
    EXPECT_TRUE(c->placeholder);
    // A 64 x 64 placeholder centred on (100, 200) starts 32 points to the left and below, at (68,
    // 168).
    EXPECT_TRUE(c->bounds.equals(Rect(68, 168, 64, 64)));
    EXPECT_TRUE(c->isOnScreen(h.record().windowSize()));

    // A missing frame name: a placeholder that still names the frame.
    capture.clear();
    auto* f = Sprite::createWithSpriteFrameName("button_normal.png");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(capture.contains("button_normal.png"));
    scene->addChild(f);
    h.step(1);
    // The command keeps the frame name that was asked for even though no such frame exists, so a
    // test can still find the sprite by it.
    ASSERT_EQ(h.record().withFrame("button_normal.png").size(), 1u);
    EXPECT_TRUE(h.record().withFrame("button_normal.png")[0]->placeholder);
    // An empty file name does not crash either.
    EXPECT_NE(Sprite::create(""), nullptr);
}

TEST_F(RenderTest, TheRecordFollowsDrawOrderTransformsAndState) {
    Texture2D* sheet = TextureCache::getInstance()->addImage("sheet.png");
    // A frame whose transparent border was cut away: 20 x 10 points remain of an original 30 x 10,
    // shifted 2 points right of the original's centre.
    SpriteFrameCache::getInstance()->addSpriteFrame(
        SpriteFrame::createWithTexture(sheet, Rect(0, 0, 20, 10), false, Vec2(2, 0), Size(30, 10)), "trimmed.png");
    auto* parent = Sprite::createWithSpriteFrameName("trimmed.png");
    // Layout goes by the original size, not by the trimmed rectangle.
    EXPECT_EQ(parent->getContentSize(), Size(30, 10));
    // With the anchor at the lower left corner, the position (10, 10) is the corner of the content
    // box, which keeps the expected bounds simple.
    parent->setAnchorPoint(Vec2::ZERO);
    parent->setPosition(10, 10);
    parent->setTag(5);
    parent->setName("parent");
    parent->setGLProgramName("mblink");
    parent->setBlendFunc(BlendFunc::ADDITIVE);
    auto* under = Sprite::create("under.png");
    auto* over = Sprite::create("over.png");
    auto* hidden = Sprite::create("hidden.png");
    hidden->setVisible(false);
    // The children are added out of order so that only sorting by z can give the expected
    // sequence: below zero before the parent's own quad, above zero after it.
    parent->addChild(over, 1);
    parent->addChild(under, -1);
    parent->addChild(hidden);
    scene->addChild(parent);
    auto* layer = LayerColor::create(Color4B(10, 20, 30, 40), 50, 60);
    scene->addChild(layer, -1);
    h.step(1);
    const DrawRecord& r = h.record();
    // The layer, the two visible children and the parent make four; the hidden sprite leaves no
    // command at all.
    ASSERT_EQ(r.drawCount(), 4u);
    EXPECT_STREQ(r[0].kind, "LayerColor");
    // The layer's four-part colour is split in the record: the first three parts become the colour
    // and the fourth, 40, the opacity.
    EXPECT_EQ(r[0].color, Color3B(10, 20, 30));
    EXPECT_EQ(r[0].opacity, 40);
    EXPECT_TRUE(r[0].bounds.equals(Rect(0, 0, 50, 60)));
    EXPECT_EQ(r[1].textureName(), "under.png");
    EXPECT_EQ(r[2].frameName(), "trimmed.png");
    EXPECT_EQ(r[3].textureName(), "over.png");
    EXPECT_FALSE(r.hasTexture("hidden.png"));
    const DrawCommand& p = r[2];
    // The trimmed 20x10 rectangle sits 5 + 2 points into the 30x10 content box.
    EXPECT_TRUE(p.bounds.equals(Rect(17, 10, 20, 10)));
    EXPECT_EQ(p.tag, 5);
    EXPECT_EQ(p.nodeName(), "parent");
    EXPECT_EQ(p.programName(), "mblink");
    EXPECT_EQ(p.blend, BlendFunc::ADDITIVE);
    EXPECT_EQ(p.textureName(), "sheet.png");

    // Rotation, flips and negative scale change the quad.
    auto* r90 = Sprite::create("r.png");
    // A long, flat 40 x 10 shape makes a quarter turn visible, since width and height trade places
    // in the bounds.
    r90->setTextureRect(Rect(0, 0, 40, 10));
    r90->setPosition(500, 300);
    r90->setRotation(90);
    r90->setFlippedX(true);
    scene->addChild(r90);
    h.step(1);
    const DrawCommand* q = h.record().findNode(r90);
    ASSERT_NE(q, nullptr);
    EXPECT_NEAR(q->bounds.size.width, 10, 1e-3);
    EXPECT_NEAR(q->bounds.size.height, 40, 1e-3);
    // Flipping is recorded as a flag. The corners and the texture rectangle stay as they would be
    // unflipped, so whoever reads the record has to apply the flag.
    EXPECT_TRUE(q->flippedX);
    // Clockwise: the bottom-left corner of the quad ends up top-left.
    EXPECT_TRUE(q->corners[0].fuzzyEquals(Vec2(495, 320), 1e-3));
    EXPECT_EQ(q->textureRect, Rect(0, 0, 40, 10));
}

TEST_F(RenderTest, RecordedNamesStayReadableAfterWhatTheyNamedIsGone) {
    Texture2D* sheet = TextureCache::getInstance()->addImage("gone/sheet.png");
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(sheet, Rect(0, 0, 8, 8)),
                                                    "gone_frame.png");
    auto* s = Sprite::createWithSpriteFrameName("gone_frame.png");
    // Unlike a literal, this text does not last for the whole program, so the record cannot pass
    // by merely keeping a pointer to it.
    s->setName(std::string("gone") + "-node");  // a name built at run time
    s->setGLProgramName("gone-program");
    scene->addChild(s);
    scene->addChild(LayerColor::create(Color4B(1, 2, 3, 4), 10, 10));
    h.step(1);
    // The sprite, its frame and its texture are released; the record still names them.
    s->removeFromParent();
    SpriteFrameCache::getInstance()->removeSpriteFrameByName("gone_frame.png");
    TextureCache::getInstance()->removeTextureForKey("gone/sheet.png");
    // Objects created above may still be held by the pool; clearing it drops those references as
    // well. No step follows, so the record read next is from before the removal.
    AutoreleasePool::getInstance().clear();
    const DrawRecord& r = h.record();
    ASSERT_EQ(r.withFrame("gone_frame.png").size(), 1u);
    const DrawCommand& c = *r.withFrame("gone_frame.png")[0];
    EXPECT_EQ(c.textureName(), "gone/sheet.png");
    EXPECT_EQ(c.nodeName(), "gone-node");
    EXPECT_EQ(c.programName(), "gone-program");
    EXPECT_EQ(r.withTexture("gone/sheet.png").size(), 1u);
    // A name nothing ever drew finds nothing; "" finds the commands without one.
    EXPECT_TRUE(r.withTexture("never/drawn.png").empty());
    EXPECT_TRUE(r.withFrame("never_drawn.png").empty());
    ASSERT_EQ(r.withTexture("").size(), 1u);
    EXPECT_STREQ(r.withTexture("")[0]->kind, "LayerColor");
    // Looking up a text that was never recorded gives the empty name, and the search for it just
    // above must not have changed that.
    EXPECT_TRUE(Name::lookup("never/drawn.png").empty());
    // Equal texts are one handle.
    EXPECT_EQ(Name("gone-node"), c.name);
    EXPECT_NE(Name("gone-node"), Name("gone-node2"));
    EXPECT_TRUE(Name("").empty());
}

// Commands are reused from frame to frame, so a field that one kind of command sets and another
// ignores has to be reset, or it would show up in the wrong command.
TEST_F(RenderTest, ASlotTakenOverByAnotherKindOfCommandKeepsNothingOfTheLastOne) {
    // Frame 1: a label and a shape fill the record's first slots; frame 2: sprites take them
    // over; frame 3: the label and the shape come back where the sprites were.
    auto* label = Label::createWithTTF("Score", Label::kFallbackFont, 20);
    label->enableShadow(Color4B::BLACK, Size(2, -2));
    auto* shape = DrawNode::create();
    const Vec2 triangle[] = {Vec2(0, 0), Vec2(30, 0), Vec2(15, 20)};
    shape->drawPolygon(triangle, 3, Color4F(1, 1, 1, 1), 2, Color4F(0, 0, 1, 1));
    scene->addChild(label);
    scene->addChild(shape);
    h.step(1);
    ASSERT_EQ(h.record().drawCount(), 2u);
    // Confirms that the slots really hold label and polygon data; otherwise the checks for empty
    // fields in the next frame would prove nothing.
    ASSERT_FALSE(h.record()[0].textLines.empty());
    ASSERT_EQ(h.record()[1].vertices.size(), 3u);

    // Removing a node drops the scene's reference, so the test holds its own to keep both alive
    // through the frame without them.
    label->retain();
    shape->retain();
    label->removeFromParent();
    shape->removeFromParent();
    auto* a = Sprite::create("takeover_a.png");
    auto* b = Sprite::create("takeover_b.png");
    scene->addChild(a);
    scene->addChild(b);
    h.step(1);
    // Two sprites take the two slots, so between them they must show no trace of either the
    // label's text fields or the shape's outline fields.
    for (const DrawCommand* c : {h.record().findNode(a), h.record().findNode(b)}) {
        ASSERT_NE(c, nullptr);
        EXPECT_TRUE(c->text.empty());
        EXPECT_TRUE(c->textLines.empty());
        EXPECT_TRUE(c->font.empty());
        EXPECT_TRUE(c->fontPath.empty());
        EXPECT_EQ(c->fontSize, 0);
        EXPECT_EQ(c->lineHeight, 0);
        EXPECT_FALSE(c->shadow);
        EXPECT_TRUE(c->vertices.empty());
        EXPECT_STREQ(c->shape, "");
        EXPECT_EQ(c->lineWidth, 0);
        EXPECT_EQ(c->borderColor, Color4B(0, 0, 0, 0));
    }

    a->removeFromParent();
    b->removeFromParent();
    // The order is the reverse of frame 1, so the slot that began with the label now gets the
    // shape, and the other way round.
    scene->addChild(shape);
    scene->addChild(label);
    // The scene holds both nodes again by now, so the extra references can be given back without
    // destroying them.
    label->release();
    shape->release();
    h.step(1);
    const DrawCommand* l = h.record().findNode(label);
    const DrawCommand* d = h.record().findNode(shape);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(l->text, "Score");
    EXPECT_TRUE(l->shadow);
    // The sprite that had this slot in the frame before set a texture; the label must not inherit
    // it.
    EXPECT_TRUE(l->texture.empty());
    EXPECT_TRUE(l->frame.empty());
    EXPECT_EQ(d->vertices.size(), 3u);
    EXPECT_STREQ(d->shape, "polygon");
    EXPECT_TRUE(d->text.empty());
}

// A sprite class of the game's own, drawing a marker after its quad.
class MarkedSprite : public Sprite {
public:
    // Builds the object in the engine's usual manner: created, initialised from the file and
    // handed to the autorelease pool, so the caller owns nothing until a parent takes it.
    static MarkedSprite* create(const std::string& file) {
        auto* s = new MarkedSprite();
        s->initWithFile(file);
        s->autorelease();
        return s;
    }
    // The marker is recorded after the quad and for the same node. That order matters to the test
    // below, where findNode on this sprite must return the "Sprite" command and not the marker.
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override {
        Sprite::draw(renderer, transform, flags);
        renderer->addCommand(DrawCommand::Type::Custom, this, "Marker");
    }
};

// A derived class that draws as a sprite does.
class PlainDerivedSprite : public Sprite {};

// Guards against a quicker path for plain sprites giving other results than the virtual draw call:
// the same settings must give the same command for a plain, a derived and an overriding class.
TEST_F(RenderTest, SpritesDrawTheSameWhateverTheirClassParentOrChildren) {
    // A layer that cascades its opacity and colour, over sprites of three classes set up alike.
    auto* layer = LayerColor::create(Color4B(255, 128, 64, 100), 10, 10);
    layer->setCascadeOpacityEnabled(true);
    layer->setCascadeColorEnabled(true);
    scene->addChild(layer);
    auto* plain = Sprite::create("same.png");
    auto* derived = new PlainDerivedSprite();
    derived->initWithFile("same.png");
    derived->autorelease();
    auto* marked = MarkedSprite::create("same.png");
    // The casts give the braced list a single element type, which the loop needs.
    for (Sprite* s : {plain, static_cast<Sprite*>(derived), static_cast<Sprite*>(marked)}) {
        s->setPosition(40, 30);
        s->setRotation(30);
        s->setScale(1.5f, 0.5f);
        s->setOpacity(200);
        s->setColor(Color3B(100, 200, 255));
        s->setFlippedY(true);
        s->setTag(7);
        layer->addChild(s);
    }
    for (int frame = 0; frame < 2; ++frame) {  // the first visit and the ones after it
        h.step(1);
        const DrawRecord& r = h.record();
        // One layer, three sprites and the marker. The marked sprite was added last, so its marker
        // closes the frame.
        ASSERT_EQ(r.drawCount(), 5u) << r.describe();
        EXPECT_STREQ(r[4].kind, "Marker");
        const DrawCommand* p = r.findNode(plain);
        ASSERT_NE(p, nullptr);
        // Opacity cascades in whole numbers: 200 * 100 / 255 is 78, the fraction dropped.
        EXPECT_EQ(p->opacity, 200 * 100 / 255);
        // Each channel is scaled by the layer's: red stays 100, green is 200 * 128 / 255 = 100 and
        // blue 255 * 64 / 255 = 64.
        EXPECT_EQ(p->color, Color3B(100, 200 * 128 / 255, 255 * 64 / 255));
        EXPECT_EQ(p->tag, 7);
        for (const Sprite* other : {static_cast<Sprite*>(derived), static_cast<Sprite*>(marked)}) {
            const DrawCommand* o = r.findNode(other);
            ASSERT_NE(o, nullptr);
            EXPECT_STREQ(o->kind, "Sprite");
            EXPECT_EQ(o->opacity, p->opacity);
            EXPECT_EQ(o->color, p->color);
            EXPECT_EQ(o->texture, p->texture);
            EXPECT_EQ(o->textureRect, p->textureRect);
            EXPECT_EQ(o->localRect, p->localRect);
            EXPECT_EQ(o->flippedY, p->flippedY);
            // Compared exactly, without a tolerance, so the classes have to go through the same
            // arithmetic and not just come close.
            for (int k = 0; k < 4; ++k) EXPECT_EQ(o->corners[k], p->corners[k]);
            EXPECT_EQ(o->bounds, p->bounds);
        }
    }

    // The plain sprite gains children on both sides, hides, and loses them again.
    auto* under = Sprite::create("under_plain.png");
    auto* over = Sprite::create("over_plain.png");
    plain->addChild(under, -1);
    plain->addChild(over, 1);
    h.step(1);
    {
        const DrawRecord& r = h.record();
        ASSERT_EQ(r.drawCount(), 7u);
        // Slot 0 is the layer. The new children must surround the plain sprite, which shows that
        // having children switches it to sorted drawing.
        EXPECT_EQ(r[1].node, under);
        EXPECT_EQ(r[2].node, plain);
        EXPECT_EQ(r[3].node, over);
    }
    plain->setVisible(false);
    h.step(1);
    // Hiding the sprite takes its two children along: 7 commands less 3 leave the layer, the other
    // two sprites and the marker.
    EXPECT_EQ(h.record().drawCount(), 4u);
    EXPECT_EQ(h.record().findNode(under), nullptr);
    plain->setVisible(true);
    plain->removeAllChildren();
    h.step(1);
    // Back to the first count, with the sprite straight after the layer: nothing of the children
    // or the hiding may stick.
    ASSERT_EQ(h.record().drawCount(), 5u);
    EXPECT_EQ(h.record()[1].node, plain);
}

TEST(RendererAlpha, AnAlphaLevelDimsOnlyWhatIsRecordedUnderIt) {
    Renderer r;
    // The opacity is written after addQuad has returned, so the renderer has to apply the alpha
    // level later than that. The record is therefore read only after endFrame.
    auto quad = [&](uint8_t opacity) { r.addQuad(nullptr, "Quad").opacity = opacity; };
    r.beginFrame(1, Size(10, 10));
    quad(200);
    r.pushAlpha(0.5f);
    quad(200);
    r.pushAlpha(0.5f);
    quad(200);
    r.popAlpha();
    r.popAlpha();
    quad(200);
    r.endFrame();
    ASSERT_EQ(r.getRecord().size(), 4u);
    EXPECT_EQ(r.getRecord()[0].opacity, 200);
    // Levels multiply while nested: 200 at 0.5 gives 100, and at 0.5 * 0.5 gives 50. After both
    // pops the last quad is back at 200.
    EXPECT_EQ(r.getRecord()[1].opacity, 100);
    EXPECT_EQ(r.getRecord()[2].opacity, 50);
    EXPECT_EQ(r.getRecord()[3].opacity, 200);
    // The next frame, with no alpha level, draws at full opacity in the same slots.
    r.beginFrame(2, Size(10, 10));
    quad(200);
    quad(200);
    r.endFrame();
    // Slot 1 was dimmed in the frame before, so a leftover alpha of 0.5 would show here.
    EXPECT_EQ(r.getRecord()[1].opacity, 200);
    EXPECT_FLOAT_EQ(r.getRecord()[1].alpha, 1);
}

TEST_F(RenderTest, BatchNodesDrawTheirSpritesAndNameThemselves) {
    auto* batch = SpriteBatchNode::create("atlas.png");
    Texture2D* atlas = batch->getTexture();
    for (int i = 0; i < 3; ++i) {
        auto* s = Sprite::createWithTexture(atlas, Rect(10.0f * i, 0, 10, 10));
        s->setPosition(20.0f * i, 0);
        batch->addChild(s);
    }
    scene->addChild(batch);
    // The capture starts after the three matching sprites were added, so the message found below
    // comes from the stranger.
    LogCapture capture;
    batch->addChild(Sprite::create("stranger.png"));
    EXPECT_TRUE(capture.contains("differs"));
    h.step(1);
    auto atlasDraws = h.record().withTexture("atlas.png");
    ASSERT_EQ(atlasDraws.size(), 3u);
    for (auto* c : atlasDraws) EXPECT_EQ(c->batch, batch);
    // A sprite with another texture is reported but not refused; it is still drawn, and as part of
    // the batch.
    EXPECT_EQ(h.record().withTexture("stranger.png").at(0)->batch, batch);
    Node* first = batch->getChildren()[0];
    // The batch may hold the last reference, so the sprite is retained while it moves from one
    // parent to the other.
    first->retain();
    first->removeFromParent();
    scene->addChild(first);
    first->release();
    h.step(1);
    // Leaving the batch must clear the link to it, or the command would go on naming a batch the
    // sprite no longer belongs to.
    EXPECT_EQ(h.record().findNode(first)->batch, nullptr);
}

// A node that draws through the clip and target stack of the renderer.
class ClipProbe : public Node {
public:
    ENGINE_CREATE_FUNC(ClipProbe)
    void visit(Renderer* r, const AffineTransform& t, uint32_t flags) override {
        // Opens an inverted clip with an alpha threshold of 0.5. What is recorded from here until
        // beginClipContent is the stencil shape, not visible content.
        r->pushClip(this, true, 0.5f);
        auto& stencil = r->addCommand(DrawCommand::Type::Custom, this, "Stencil");
        // The points are put through the node's transform here, because the command stores the
        // vertices it is given.
        stencil.vertices = {t.apply(Vec2(0, 0)), t.apply(Vec2(10, 0)), t.apply(Vec2(0, 10))};
        r->beginClipContent();
        // A second clip inside the first, so the children are drawn at depth 2. Each push needs
        // its own pop below.
        r->pushClipRect(this, Rect(0, 0, 100, 100));
        Node::visit(r, t, flags);  // the children, inside both clips
        r->popClip();
        r->popClip();
        // Commands up to the matching pop go to target 7 instead of the screen; the pop lets the
        // nodes that follow draw to target 0 again.
        r->pushRenderTarget(7, this);
        r->addCommand(DrawCommand::Type::Quad, this, "OffScreen");
        r->popRenderTarget();
    }
};

TEST_F(RenderTest, ClipAndTargetStacksAreRecorded) {
    auto* probe = ClipProbe::create();
    auto* inside = Sprite::create("inside.png");
    probe->addChild(inside);
    scene->addChild(probe);
    auto* after = Sprite::create("after.png");
    scene->addChild(after);
    h.step(1);
    const DrawRecord& r = h.record();
    std::string types;
    // Writes each command's type as a digit, so the whole sequence is checked in one comparison.
    // It depends on the order of the enum's values: inserting a type in the middle changes the
    // expected string.
    for (const auto& c : r) types += std::to_string(static_cast<int>(c.type));
    // begin, stencil, content, begin(rect), inside, end, end, target, offscreen, target end, after
    EXPECT_EQ(types, "21320445060");
    EXPECT_EQ(r[0].clipId, 1);
    EXPECT_TRUE(r[0].clipInverted);
    EXPECT_FLOAT_EQ(r[0].alphaThreshold, 0.5f);
    EXPECT_TRUE(r[1].stencil);
    EXPECT_EQ(r[1].clipDepth, 1);
    EXPECT_EQ(r[1].vertices.size(), 3u);
    const DrawCommand* in = r.findNode(inside);
    // The sprite lies within both clips and carries the id of the inner one, 2, while the stencil
    // above has depth 1.
    EXPECT_EQ(in->clipDepth, 2);
    EXPECT_EQ(in->clipId, 2);
    EXPECT_FALSE(in->stencil);
    EXPECT_EQ(r.ofKind("OffScreen").at(0)->target, 7);
    // Drawing into another target does not count as being on screen.
    EXPECT_FALSE(r.ofKind("OffScreen").at(0)->isOnScreen(r.windowSize()));
    const DrawCommand* a = r.findNode(after);
    // Clip depth and target are both back to 0 for the next sibling, which shows that the probe's
    // pushes and pops balance.
    EXPECT_EQ(a->clipDepth, 0);
    EXPECT_EQ(a->target, 0);
}

TEST_F(RenderTest, TrueTypeLabelsAreMeasuredFromTheFontOrTheFallback) {
    auto* one = Label::createWithTTF("Hello", "fonts/missing.ttf", 20);
    auto* longer = Label::createWithTTF("Hello, world", "fonts/missing.ttf", 20);
    auto* big = Label::createWithTTF("Hello", "fonts/missing.ttf", 40);
    auto* real = Label::createWithTTF("Hello", Label::kFallbackFont, 20);
    EXPECT_GT(one->getContentSize().width, 20);
    EXPECT_GT(longer->getContentSize().width, one->getContentSize().width);
    // Doubling the font size should double the width; the tolerance of 2 leaves room for rounding
    // in the glyph advances.
    EXPECT_NEAR(big->getContentSize().width, 2 * one->getContentSize().width, 2);
    EXPECT_EQ(real->getContentSize(), one->getContentSize());  // the fallback font is the measure
    float line = one->getLineHeight();
    EXPECT_GT(line, 20);
    EXPECT_FLOAT_EQ(one->getContentSize().height, line);

    auto* two = Label::createWithTTF("Hello\nHello", "fonts/missing.ttf", 20);
    EXPECT_EQ(two->getStringNumLines(), 2);
    EXPECT_FLOAT_EQ(two->getContentSize().height, 2 * line);
    // The width is that of the widest line, so repeating the same word on a second line changes
    // only the height.
    EXPECT_EQ(two->getContentSize().width, one->getContentSize().width);

    // A width wraps at spaces; the content is as wide as asked.
    auto* wrapped = Label::createWithTTF("one two three four five six", "fonts/missing.ttf", 20, Size(80, 0));
    EXPECT_GT(wrapped->getStringNumLines(), 2);
    EXPECT_FLOAT_EQ(wrapped->getContentSize().width, 80);
    // The height asked for was 0, which leaves it to the text: number of lines times line height.
    EXPECT_FLOAT_EQ(wrapped->getContentSize().height, wrapped->getStringNumLines() * line);
    // Setting both dimensions to 0 turns wrapping off, and as the text has no line break of its
    // own it becomes one line.
    wrapped->setDimensions(0, 0);
    EXPECT_EQ(wrapped->getStringNumLines(), 1);

    // setString resizes; effects and colours reach the record.
    one->setString("Hi");
    EXPECT_LT(one->getContentSize().width, longer->getContentSize().width);
    one->setColor(Color3B(255, 228, 0));
    one->enableShadow(Color4B(78, 0, 0, 255), Size(1, -1));
    one->setPosition(480, 320);
    scene->addChild(one);
    h.step(1);
    const DrawCommand* c = h.record().withText("Hi").at(0);
    EXPECT_EQ(c->color, Color3B(255, 228, 0));
    EXPECT_TRUE(c->shadow);
    EXPECT_EQ(c->effectColor, Color4B(78, 0, 0, 255));
    // The record names the font that was asked for, although the fallback supplied the measures.
    EXPECT_EQ(c->fontName(), "fonts/missing.ttf");
    EXPECT_FLOAT_EQ(c->fontSize, 20);
    EXPECT_NEAR(c->bounds.getMidX(), 480, 0.5f);
    // Empty text has no size at all, not even the height of one line.
    EXPECT_EQ(Label::createWithTTF("", "x.ttf", 10)->getContentSize(), Size(0, 0));
}

TEST_F(RenderTest, BitmapFontLabelsReadTheirFntFileOrEstimate) {
    // The process id in the name keeps test runs going on at the same time out of each other's
    // directory.
    auto dir = std::filesystem::temp_directory_path() / ("engine_fnt_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string fnt = (dir / "gold.fnt").string();
    {
        // The stream lives in its own block so that it is closed, and the text is on disk, before
        // the label opens the file.
        std::ofstream out(fnt);
        out << "info face=\"Gold\" size=32\n"
               "common lineHeight=40 base=30 scaleW=256 scaleH=256 pages=1\n"
               "page id=0 file=\"gold.png\"\n"
               "chars count=3\n"
               "char id=49 x=0 y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=12 page=0\n"
               "char id=50 x=0 y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=14 page=0\n"
               "char id=107 x=0 y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=9 page=0\n"
               "kernings count=1\n"
               "kerning first=49 second=50 amount=-2\n";
    }
    auto* label = Label::createWithBMFont(fnt, "12k");
    // The advances of 1, 2 and k are 12, 14 and 9, and the pair 1, 2 is pulled together by 2,
    // which makes 33. The height is the file's lineHeight, 40.
    EXPECT_EQ(label->getContentSize(), Size(12 - 2 + 14 + 9, 40));
    label->setString("1\n22");
    // The lines are 12 and 14 + 14 = 28 wide; the wider one counts, and two lines of 40 make 80.
    EXPECT_EQ(label->getContentSize(), Size(28, 80));
    scene->addChild(label);
    h.step(1);
    const DrawCommand* c = h.record().withText("1\n22").at(0);
    // The font file gives only "gold.png", which is taken to lie in the directory of the font
    // file.
    EXPECT_EQ(c->textureName(), (dir / "gold.png").string());
    EXPECT_EQ(c->fontName(), fnt);

    LogCapture capture;
    auto* missing = Label::createWithBMFont("fonts/NoSuch.fnt", "abc");
    // Without a font file the size is an estimate: three characters at a fixed advance, and one
    // fixed line height.
    EXPECT_EQ(missing->getContentSize(), Size(3 * Label::kMissingBMFontAdvance, Label::kMissingBMFontLineHeight));
    EXPECT_TRUE(capture.contains("fonts/NoSuch.fnt"));
    std::filesystem::remove_all(dir);
}

}  // namespace

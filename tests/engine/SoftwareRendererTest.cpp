// The software renderer: frames drawn from the draw record into pixels, checked at chosen points;
// screen captures and scene pictures written as PNG files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ServicesTestSupport.h"
#include "engine/Engine.h"
#include "engine/Image.h"
#include "engine/ScreenCapture.h"
#include "engine/SoftwareRenderer.h"

using namespace engine;

namespace {

::testing::AssertionResult near(const Color4B& actual, const Color4B& expected, int tolerance = 3) {
    // The channels are compared as ints, so the difference cannot wrap round. A channel that is
    // off by exactly the tolerance still passes; the default of 3 leaves room for rounding in
    // blends.
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b) || off(actual.a, expected.a))
        return ::testing::AssertionFailure() << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                                             << "," << int(actual.a) << "), expected (" << int(expected.r) << ","
                                             << int(expected.g) << "," << int(expected.b) << "," << int(expected.a)
                                             << ")";
    return ::testing::AssertionSuccess();
}

// The integer mean of the three colour channels, with alpha left out. The background gives 64 / 3
// = 21 and pure yellow, cyan or magenta 170, so a limit of 100 separates ink from background.
int brightness(const Color4B& c) { return (c.r + c.g + c.b) / 3; }

// Not black, so that blends leave a trace in the blue channel: half-transparent white over it
// gives blue 160 where red and green give 128.
const Color4B kBackground(0, 0, 64, 255);

// Gives each test a scratch folder for its pictures, a harness and a scene with a solid
// background. A test writes its PNG files, adds nodes, calls frame() and reads colours from the
// canvas at scene points, with y going up.
class SoftwareRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before the scratch folder is added, so that TearDown can put back exactly the
        // earlier list.
        _searchPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->addSearchPath(dir.path(), true);
        // Tests reuse file names for different pictures: red.png is 100 x 80 in one and 32 x 32 in
        // another. Pixels kept from an earlier test would be the wrong ones.
        SoftwareRenderer::getInstance()->clearCaches();
        // Order -100 keeps the background behind what the tests add at the default order.
        scene->addChild(LayerColor::create(kBackground), -100);
    }
    // Runs before the members are destroyed, so the scratch folder leaves the search paths while
    // it still exists.
    void TearDown() override {
        FileUtils::getInstance()->setSearchPaths(_searchPaths);
        SoftwareRenderer::getInstance()->clearCaches();
    }

    // Writes a PNG whose pixel (x, y from the top) is px(x, y).
    void writePng(const std::string& name, int w, int h, const std::function<Color4B(int, int)>& px) {
        // Four bytes a pixel, row after row from the top, which is why px gets y = 0 for the top
        // row although scene points count from the bottom.
        std::vector<uint8_t> rgba;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Color4B c = px(x, y);
                rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
            }
        Image img;
        ASSERT_TRUE(img.initWithRawData(rgba.data(), rgba.size(), w, h, true));
        // Names may hold a folder, as in "fonts/digits.png", which has to exist before the file is
        // saved.
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        ASSERT_TRUE(img.saveToFile(dir.file(name), false));
    }
    void writeSolidPng(const std::string& name, int w, int h, const Color4B& c) {
        writePng(name, w, h, [c](int, int) { return c; });
    }

    // Runs the scene (first time) or steps a frame, and draws the frame. With the environment
    // variable SOFTWARE_RENDERER_TEST_OUT set to a folder, the picture is kept there too.
    Canvas frame() {
        // A test that has already run the scene itself gets one more frame here instead of a
        // second start.
        if (!h.runningScene()) h.runScene(scene);
        else h.step();
        Canvas c;
        SoftwareRenderer::getInstance()->render(h.record(), c);
        if (const char* out = std::getenv("SOFTWARE_RENDERER_TEST_OUT")) {
            const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
            // The file is named after the test, so a second call in the same test would overwrite
            // the first picture.
            c.saveToFile(std::string(out) + "/" + info->name() + ".png");
        }
        return c;
    }

    // Declared first and so destroyed last: the harness is gone before the folder is deleted and
    // the earlier writable path comes back.
    services_test::ScratchDir dir;
    TestHarness h;
    Scene* scene = Scene::create();

private:
    // The search paths as they were before SetUp.
    std::vector<std::string> _searchPaths;
};

// The scene of the picture checks: two sprites (one turned 45 degrees and half transparent), a
// label, and a child clipped by a stencil.
TEST_F(SoftwareRendererTest, SmallSceneHasItsColoursWhereItsNodesAre) {
    writeSolidPng("red.png", 100, 80, Color4B(255, 0, 0, 255));
    writeSolidPng("blue.png", 100, 100, Color4B(0, 0, 255, 255));

    auto* a = Sprite::create("red.png");
    a->setPosition(150, 150);  // covers x 100..200, y 110..190
    scene->addChild(a);

    auto* b = Sprite::create("blue.png");
    b->setPosition(400, 150);
    // Turned by 45 degrees, the 100-point square becomes a diamond that reaches 70.7 points from
    // its centre along each axis.
    b->setRotation(45);
    b->setOpacity(128);
    scene->addChild(b);

    auto* label = Label::createWithTTF("Hello", "fonts/not-shipped.ttf", 48);
    label->setColor(Color3B(255, 255, 0));
    label->setPosition(700, 500);
    scene->addChild(label);

    auto* stencil = DrawNode::create();
    stencil->drawSolidRect(Vec2(600, 100), Vec2(700, 200), Color4F::WHITE);
    auto* clip = ClippingNode::create(stencil);
    // Covers x 550..850 and y 50..350, well beyond the stencil's x 600..700 and y 100..200, so
    // green anywhere outside the stencil would show that the clip failed.
    auto* green = LayerColor::create(Color4B(0, 255, 0, 255), 300, 300);
    green->setPosition(550, 50);
    clip->addChild(green);
    scene->addChild(clip);

    Canvas c = frame();
    // One pixel for each point of the scene, so the positions below can be read as pixels.
    ASSERT_EQ(c.getWidth(), 960);
    ASSERT_EQ(c.getHeight(), 640);

    // The opaque sprite, and the background just past its edges.
    EXPECT_TRUE(near(c.colorAt(Vec2(150, 150)), Color4B(255, 0, 0, 255)));
    // One point inside the left and bottom edges; the next two checks are one point outside the
    // left and top edges.
    EXPECT_TRUE(near(c.colorAt(Vec2(101, 111)), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(c.colorAt(Vec2(99, 150)), kBackground));
    EXPECT_TRUE(near(c.colorAt(Vec2(150, 191)), kBackground));

    // The turned sprite: half its blue over the background inside the diamond, nothing in the
    // corners of its unturned box.
    const Color4B half(0, 0, 159, 255);
    // At opacity 128 the blue is about 128 + 64 x 127/255 = 160, within the tolerance of 159. The
    // points 60 away from the centre lie inside the diamond but outside the unturned box.
    EXPECT_TRUE(near(c.colorAt(Vec2(400, 150)), half));
    EXPECT_TRUE(near(c.colorAt(Vec2(460, 150)), half));
    EXPECT_TRUE(near(c.colorAt(Vec2(400, 210)), half));
    // An offset of 45 on both axes adds up to 90, more than the diamond's 70.7, though the point
    // is still inside the unturned box of 350..450.
    EXPECT_TRUE(near(c.colorAt(Vec2(445, 195)), kBackground));
    EXPECT_TRUE(near(c.colorAt(Vec2(355, 105)), kBackground));

    // The label: yellow ink inside its box (fallback font), background around it.
    Rect box = label->getBoundingBox();
    int ink = 0;
    Color4B brightest = kBackground;
    for (int y = static_cast<int>(box.getMinY()); y < static_cast<int>(box.getMaxY()); ++y)
        for (int x = static_cast<int>(box.getMinX()); x < static_cast<int>(box.getMaxX()); ++x) {
            // Adding 0.5 samples the middle of the pixel instead of the border between two.
            Color4B p = c.colorAt(Vec2(x + 0.5f, y + 0.5f));
            if (brightness(p) > 100) ++ink;
            if (brightness(p) > brightness(brightest)) brightest = p;
        }
    EXPECT_GT(ink, 200);
    // Even the brightest pixel may not be wholly covered by a stroke, hence the wider tolerance.
    EXPECT_TRUE(near(brightest, Color4B(255, 255, 0, 255), 12));
    EXPECT_TRUE(near(c.colorAt(Vec2(box.getMinX() - 3, box.getMidY())), kBackground));
    EXPECT_TRUE(near(c.colorAt(Vec2(box.getMaxX() + 3, box.getMidY())), kBackground));

    // The clipped child shows only inside the stencil.
    EXPECT_TRUE(near(c.colorAt(Vec2(650, 150)), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(c.colorAt(Vec2(601, 199)), Color4B(0, 255, 0, 255)));
    EXPECT_TRUE(near(c.colorAt(Vec2(580, 150)), kBackground));
    EXPECT_TRUE(near(c.colorAt(Vec2(650, 300)), kBackground));
}

TEST_F(SoftwareRendererTest, TextureRectsFlipsAndRotatedFramesShowTheRightTexels) {
    // 20 x 20 in quadrants: red top left, green top right, blue bottom left, white bottom right.
    writePng("quads.png", 20, 20, [](int x, int y) {
        // Here y counts from the top of the picture, so y < 10 is the half that appears at the
        // greater scene y.
        if (y < 10) return x < 10 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
        return x < 10 ? Color4B(0, 0, 255, 255) : Color4B(255, 255, 255, 255);
    });
    // 10 wide, 20 high: a 20 x 10 picture (red left, green right) stored turned a quarter clockwise.
    writePng("turned.png", 10, 20, [](int, int y) { return y < 10 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255); });

    auto* plain = Sprite::create("quads.png");
    plain->setPosition(100, 100);
    auto* flipped = Sprite::create("quads.png");
    flipped->setPosition(200, 100);
    flipped->setFlippedX(true);
    // The rectangle is measured from the top left of the picture, so this is the green quadrant
    // alone, shown at x 295..305.
    auto* part = Sprite::create("quads.png", Rect(10, 0, 10, 10));
    part->setPosition(300, 100);
    auto* big = Sprite::create("quads.png");
    big->setPosition(400, 100);
    big->setScale(3);  // scaled: sampled bilinearly, the quadrants stay where they are
    // The frame below gives the upright size, 20 x 10, while the file is 10 x 20. Turning it back
    // brings the file's top half, red, to the left.
    Texture2D* turnedTexture = TextureCache::getInstance()->addImage("turned.png");
    auto* turned = Sprite::createWithSpriteFrame(
        SpriteFrame::createWithTexture(turnedTexture, Rect(0, 0, 20, 10), true, Vec2::ZERO, Size(20, 10)));
    turned->setPosition(500, 100);
    for (Node* n : std::vector<Node*>{plain, flipped, part, big, turned}) scene->addChild(n);

    Canvas c = frame();
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), white(255, 255, 255, 255);
    // Five points left of and above the centre is the top left quadrant. The flipped sprite must
    // show green and red the other way round at the same offsets.
    EXPECT_TRUE(near(c.colorAt(Vec2(95, 105)), red));
    EXPECT_TRUE(near(c.colorAt(Vec2(105, 105)), green));
    EXPECT_TRUE(near(c.colorAt(Vec2(95, 95)), blue));
    EXPECT_TRUE(near(c.colorAt(Vec2(105, 95)), white));
    EXPECT_TRUE(near(c.colorAt(Vec2(195, 105)), green));
    EXPECT_TRUE(near(c.colorAt(Vec2(205, 105)), red));
    // Two opposite corners of the cut-out: a rectangle off by a few texels would bring in another
    // quadrant's colour.
    EXPECT_TRUE(near(c.colorAt(Vec2(295, 95)), green));
    EXPECT_TRUE(near(c.colorAt(Vec2(304, 104)), green));
    // Three times the size covers x 370..430, so this point is 20 away from the centre, far from
    // the middle lines where bilinear sampling mixes the quadrants.
    EXPECT_TRUE(near(c.colorAt(Vec2(380, 120)), red));
    EXPECT_TRUE(near(c.colorAt(Vec2(420, 80)), white));
    EXPECT_TRUE(near(c.colorAt(Vec2(492, 100)), red));
    EXPECT_TRUE(near(c.colorAt(Vec2(508, 100)), green));
}

TEST_F(SoftwareRendererTest, ColourOpacityAndBlendFunctions) {
    writeSolidPng("white.png", 40, 40, Color4B(255, 255, 255, 255));
    writeSolidPng("dim-green.png", 40, 40, Color4B(0, 100, 0, 255));
    writeSolidPng("half.png", 40, 40, Color4B(255, 255, 255, 128));
    // Returns the sprite so that the one setting under test can be chained to the call.
    auto add = [&](const std::string& file, float x) {
        auto* s = Sprite::create(file);
        s->setPosition(x, 100);
        scene->addChild(s);
        return s;
    };
    add("white.png", 50)->setColor(Color3B(255, 0, 0));
    add("white.png", 100)->setOpacity(0);
    add("dim-green.png", 150)->setBlendFunc(BlendFunc::ADDITIVE);  // adds onto the background
    add("half.png", 200)->setBlendFunc(BlendFunc::DISABLE);        // replaces, alpha and all
    add("half.png", 250);                                           // half white over it
    auto* faded = LayerColor::create(Color4B(255, 255, 255, 255), 40, 40);
    // A layer is placed by its lower left corner, so this one covers x 280..320 and y 80..120 and
    // is sampled in its middle.
    faded->setPosition(280, 80);
    faded->setOpacity(64);
    scene->addChild(faded);

    Canvas c = frame();
    EXPECT_TRUE(near(c.colorAt(Vec2(50, 100)), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(c.colorAt(Vec2(100, 100)), kBackground));
    // Additive: (0, 100, 0) + (0, 0, 64), with nothing taken away from the background.
    EXPECT_TRUE(near(c.colorAt(Vec2(150, 100)), Color4B(0, 100, 64, 255)));
    // With blending disabled the picture's own alpha of 128 ends up in the canvas, where the
    // blended cases keep 255.
    EXPECT_TRUE(near(c.colorAt(Vec2(200, 100)), Color4B(255, 255, 255, 128)));
    EXPECT_TRUE(near(c.colorAt(Vec2(250, 100)), Color4B(128, 128, 160, 255)));
    // Opacity 64 gives 64 of white plus 64 x 191/255 = 48 of the background's blue, together 112.
    EXPECT_TRUE(near(c.colorAt(Vec2(300, 100)), Color4B(64, 64, 112, 255)));
}

TEST_F(SoftwareRendererTest, MissingImagesArePlaceholdersColouredAndNamedByTheirName) {
    // Neither file is written by the test. The size of 64 x 64 before scaling is the placeholder's
    // own, so the scaled box is 136..264 on both axes.
    auto* missing = Sprite::create("art/missing_symbol.png");
    missing->setScale(2);  // 128 x 128 around (200, 200)
    missing->setPosition(200, 200);
    auto* other = Sprite::create("art/other_symbol.png");
    other->setPosition(400, 200);
    // No sprite sheet has been loaded with this frame, and the sprite is still drawn, under the
    // name that was asked for.
    auto* frameless = Sprite::createWithSpriteFrameName("reel_7.png");
    frameless->setPosition(600, 200);
    for (Node* n : std::vector<Node*>{missing, other, frameless}) scene->addChild(n);

    Canvas c = frame();
    Color4B fill(SoftwareRenderer::placeholderColor("art/missing_symbol.png"), 255);
    // Near two opposite corners, inside the outline and away from the name across the middle.
    EXPECT_TRUE(near(c.colorAt(Vec2(145, 145)), fill));
    EXPECT_TRUE(near(c.colorAt(Vec2(255, 255)), fill));
    // A darker outline along the edges.
    Color4B edge = c.colorAt(Vec2(137, 200));
    // The outline has to be more than 20 levels darker than the fill, not just different by
    // rounding.
    EXPECT_LT(brightness(edge) + 20, brightness(fill));
    EXPECT_TRUE(near(c.colorAt(Vec2(134, 200)), kBackground));
    // The name is written across the middle: the middle row has pixels of another colour.
    int text = 0;
    // Starts and ends 4 points inside the box, so the outline is not counted as text.
    for (int x = 140; x < 260; ++x)
        if (!near(c.colorAt(Vec2(x + 0.5f, 200.5f)), fill, 10)) ++text;
    EXPECT_GT(text, 10);

    Color4B otherFill(SoftwareRenderer::placeholderColor("art/other_symbol.png"), 255);
    // Unscaled, the box is x 368..432 and y 168..232, so this is 4 points in from its lower left
    // corner. The frame's placeholder below is sampled at the same offset.
    EXPECT_TRUE(near(c.colorAt(Vec2(372, 172)), otherFill));
    EXPECT_FALSE(near(otherFill, fill, 10));
    // A frame that is not there is named by the frame.
    EXPECT_TRUE(near(c.colorAt(Vec2(572, 172)), Color4B(SoftwareRenderer::placeholderColor("reel_7.png"), 255)));
    // The same name always gives the same colour.
    EXPECT_EQ(SoftwareRenderer::placeholderColor("a.png"), SoftwareRenderer::placeholderColor("a.png"));
}

// The placeholder manifest's looks: a coded frame (a reel symbol) is a dark cell with its code in
// its own colour, large and centred; a clear picture draws nothing; a colour's alpha dims; a large
// picture names itself in its corner, out of the way of what is laid out on it.
TEST_F(SoftwareRendererTest, ManifestPlaceholdersShowTheirCodeTheirColourOrNothing) {
    PlaceholderManifest* manifest = PlaceholderManifest::getInstance();
    // Each line names a frame or picture with its width and height, then its look. A frame belongs
    // to the sheet line above it.
    ASSERT_TRUE(manifest->loadFromString("sheet s.plist\n"
                                         "frame sym 174 114 label=H3 color=ff6b6b\n"
                                         "image art/window.png 100 100 clear\n"
                                         "image art/dim.png 100 100 color=000000a0\n"
                                         "image art/board.png 500 300 color=808080\n"));
    // The test writes no s.plist: the frame "sym" comes from the manifest's sheet.
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("s.plist");
    auto* symbol = Sprite::createWithSpriteFrameName("sym");  // 174 x 114 around (200, 500)
    symbol->setPosition(200, 500);
    auto* window = Sprite::create("art/window.png");
    window->setPosition(450, 500);
    auto* dim = Sprite::create("art/dim.png");
    dim->setPosition(650, 500);
    auto* board = Sprite::create("art/board.png");  // 500 x 300 around (400, 180)
    board->setPosition(400, 180);
    for (Node* n : std::vector<Node*>{symbol, window, dim, board}) scene->addChild(n);

    Canvas c = frame();
    const Color4B own(0xff, 0x6b, 0x6b, 255);
    // The cell is a quarter of the symbol's colour: 0xff / 4 = 0x3f and 0x6b / 4 = 0x1a. The box
    // starts at x = 113, so this is 5 points in, past the border.
    EXPECT_TRUE(near(c.colorAt(Vec2(118, 500)), Color4B(0x3f, 0x1a, 0x1a, 255), 2));  // the dark cell
    EXPECT_TRUE(near(c.colorAt(Vec2(113.5f, 500)), own));                             // its border
    // The code: many pixels of the symbol's colour across the middle, from a third of the width.
    int inColour = 0, left = 400, right = 0;
    // The border has the colour of the code, so the scan leaves out the two outermost columns on
    // each side. The starting values of left and right make the checks below fail if nothing is
    // found.
    for (int y = 460; y < 540; ++y)
        for (int x = 115; x < 285; ++x)
            if (near(c.colorAt(Vec2(x + 0.5f, y + 0.5f)), own, 12)) {
                ++inColour;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(inColour, 1500);
    // Together with the next check this asks for a code more than 70 pixels wide that reaches at
    // least 35 to both sides of the centre at 200.
    EXPECT_LT(left, 165);
    EXPECT_GT(right, 235);

    EXPECT_TRUE(near(c.colorAt(Vec2(450, 500)), kBackground));
    // Black with alpha 0xa0 = 160 leaves 95/255 of the background: 64 x 95/255 = 24.
    EXPECT_TRUE(near(c.colorAt(Vec2(650, 500)), Color4B(0, 0, 24, 255), 2));

    const Color4B grey(0x80, 0x80, 0x80, 255);
    EXPECT_TRUE(near(c.colorAt(Vec2(400, 180)), grey));
    int named = 0;
    // The board covers x 150..650 and y 30..330, so this strip lies just inside its top left
    // corner. The check before it shows the middle free of text.
    for (int y = 312; y < 326; ++y)
        for (int x = 155; x < 260; ++x)
            if (!near(c.colorAt(Vec2(x + 0.5f, y + 0.5f)), grey, 10)) ++named;
    EXPECT_GT(named, 100);
    // The manifest is shared by the whole process; without this its sizes and looks would carry
    // over into later tests.
    manifest->clear();
}

TEST_F(SoftwareRendererTest, LabelsFollowTheirAlignmentFontAndColour) {
    // A fixed box of 400 x 60, much wider than the word, so that the alignment shows: ink in the
    // last 100 points and none in the first 280.
    auto* right = Label::createWithTTF("Right", Label::kFallbackFont, 30, Size(400, 60), TextHAlignment::RIGHT,
                                       TextVAlignment::CENTER);
    right->setPosition(480, 500);  // box x 280..680
    scene->addChild(right);
    // With no size given the box fits the text, so its width is that of the longer first line and
    // the second line is centred against that.
    auto* centred = Label::createWithTTF("Line one\nTwo", Label::kFallbackFont, 24, Size::ZERO, TextHAlignment::CENTER);
    centred->setTextColor(Color4B(0, 255, 255, 255));
    centred->setPosition(480, 300);
    scene->addChild(centred);

    // A bitmap font: '1' is a 10 x 20 magenta glyph with an advance of 12.
    writeSolidPng("fonts/digits.png", 10, 20, Color4B(255, 0, 255, 255));
    // Character 49 is '1'. The page names its picture relative to the .fnt file, which is why both
    // are in fonts/.
    dir.write("fonts/digits.fnt",
              "info face=\"digits\" size=20\ncommon lineHeight=20 base=16 scaleW=10 scaleH=20 pages=1\n"
              "page id=0 file=\"digits.png\"\nchars count=1\n"
              "char id=49 x=0 y=0 width=10 height=20 xoffset=0 yoffset=0 xadvance=12 page=0\n");
    auto* digits = Label::createWithBMFont("fonts/digits.fnt", "11");
    // Two advances of 12 make the width of 24. The glyphs take x 468..478 and 480..490, with a gap
    // of 2 after each.
    digits->setPosition(480, 100);  // box 24 x 20: x 468..492, y 90..110
    scene->addChild(digits);

    Canvas c = frame();
    // Counts the pixels brighter than 100 in a rectangle, upper bounds excluded. All the text
    // colours used here pass that limit and the background, at 21, does not.
    auto inkIn = [&](float x0, float x1, float y0, float y1) {
        int n = 0;
        for (int y = static_cast<int>(y0); y < static_cast<int>(y1); ++y)
            for (int x = static_cast<int>(x0); x < static_cast<int>(x1); ++x)
                if (brightness(c.colorAt(Vec2(x + 0.5f, y + 0.5f))) > 100) ++n;
        return n;
    };
    EXPECT_GT(inkIn(580, 680, 470, 530), 100);
    EXPECT_EQ(inkIn(280, 560, 470, 530), 0);

    Rect box = centred->getBoundingBox();
    // The first line is the upper half, since y goes up.
    EXPECT_GT(inkIn(box.getMinX(), box.getMaxX(), box.getMidY(), box.getMaxY()), 50);  // line one
    // The shorter second line is centred: no ink at the far left of its half.
    EXPECT_EQ(inkIn(box.getMinX(), box.getMinX() + 15, box.getMinY(), box.getMidY()), 0);
    EXPECT_GT(inkIn(box.getMidX() - 15, box.getMidX() + 15, box.getMinY(), box.getMidY()), 20);
    bool cyan = false;
    // Looks for one pixel of nearly pure cyan, because the edges of the strokes are mixed with the
    // background, and stops at the first.
    for (int x = static_cast<int>(box.getMinX()); x < box.getMaxX() && !cyan; ++x)
        for (int y = static_cast<int>(box.getMinY()); y < box.getMaxY() && !cyan; ++y)
            cyan = near(c.colorAt(Vec2(x + 0.5f, y + 0.5f)), Color4B(0, 255, 255, 255), 8);
    EXPECT_TRUE(cyan);

    EXPECT_TRUE(near(c.colorAt(Vec2(473, 100)), Color4B(255, 0, 255, 255)));
    // Between the two glyphs: drawn without the extra advance, the second one would cover this
    // point.
    EXPECT_TRUE(near(c.colorAt(Vec2(479, 100)), kBackground));
    EXPECT_TRUE(near(c.colorAt(Vec2(485, 100)), Color4B(255, 0, 255, 255)));
    EXPECT_TRUE(near(c.colorAt(Vec2(495, 100)), kBackground));
}

TEST_F(SoftwareRendererTest, InvertedThresholdedAndRectangularClips) {
    const Color4B green(0, 255, 0, 255);
    auto* square = DrawNode::create();
    square->drawSolidRect(Vec2(100, 100), Vec2(200, 200), Color4F::WHITE);
    auto* inverted = ClippingNode::create(square);
    // Turns the square into a hole: content shows at (250, 150) and not at (150, 150), inside the
    // stencil.
    inverted->setInverted(true);
    inverted->addChild(LayerColor::create(green, 300, 300));  // x, y 0..300
    scene->addChild(inverted);

    // Left half opaque, right half clear: with a threshold only the opaque half lets content through.
    writePng("halves.png", 100, 100, [](int x, int) { return x < 50 ? Color4B::WHITE : Color4B(0, 0, 0, 0); });
    auto* halves = Sprite::create("halves.png");
    halves->setPosition(550, 150);
    auto* thresholded = ClippingNode::create(halves);
    // The sprite covers x 500..600 and only its left half has alpha above 0.5, so content shows up
    // to x = 550.
    thresholded->setAlphaThreshold(0.5f);
    auto* content = LayerColor::create(green, 200, 200);
    content->setPosition(450, 50);
    thresholded->addChild(content);
    scene->addChild(thresholded);
    auto* halves2 = Sprite::create("halves.png");
    halves2->setPosition(800, 150);
    auto* whole = ClippingNode::create(halves2);  // threshold 1: the sprite's whole quad counts
    // Covers x 700..900, more than the sprite's 750..850, so the last point below has content but
    // no stencil.
    auto* content2 = LayerColor::create(green, 200, 200);
    content2->setPosition(700, 50);
    whole->addChild(content2);
    scene->addChild(whole);

    Canvas c = frame();
    EXPECT_TRUE(near(c.colorAt(Vec2(150, 150)), kBackground));
    EXPECT_TRUE(near(c.colorAt(Vec2(250, 150)), green));
    EXPECT_TRUE(near(c.colorAt(Vec2(50, 50)), green));
    EXPECT_TRUE(near(c.colorAt(Vec2(525, 150)), green));
    EXPECT_TRUE(near(c.colorAt(Vec2(575, 150)), kBackground));
    EXPECT_TRUE(near(c.colorAt(Vec2(775, 150)), green));
    EXPECT_TRUE(near(c.colorAt(Vec2(825, 150)), green));
    EXPECT_TRUE(near(c.colorAt(Vec2(880, 150)), kBackground));

    // A rectangular clip, with a stencil clip nested in it, straight from a renderer.
    Renderer r;
    r.beginFrame(1, Size(100, 100));
    // Fills the whole 100 x 100 frame, so the clips open at the time decide alone what can be
    // seen.
    auto solid = [&](const Color3B& color) {
        DrawCommand& cmd = r.addCommand(DrawCommand::Type::Quad, nullptr, "LayerColor");
        Renderer::setQuad(cmd, AffineTransform::identity(), Rect(0, 0, 100, 100));
        cmd.color = color;
    };
    // Covers 10..60 on both axes.
    r.pushClipRect(nullptr, Rect(10, 10, 50, 50));
    solid(Color3B::RED);
    r.pushClip(nullptr, false, 1);
    // What is added between pushClip and beginClipContent is the stencil and not a picture. This
    // one covers 40..80, so the blue is left with the overlap of 40..60.
    DrawCommand& st = r.addCommand(DrawCommand::Type::Quad, nullptr, "LayerColor");
    Renderer::setQuad(st, AffineTransform::identity(), Rect(40, 40, 40, 40));
    r.beginClipContent();
    solid(Color3B::BLUE);
    // One pop for each push: first the stencil clip, then the rectangle.
    r.popClip();
    r.popClip();
    r.endFrame();
    Canvas small;
    SoftwareRenderer::getInstance()->render(r.getRecord(), small);
    EXPECT_TRUE(near(small.colorAt(Vec2(20, 20)), Color4B(255, 0, 0, 255)));
    EXPECT_TRUE(near(small.colorAt(Vec2(50, 50)), Color4B(0, 0, 255, 255)));   // both clips
    // Inside the stencil but beyond the rectangle's edge at 60, so the nested clip does not widen
    // the outer one. Pixels that nothing draws on are opaque black.
    EXPECT_TRUE(near(small.colorAt(Vec2(70, 70)), Color4B(0, 0, 0, 255)));     // outside the rectangle
    EXPECT_TRUE(near(small.colorAt(Vec2(5, 5)), Color4B(0, 0, 0, 255)));
}

// One still particle of 20 points, red, at the emitter.
ParticleSystemQuad* stillParticle(const std::string& texture, const Vec2& at) {
    // Every variance is zero, and so are speed, spin and gravity, so the particle stays where it
    // is emitted and the checks can use fixed points.
    auto* p = ParticleSystemQuad::createWithTotalParticles(1);
    p->setTexture(TextureCache::getInstance()->addImage(texture));
    p->setDuration(-1);
    // At 100 a second a frame of 1/60 s is due 1.67 particles, so the single one allowed appears
    // straight away, and a life of 100 s outlasts the test.
    p->setEmissionRate(100);
    p->setLife(100);
    p->setLifeVar(0);
    p->setSpeed(0);
    p->setSpeedVar(0);
    p->setGravity(Vec2::ZERO);
    p->setPosVar(Vec2::ZERO);
    p->setAngleVar(0);
    // Start and end values are the same for size and colour, so the particle looks the same at any
    // age.
    p->setStartSize(20);
    p->setStartSizeVar(0);
    p->setEndSize(20);
    p->setEndSizeVar(0);
    p->setStartSpin(0);
    p->setStartSpinVar(0);
    p->setEndSpin(0);
    p->setEndSpinVar(0);
    p->setStartColor(Color4F::RED);
    p->setStartColorVar(Color4F(0, 0, 0, 0));
    p->setEndColor(Color4F::RED);
    p->setEndColorVar(Color4F(0, 0, 0, 0));
    p->setPosition(at);
    return p;
}

TEST_F(SoftwareRendererTest, DrawNodeShapesProgressTimersAndParticles) {
    auto* shapes = DrawNode::create();
    // Radius 20: (110, 110) is 14.1 from the centre and (100, 123) is 23.
    shapes->drawDot(Vec2(100, 100), 20, Color4F::RED);
    // Radius 5 with round ends, so the shape ends at x = 305 and at y = 105.
    shapes->drawSegment(Vec2(200, 100), Vec2(300, 100), 5, Color4F::GREEN);
    Vec2 square[4] = {Vec2(400, 50), Vec2(500, 50), Vec2(500, 150), Vec2(400, 150)};
    // The border of 4 is centred on the outline: at the left edge it runs from x = 398 to 402.
    shapes->drawPolygon(square, 4, Color4F::BLUE, 4, Color4F::WHITE);
    scene->addChild(shapes);

    writeSolidPng("gauge.png", 100, 100, Color4B(255, 255, 0, 255));
    auto* radial = ProgressTimer::create(Sprite::create("gauge.png"));
    radial->setPosition(700, 300);
    radial->setPercentage(25);  // from twelve o'clock to three: the top right quarter
    scene->addChild(radial);
    auto* bar = ProgressTimer::create(Sprite::create("gauge.png"));
    bar->setType(ProgressTimer::Type::BAR);
    bar->setMidpoint(Vec2(0, 0));
    // Only the width follows the percentage and the midpoint is at the left, so 50 percent of the
    // 650..750 box shows x 650..700.
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    bar->setPosition(700, 500);
    scene->addChild(bar);

    writeSolidPng("square.png", 8, 8, Color4B::WHITE);
    scene->addChild(stillParticle("square.png", Vec2(100, 500)));           // a red square
    // A texture that cannot be loaded gives a disc of radius 10. The point (208, 508) is 11.3 from
    // its centre, while the same offset on the square particle is still red.
    scene->addChild(stillParticle("art/missing-dot.png", Vec2(200, 500)));  // a red disc

    // The scene is run here and not by frame(), so that the emitters have had some frames before
    // the picture is drawn.
    h.runScene(scene);
    h.step(3);
    Canvas c = frame();
    const Color4B red(255, 0, 0, 255), green(0, 255, 0, 255), blue(0, 0, 255, 255), white(255, 255, 255, 255),
        yellow(255, 255, 0, 255);
    EXPECT_TRUE(near(c.colorAt(Vec2(100, 100)), red));
    EXPECT_TRUE(near(c.colorAt(Vec2(110, 110)), red));
    EXPECT_TRUE(near(c.colorAt(Vec2(100, 123)), kBackground));
    EXPECT_TRUE(near(c.colorAt(Vec2(250, 100)), green));
    EXPECT_TRUE(near(c.colorAt(Vec2(303, 100)), green));  // the round end
    EXPECT_TRUE(near(c.colorAt(Vec2(250, 108)), kBackground));
    EXPECT_TRUE(near(c.colorAt(Vec2(308, 100)), kBackground));
    EXPECT_TRUE(near(c.colorAt(Vec2(450, 100)), blue));
    EXPECT_TRUE(near(c.colorAt(Vec2(401, 100)), white));  // the border, half inside
    EXPECT_TRUE(near(c.colorAt(Vec2(399, 100)), white));  // and half outside
    EXPECT_TRUE(near(c.colorAt(Vec2(396, 100)), kBackground));

    EXPECT_TRUE(near(c.colorAt(Vec2(725, 325)), yellow));
    EXPECT_TRUE(near(c.colorAt(Vec2(675, 325)), kBackground));
    EXPECT_TRUE(near(c.colorAt(Vec2(725, 275)), kBackground));
    EXPECT_TRUE(near(c.colorAt(Vec2(675, 500)), yellow));
    EXPECT_TRUE(near(c.colorAt(Vec2(725, 500)), kBackground));

    EXPECT_TRUE(near(c.colorAt(Vec2(100, 500)), red));
    EXPECT_TRUE(near(c.colorAt(Vec2(108, 508)), red));  // the square's corner
    EXPECT_TRUE(near(c.colorAt(Vec2(113, 500)), kBackground));
    EXPECT_TRUE(near(c.colorAt(Vec2(200, 500)), red));
    EXPECT_TRUE(near(c.colorAt(Vec2(208, 508)), kBackground));  // outside the disc
}

TEST_F(SoftwareRendererTest, RenderTexturesAreDrawnFromTheirCommandsOnScreenAndInFiles) {
    writeSolidPng("red.png", 32, 32, Color4B(255, 0, 0, 255));
    auto* rt = RenderTexture::create(64, 64);
    rt->setPosition(300, 300);  // shows x, y 268..332
    scene->addChild(rt);
    h.runScene(scene);
    auto* inside = Sprite::create("red.png");
    inside->setPosition(16, 16);  // texture pixels 0..32 from the bottom left
    // What is visited between this call and end() goes into the texture. The sprite is never added
    // to the scene, so it can only be seen through the texture.
    rt->beginWithClear(0, 0, 1, 0.5f);
    inside->visit();
    rt->end();

    Canvas c = frame();
    // Texture point (8, 8), since the lower left corner is at (268, 268); the sprite covers 0..32
    // there.
    EXPECT_TRUE(near(c.colorAt(Vec2(276, 276)), Color4B(255, 0, 0, 255)));
    // Half-clear blue over the background elsewhere in the texture.
    EXPECT_TRUE(near(c.colorAt(Vec2(320, 320)), Color4B(0, 0, 160, 255)));
    EXPECT_TRUE(near(c.colorAt(Vec2(340, 340)), kBackground));

    // A bare name is saved under the writable path, which is the scratch folder, so it can be read
    // back from there.
    ASSERT_TRUE(rt->saveToFile("rt.png"));
    Image img;
    ASSERT_TRUE(img.initWithImageFile(dir.file("rt.png")));
    // Pixels are packed as red, green, blue, alpha from the highest byte down. Row 56 of 64 from
    // the top is near the bottom, where the sprite is.
    EXPECT_EQ(img.getPixel(8, 56), 0xFF0000FFu);  // bottom left, rows from the top
    // The colour in the file is full blue and only the alpha is halved. Half of 255 is 127.5,
    // hence the tolerance of 1 in the next check.
    EXPECT_EQ(img.getPixel(48, 8) >> 8, 0x0000FFu);
    EXPECT_NEAR(static_cast<int>(img.getPixel(48, 8) & 0xFF), 128, 1);
}

TEST_F(SoftwareRendererTest, CaptureScreenWritesTheNextFrame) {
    scene->addChild(LayerColor::create(Color4B(0, 200, 0, 255)));
    h.runScene(scene);
    bool called = false, succeeded = false;
    std::string written;
    // The request only waits here; the callback comes with the next frame. The relative name ends
    // up under the writable path, in a folder that the test does not create.
    utils::captureScreen(
        [&](bool ok, const std::string& path) {
            called = true;
            succeeded = ok;
            written = path;
        },
        "captures/next.png");
    EXPECT_FALSE(called);
    h.step();
    ASSERT_TRUE(called);
    EXPECT_TRUE(succeeded);
    EXPECT_EQ(written, dir.file("captures/next.png"));
    Image img;
    ASSERT_TRUE(img.initWithImageFile(written));
    EXPECT_EQ(img.getWidth(), 960);
    // The layer's green of 200, 0xC8, fully opaque, so the capture holds the frame as drawn.
    EXPECT_EQ(img.getPixel(10, 10), 0x00C800FFu);

    // Only one frame is captured; an empty name fails at once.
    called = false;
    h.step();
    EXPECT_FALSE(called);
    // Calls back before it returns, with no frame stepped. The flag was still true from the first
    // capture, so the callback itself must have cleared it.
    utils::captureScreen([&](bool ok, const std::string&) { called = true; succeeded = ok; }, "");
    EXPECT_TRUE(called);
    EXPECT_FALSE(succeeded);
}

TEST_F(SoftwareRendererTest, DegenerateCommandsAreSkippedWithoutHarm) {
    writeSolidPng("tiny.png", 1, 1, Color4B(255, 0, 0, 255));
    Renderer r;
    r.beginFrame(1, Size(64, 48));
    // Returns the command so that a caller can change one more field on it, as the odd texture
    // rectangle and the rotation below do.
    auto quad = [&](const AffineTransform& t, const Rect& rect, const std::string& texture) -> DrawCommand& {
        DrawCommand& c = r.addCommand(DrawCommand::Type::Quad, nullptr, "Sprite");
        Renderer::setQuad(c, t, rect);
        c.texture = Name(texture);
        return c;
    };
    const float nan = std::nanf("");
    // Not a number in the position: no pixel range can be worked out from it.
    quad(AffineTransform::identity(), Rect(nan, 0, 10, 10), "tiny.png");
    quad(AffineTransform::identity(), Rect(-1e30f, -1e30f, 2e30f, 2e30f), "");       // covers everything
    quad(AffineTransform::scale(0, 1), Rect(0, 0, 10, 10), "tiny.png");              // no area
    quad(AffineTransform::scale(1e-6f, 1e-6f), Rect(0, 0, 10, 10), "tiny.png");      // under a pixel
    // The texture is 1 x 1, so this source rectangle lies wholly outside it.
    quad(AffineTransform::identity(), Rect(5, 5, 20, 20), "tiny.png").textureRect = Rect(100, 100, 50, 50);
    quad(AffineTransform::rotationClockwise(30), Rect(0, 0, 40, 40), "tiny.png").textureRotated = true;
    DrawCommand& label = r.addCommand(DrawCommand::Type::Quad, nullptr, "Label");
    // Font size 20 at a scale of 1000 asks for glyphs of about 20000 pixels in a window of 64 x
    // 48.
    Renderer::setQuad(label, AffineTransform::scale(1000, 1000), Rect(0, 0, 100, 30));
    label.text = "huge";
    label.fontSize = 20;
    DrawCommand& poly = r.addCommand(DrawCommand::Type::Custom, nullptr, "DrawNode");
    poly.shape = "polygon";
    // One vertex is not a number and another is far outside the range of an int, and the border is
    // wider than any window.
    poly.vertices = {Vec2(0, 0), Vec2(nan, 5), Vec2(1e30f, 1e30f)};
    poly.lineWidth = 1e9f;
    poly.borderColor = Color4B::WHITE;
    DrawCommand& dot = r.addCommand(DrawCommand::Type::Custom, nullptr, "DrawNode");
    dot.shape = "dot";  // no centre given
    r.popClip();  // unbalanced: the renderer logs it
    r.pushClip(nullptr, true, 0.5f);  // left open
    // The frame ends with the inverted clip still open and without a stencil, and the record must
    // still be drawable.
    r.endFrame();

    Canvas c;
    SoftwareRenderer::getInstance()->render(r.getRecord(), c);
    // The canvas takes its size from the frame, whatever the commands in it contain.
    EXPECT_EQ(c.getWidth(), 64);
    EXPECT_EQ(c.getHeight(), 48);
    // The full-window quad was drawn (white, as nothing else hid it).
    EXPECT_TRUE(near(c.colorAt(Vec2(60, 40)), Color4B::WHITE));

    Renderer empty;
    empty.beginFrame(2, Size(0, 0));
    empty.endFrame();
    // Draws into the canvas that still holds the 64 x 48 picture. A frame without area must empty
    // it; after that, reading gives clear black and saving reports failure.
    SoftwareRenderer::getInstance()->render(empty.getRecord(), c);
    EXPECT_TRUE(c.empty());
    EXPECT_EQ(c.colorAt(Vec2(0, 0)), Color4B(0, 0, 0, 0));
    EXPECT_FALSE(c.saveToFile(dir.file("empty.png")));
}

// There only for its class name, which the screenshot of a scene without a name is expected to
// carry.
class SlotLayer : public Layer {
public:
    ENGINE_CREATE_FUNC(SlotLayer)
};

TEST_F(SoftwareRendererTest, ScreenshotterWritesEveryNewSceneAndPicturesOnDemand) {
    // Creating the object is enough: the test does not ask for the first two pictures, they come
    // from the scenes that start to run.
    SceneScreenshotter shots(dir.file("shots"));
    scene->setName("Lobby");
    h.runScene(scene);
    h.step(3);
    auto* slot = Scene::create();
    // The plain colour layer is the first child, yet the picture is named after the SlotLayer
    // behind it in the list.
    slot->addChild(LayerColor::create(Color4B(200, 0, 0, 255)));
    slot->addChild(SlotLayer::create());
    h.director()->replaceScene(TransitionFade::create(0.25f, slot));
    // Twice the length of the fade, so the transition is over and the new scene has been drawn by
    // itself.
    h.stepSeconds(0.5);
    shots.shootNextFrame("after first spin");
    h.step();

    std::vector<std::string> names;
    for (const auto& f : shots.getFiles()) names.push_back(std::filesystem::path(f).filename().string());
    // Numbered in the order they were taken; the spaces of the requested name become underscores.
    EXPECT_EQ(names, (std::vector<std::string>{"001-Lobby.png", "002-SlotLayer.png", "003-after_first_spin.png"}));
    EXPECT_EQ(shots.getFailures(), 0);
    Image img;
    ASSERT_TRUE(img.initWithImageFile(shots.getFiles()[1]));
    // Exactly the layer's red of 200, 0xC8; a picture taken during the fade would have been darker
    // or mixed with the old scene.
    EXPECT_EQ(img.getPixel(480, 320), 0xC80000FFu);  // the new scene alone, not mid-fade
}

}  // namespace

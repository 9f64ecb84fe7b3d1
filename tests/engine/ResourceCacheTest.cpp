// Texture, sprite-frame and animation caches over real files: image sizes, asynchronous adds,
// sheets in the engine's formats, removal.
#include <gtest/gtest.h>

#include <filesystem>

#include "ServicesTestSupport.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

using namespace engine;
using services_test::ScratchDir;

namespace {

// Reads the whole file in binary mode, so that no newline translation can alter the PNG bytes. The
// stream is not checked: a file that cannot be opened gives an empty string, and the test then
// fails at its first check of the decoded image.
std::string fixtureBytes(const char* name) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/engine/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Caches emptied and the scratch directory made the one search path, for each test.
class ResourceCacheTest : public ::testing::Test {
protected:
    // The old search paths are read before they are replaced, since the file utilities are shared
    // by the whole process. Every test then starts with empty caches and with art/pic.png as the
    // one file in its scratch directory.
    void SetUp() override {
        savedPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setSearchPaths({dir.path()});
        clearCaches();
        dir.write("art/pic.png", fixtureBytes("rgba_3x2.png"));
    }
    // Runs after a failed ASSERT too, so textures and pending callbacks of one test do not reach
    // the next.
    void TearDown() override {
        clearCaches();
        FileUtils::getInstance()->setSearchPaths(savedPaths);
    }
    // Empties the shared caches from users to used: frames and animations go first because a frame
    // holds a reference to its texture. The main queue and the autorelease pool come last, to
    // finish work and drop objects that the earlier steps left behind.
    static void clearCaches() {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        AnimationCache::getInstance()->removeAllAnimations();
        // Must come before the drain below. The callbacks in these tests capture locals by
        // reference, and running one after its test has returned would write to dead stack memory.
        TextureCache::getInstance()->unbindAllImageAsync();
        TextureCache::getInstance()->removeAllTextures();
        MainQueue::getInstance().drain();
        AutoreleasePool::getInstance().clear();  // what a frame of the director would release
    }
    ScratchDir dir;
    std::vector<std::string> savedPaths;
    // Borrowed pointers to the singletons, which outlive the fixture; nothing here releases them.
    TextureCache* textures = TextureCache::getInstance();
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
};

// A format 2 sheet with two good frames and a malformed one: the size in broken.png has a single
// number, {3}. L1.png is rotated and has a non-zero offset, so a swapped or dropped field shows
// up. Several tests count on exactly two frames coming out of this text.
const char* kFormat2 = R"(<plist version="1.0"><dict>
<key>frames</key><dict>
  <key>L1.png</key><dict>
    <key>frame</key><string>{{2,4},{30,20}}</string>
    <key>offset</key><string>{1,-2}</string>
    <key>rotated</key><true/>
    <key>sourceColorRect</key><string>{{0,0},{30,20}}</string>
    <key>sourceSize</key><string>{34,26}</string>
  </dict>
  <key>L2.png</key><dict>
    <key>frame</key><string>{{40,0},{10,10}}</string>
    <key>offset</key><string>{0,0}</string>
    <key>rotated</key><false/>
    <key>sourceSize</key><string>{10,10}</string>
  </dict>
  <key>broken.png</key><dict><key>frame</key><string>{{1,2},{3}}</string></dict>
</dict>
<key>metadata</key><dict><key>format</key><integer>2</integer><key>textureFileName</key><string>pic.png</string></dict>
</dict></plist>)";

}  // namespace

// The cache stores a texture under its resolved full path, so the relative name and the absolute
// one must both lead to the same object, for adding as well as for lookup.
TEST_F(ResourceCacheTest, RealImagesGiveTheirSizeAndAreCachedUnderTheirPath) {
    Texture2D* t = textures->addImage("art/pic.png");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->isPlaceholder());
    EXPECT_EQ(t->getPixelsWide(), 3);
    EXPECT_EQ(t->getPixelsHigh(), 2);
    EXPECT_EQ(t->getPath(), dir.file("art/pic.png"));
    EXPECT_EQ(textures->addImage("art/pic.png"), t);
    EXPECT_EQ(textures->addImage(dir.file("art/pic.png")), t);
    EXPECT_EQ(textures->getTextureForKey("art/pic.png"), t);
    EXPECT_EQ(textures->getTextureForKey(dir.file("art/pic.png")), t);
    // Alpha is premultiplied, as the engine draws it: (0, 255, 0, 128) becomes (0, 128, 0, 128).
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    // 3 x 2 pixels at four bytes each make 24 bytes. Index 4 starts the second pixel, so 4 + 1 is
    // its green and 4 + 3 its alpha.
    ASSERT_EQ(t->getPixels().size(), 24u);
    EXPECT_EQ(t->getPixels()[4 + 1], 128);
    EXPECT_EQ(t->getPixels()[4 + 3], 128);

    // A JPEG gives its size too, without alpha.
    auto* image = new Image();
    // Makes the JPEG from the PNG at run time. Saving takes a full path, while the later addImage
    // finds the file by its relative name through the search path.
    ASSERT_TRUE(image->initWithImageFile("art/pic.png"));
    ASSERT_TRUE(image->saveToFile(dir.file("art/photo.jpg")));
    // An object made with new starts with one reference owned by the test, which has to be given
    // back by hand.
    image->release();
    Texture2D* jpg = textures->addImage("art/photo.jpg");
    EXPECT_EQ(jpg->getPixelsWide(), 3);
    EXPECT_FALSE(jpg->hasPremultipliedAlpha());
}

TEST_F(ResourceCacheTest, MissingOrUndecodableImagesGiveAPlaceholderUntilTheFileIsThere) {
    LogCapture logs;
    Texture2D* missing = textures->addImage("art/later.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->isPlaceholder());
    EXPECT_EQ(missing->getPixelsWide(), Texture2D::kPlaceholderWidth);
    EXPECT_EQ(missing->getPixelsHigh(), Texture2D::kPlaceholderHeight);
    // A repeated request for a file that is still missing returns the same placeholder and adds no
    // second log line, so a scene asking every frame does not flood the log.
    EXPECT_EQ(textures->addImage("art/later.png"), missing);
    EXPECT_EQ(logs.lines().size(), 1u);

    // The bytes begin with a valid PNG signature, so this file is found and recognised but fails
    // in decoding, a different path from the missing file above.
    dir.write("art/broken.png", "\x89PNG\r\n\x1a\n but no picture");
    Texture2D* broken = textures->addImage("art/broken.png");
    EXPECT_TRUE(broken->isPlaceholder());

    dir.write("art/later.png", fixtureBytes("rgba_3x2.png"));  // downloaded meanwhile
    // A cached placeholder does not block a later load: the same name is tried again, and the real
    // texture takes over the key.
    Texture2D* real = textures->addImage("art/later.png");
    EXPECT_FALSE(real->isPlaceholder());
    EXPECT_EQ(real->getPixelsWide(), 3);
    EXPECT_EQ(textures->getTextureForKey("art/later.png"), real);
}

TEST_F(ResourceCacheTest, ImagesDecodedElsewhereAreCachedUnderTheirKey) {
    auto* image = new Image();
    ASSERT_TRUE(image->initWithImageFile("art/pic.png"));
    // The key need not name an existing file; no Location_3 directory is ever written here.
    Texture2D* t = textures->addImage(image, "Location_3/bg.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 3);
    EXPECT_EQ(textures->getTextureForKey("Location_3/bg.png"), t);
    EXPECT_EQ(textures->addImage(image, "Location_3/bg.png"), t);  // the cached one
    image->release();
    LogCapture logs;
    EXPECT_EQ(textures->addImage(nullptr, "x.png"), nullptr);
    // An Image that was never given any content is refused like a null one, and neither refusal
    // leaves an entry under the key.
    auto* empty = new Image();
    EXPECT_EQ(textures->addImage(empty, "x.png"), nullptr);
    empty->release();
    EXPECT_EQ(textures->getTextureForKey("x.png"), nullptr);
}

TEST_F(ResourceCacheTest, AsyncAddRunsAtOnceWhenCachedElseOnTheNextFrame) {
    std::vector<Texture2D*> got;
    textures->addImageAsync("art/pic.png", [&](Texture2D* t) { got.push_back(t); });
    // A second request while the first is pending gets its own callback, and both receive the same
    // texture.
    textures->addImageAsync("art/pic.png", [&](Texture2D* t) { got.push_back(t); });
    EXPECT_TRUE(got.empty());
    EXPECT_EQ(textures->getTextureForKey("art/pic.png"), nullptr);
    // Draining the queue stands in for the next frame. Until then neither the callbacks have run
    // nor is the texture in the cache.
    MainQueue::getInstance().drain();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[0]->getPixelsWide(), 3);

    // Already cached: the completion runs inside the call (a scene built on it relies on that).
    bool ranInside = false;
    // The flag is set only if the callback runs before the call returns and receives the cached
    // texture; no drain follows that could set it later.
    textures->addImageAsync("art/pic.png", [&](Texture2D* t) { ranInside = t == got[0]; });
    EXPECT_TRUE(ranInside);

    // A scene that leaves first unbinds its callback; it is never called.
    bool called = false;
    // This file does not exist, but that alone would not keep the callback silent: as the last
    // case shows, a missing image completes too. Only the unbinding explains why it is not called.
    textures->addImageAsync("art/other.png", [&](Texture2D*) { called = true; });
    textures->unbindImageAsync("art/other.png");
    MainQueue::getInstance().drain();
    EXPECT_FALSE(called);

    // A missing image completes with its placeholder.
    Texture2D* placeholder = nullptr;
    textures->addImageAsync("art/none.png", [&](Texture2D* t) { placeholder = t; });
    MainQueue::getInstance().drain();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isPlaceholder());
}

// Placeholders are cache entries like real textures, so one picture and two missing files count as
// three.
TEST_F(ResourceCacheTest, TexturesAreRemovedByKeyByTextureAndWhenUnused) {
    Texture2D* kept = textures->addImage("art/pic.png");
    Texture2D* dropped = textures->addImage("art/missing1.png");
    textures->addImage("art/missing2.png");
    ASSERT_EQ(textures->getTextureCount(), 3u);

    // The frame's reference to the texture is what marks it as used. The two placeholders are held
    // by nothing but the cache and are swept away, leaving a count of 1.
    SpriteFrame* frame = SpriteFrame::createWithTexture(kept, Rect(0, 0, 1, 1));
    frame->retain();  // something still uses the picture
    textures->removeUnusedTextures();
    EXPECT_EQ(textures->getTextureCount(), 1u);
    EXPECT_EQ(textures->getTextureForKey("art/pic.png"), kept);
    (void)dropped;

    textures->removeTextureForKey("art/pic.png");  // by the name as asked
    EXPECT_EQ(textures->getTextureForKey("art/pic.png"), nullptr);
    EXPECT_EQ(frame->getTexture()->getPixelsWide(), 3);  // the frame's reference keeps it alive
    frame->release();

    Texture2D* again = textures->addImage("art/pic.png");
    textures->removeTexture(again);
    EXPECT_EQ(textures->getTextureCount(), 0u);
    // An unknown key and a null texture are accepted and ignored; returning normally is all that
    // is asked of these two calls.
    textures->removeTextureForKey("never/cached.png");
    textures->removeTexture(nullptr);
}

TEST_F(ResourceCacheTest, SheetsInEveryFormatRegisterTheirFrames) {
    dir.write("sheets/pic.png", fixtureBytes("rgba_3x2.png"));
    dir.write("sheets/symbols.plist", kFormat2);
    // The oldest layout has no metadata and spells out each number under its own key. The original
    // width is given as -6 on purpose: the loader has to drop the sign, and 6 is expected below.
    dir.write("sheets/old.plist", R"(<plist><dict><key>frames</key><dict>
        <key>f0.png</key><dict><key>x</key><real>1</real><key>y</key><real>2</real><key>width</key><real>3</real>
        <key>height</key><real>4</real><key>offsetX</key><real>0.5</real><key>offsetY</key><real>-1</real>
        <key>originalWidth</key><real>-6</real><key>originalHeight</key><real>7</real></dict>
        </dict></dict></plist>)");
    dir.write("sheets/old.png", fixtureBytes("rgba_3x2.png"));
    // In this layout the rotated frame's textureRect holds the size as packed, {9,8}, while
    // spriteSize holds it upright, {8,9}.
    dir.write("sheets/v3.plist", R"(<plist><dict><key>frames</key><dict>
        <key>c1_01</key><dict><key>spriteSize</key><string>{8,9}</string><key>spriteOffset</key><string>{1,1}</string>
        <key>spriteSourceSize</key><string>{10,11}</string><key>textureRect</key><string>{{20,30},{9,8}}</string>
        <key>textureRotated</key><true/><key>aliases</key><array><string>coin_a</string></array></dict>
        </dict><key>metadata</key><dict><key>format</key><integer>3</integer></dict></dict></plist>)");

    LogCapture logs;
    frames->addSpriteFramesWithFile("sheets/symbols.plist");
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("sheets/symbols.plist"));
    EXPECT_TRUE(logs.contains("broken.png"));  // the malformed frame is skipped, the rest load
    EXPECT_FALSE(frames->hasSpriteFrame("broken.png"));
    SpriteFrame* l1 = frames->getSpriteFrameByName("L1.png");
    EXPECT_TRUE(l1->getRect().equals(Rect(2, 4, 30, 20)));
    EXPECT_TRUE(l1->isRotated());
    EXPECT_EQ(l1->getOffset(), Vec2(1, -2));
    EXPECT_EQ(l1->getOriginalSize(), Size(34, 26));
    EXPECT_EQ(l1->getName(), "L1.png");
    // The metadata says only pic.png, which is resolved beside the sheet, giving sheets/pic.png
    // and not art/pic.png.
    EXPECT_EQ(l1->getTexture(), textures->getTextureForKey("sheets/pic.png"));  // named by the metadata
    EXPECT_EQ(l1->getTexture()->getPixelsWide(), 3);
    EXPECT_FALSE(frames->getSpriteFrameByName("L2.png")->isRotated());

    frames->addSpriteFramesWithFile("sheets/old.plist");  // format 0, texture by the sheet's name
    SpriteFrame* f0 = frames->getSpriteFrameByName("f0.png");
    EXPECT_TRUE(f0->getRect().equals(Rect(1, 2, 3, 4)));
    EXPECT_EQ(f0->getOffset(), Vec2(0.5f, -1));
    EXPECT_EQ(f0->getOriginalSize(), Size(6, 7));
    EXPECT_EQ(f0->getTexture(), textures->getTextureForKey("sheets/old.png"));

    // The texture is passed by name because this sheet names none and there is no sheets/v3.png to
    // fall back on.
    frames->addSpriteFramesWithFile("sheets/v3.plist", "sheets/pic.png");
    SpriteFrame* c1 = frames->getSpriteFrameByName("c1_01");
    // The origin comes from textureRect and the size from spriteSize, so {{20,30},{9,8}} and {8,9}
    // give (20, 30, 8, 9).
    EXPECT_TRUE(c1->getRect().equals(Rect(20, 30, 8, 9)));
    EXPECT_TRUE(c1->isRotated());
    EXPECT_EQ(c1->getOriginalSize(), Size(10, 11));
    EXPECT_EQ(frames->getSpriteFrameByName("coin_a"), c1);
    // L1.png, L2.png, f0.png, c1_01 and coin_a: an alias counts as an entry of its own although it
    // shares the frame object.
    EXPECT_EQ(frames->getSpriteFrameCount(), 5u);
}

// Sheets given as text have no path from which a texture could be found, so the caller supplies
// it. Here sheets/pic.png is not written, which shows that the given texture is used instead of
// the one in the metadata.
TEST_F(ResourceCacheTest, SheetsFromABufferAndRemovalByFile) {
    dir.write("sheets/symbols.plist", kFormat2);
    Texture2D* zipTexture = textures->addImage("art/pic.png");
    // L2.png has a different rectangle here than in the first sheet, so the check below can tell
    // which of the two was kept.
    const std::string other = R"(<plist><dict><key>frames</key><dict><key>L2.png</key><dict>
        <key>frame</key><string>{{0,0},{1,1}}</string></dict><key>X.png</key><dict>
        <key>frame</key><string>{{0,0},{2,2}}</string></dict></dict>
        <key>metadata</key><dict><key>format</key><integer>1</integer></dict></dict></plist>)";

    frames->addSpriteFramesWithFileContent(kFormat2, zipTexture);  // as read out of a zip
    EXPECT_EQ(frames->getSpriteFrameByName("L1.png")->getTexture(), zipTexture);
    // A second sheet with a name already cached keeps the cached frame.
    frames->addSpriteFramesWithFileContent(other, zipTexture);
    EXPECT_TRUE(frames->getSpriteFrameByName("L2.png")->getRect().equals(Rect(40, 0, 10, 10)));
    EXPECT_EQ(frames->getSpriteFrameCount(), 3u);

    // Removal reads the frame names out of the text and drops those names, here L1.png and L2.png.
    frames->removeSpriteFramesFromFileContent(kFormat2);
    EXPECT_FALSE(frames->hasSpriteFrame("L1.png"));
    EXPECT_FALSE(frames->hasSpriteFrame("L2.png"));
    EXPECT_TRUE(frames->hasSpriteFrame("X.png"));  // another sheet's frame stays
    EXPECT_EQ(textures->getTextureForKey("art/pic.png"), zipTexture);  // and so does the texture

    frames->addSpriteFramesWithFile("sheets/symbols.plist", zipTexture);
    EXPECT_TRUE(frames->hasSpriteFrame("L1.png"));
    // Forgets the sheet as well as its frames; otherwise it would still be reported as loaded.
    frames->removeSpriteFramesFromFile("sheets/symbols.plist");
    EXPECT_FALSE(frames->hasSpriteFrame("L1.png"));
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("sheets/symbols.plist"));

    // X.png is the one frame left, and it was added with this texture, so the cache ends up empty.
    frames->removeSpriteFramesFromTexture(zipTexture);
    EXPECT_EQ(frames->getSpriteFrameCount(), 0u);
}

// Each bad input fails at a different stage: no file, XML cut off early, a well-formed sheet of
// unknown format, and text that is no plist together with a null texture. All must leave the cache
// empty.
TEST_F(ResourceCacheTest, UnknownFramesAndBadSheetsNeverCrash) {
    LogCapture logs;
    SpriteFrame* ph = frames->getSpriteFrameByName("reel_missing.png");
    ASSERT_NE(ph, nullptr);
    EXPECT_TRUE(ph->isPlaceholder());
    EXPECT_EQ(ph->getName(), "reel_missing.png");
    EXPECT_EQ(ph->getOriginalSize(), Size(Texture2D::kPlaceholderWidth, Texture2D::kPlaceholderHeight));
    // An unknown name is logged once and yields a usable frame of the placeholder texture's size,
    // so callers need no null check.
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_FALSE(frames->hasSpriteFrame("reel_missing.png"));  // a placeholder is not cached

    dir.write("sheets/bad.plist", "<plist><dict><key>frames</key>");
    dir.write("sheets/v9.plist", R"(<plist><dict><key>frames</key><dict><key>a</key><dict/></dict>
        <key>metadata</key><dict><key>format</key><integer>9</integer></dict></dict></plist>)");
    frames->addSpriteFramesWithFile("sheets/none.plist");
    frames->addSpriteFramesWithFile("sheets/bad.plist");
    frames->addSpriteFramesWithFile("sheets/v9.plist");
    frames->addSpriteFramesWithFileContent("not a plist", nullptr);
    // Removing a sheet that was never loaded, and whose file does not exist, is harmless.
    frames->removeSpriteFramesFromFile("sheets/none.plist");
    EXPECT_EQ(frames->getSpriteFrameCount(), 0u);
    EXPECT_TRUE(logs.contains("format 9"));
}

TEST_F(ResourceCacheTest, AnimationsAreKeptByName) {
    frames->addSpriteFramesWithFileContent(kFormat2, textures->addImage("art/pic.png"));
    // Two frames at 1.5 / 2 = 0.75 seconds each give the total of 1.5 checked below.
    Animation* coin = Animation::createWithSpriteFrames(
        std::vector<SpriteFrame*>{frames->getSpriteFrameByName("L1.png"), frames->getSpriteFrameByName("L2.png")},
        1.5f / 2);
    AnimationCache* animations = AnimationCache::getInstance();
    animations->addAnimation(coin, "CoinAnim1");
    EXPECT_EQ(animations->getAnimation("CoinAnim1"), coin);
    EXPECT_FLOAT_EQ(animations->getAnimation("CoinAnim1")->getDuration(), 1.5f);
    // Unlike sprite frames, an unknown animation gives null and no placeholder, so callers have to
    // check for it.
    EXPECT_EQ(animations->getAnimation("wild_animation"), nullptr);
    animations->removeAnimation("CoinAnim1");
    // The second removal finds nothing under the name and must do nothing.
    animations->removeAnimation("CoinAnim1");
    EXPECT_EQ(animations->getAnimation("CoinAnim1"), nullptr);
}

// The placeholder manifest: its file format, its look-ups, and the texture and sprite-frame caches
// sizing the placeholders of missing art by it and recording the names it lacks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ServicesTestSupport.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/MainQueue.h"
#include "engine/PlaceholderManifest.h"
#include "engine/Ref.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

using namespace engine;
using services_test::ScratchDir;

namespace {

const char* kManifest = R"(# a comment
frame loose 12 14                      # a frame of no known sheet
image Location_*/back.jpg 1152 784
image Location_2/back.jpg 10 20        # the exact name wins over the pattern
image "art/with blank.png" 30 40 color=112233 label=X1
image art/dark.png 960 640 color=000000a0
image art/mask.png 90 50 clear
sheet reels.plist
frame sym_a 100 60 label=A1 color=ff0000
frame sym_b 40 80
frame sym_c 100 80
sheet reels_3.plist reels_3_art.png
frame sym_a 100 90
sheet empty.plist
particle Location_*/glow.plist
)";

// Caches emptied, the scratch directory the one search path and the manifest above loaded.
class PlaceholderManifestTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedPaths = FileUtils::getInstance()->getSearchPaths();
        FileUtils::getInstance()->setSearchPaths({dir.path()});
        clearCaches();
        ASSERT_TRUE(manifest->loadFromString(kManifest));
    }
    void TearDown() override {
        clearCaches();
        manifest->clear();
        FileUtils::getInstance()->setSearchPaths(savedPaths);
    }
    static void clearCaches() {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        TextureCache::getInstance()->removeAllTextures();
        MainQueue::getInstance().drain();
        AutoreleasePool::getInstance().clear();
    }
    ScratchDir dir;
    std::vector<std::string> savedPaths;
    PlaceholderManifest* manifest = PlaceholderManifest::getInstance();
    TextureCache* textures = TextureCache::getInstance();
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
};

TEST_F(PlaceholderManifestTest, EntriesPatternsAndSheetGrids) {
    const auto* back = manifest->findImage("Location_17/back.jpg");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->size, Size(1152, 784));
    EXPECT_EQ(manifest->findImage("Location_2/back.jpg")->size, Size(10, 20));
    const auto* blank = manifest->findImage("art/with blank.png");
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->label, "X1");
    EXPECT_TRUE(blank->hasColor);
    EXPECT_EQ(blank->color, Color3B(0x11, 0x22, 0x33));
    EXPECT_EQ(manifest->findImage("art/dark.png")->alpha, 0xa0);
    EXPECT_TRUE(manifest->findImage("art/mask.png")->clear);
    EXPECT_EQ(manifest->findImage("art/none.png"), nullptr);

    // Three frames in a grid of two columns of the largest frame's cells, in file order.
    const auto* sheet = manifest->findSheet("reels.plist");
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->texture, "reels.png");
    EXPECT_EQ(sheet->size, Size(200, 160));
    EXPECT_EQ(manifest->findImage("reels.png")->size, Size(200, 160));
    EXPECT_EQ(manifest->findFrame("sym_b")->rect, Rect(100, 0, 40, 80));
    EXPECT_EQ(manifest->findFrame("sym_c")->rect, Rect(0, 80, 100, 80));
    // A frame name in two sheets finds the first; each sheet keeps its own.
    EXPECT_EQ(manifest->findFrame("sym_a")->size, Size(100, 60));
    EXPECT_EQ(manifest->findSheet("reels_3.plist")->texture, "reels_3_art.png");
    EXPECT_EQ(manifest->findImage("reels_3_art.png")->size, Size(100, 90));
    // A sheet without frames has no picture; a frame before the first sheet has no sheet.
    ASSERT_NE(manifest->findSheet("empty.plist"), nullptr);
    EXPECT_EQ(manifest->findImage("empty.png"), nullptr);
    EXPECT_EQ(manifest->findFrame("loose")->sheet, -1);
    EXPECT_EQ(manifest->findFrame("loose")->rect, Rect(0, 0, 12, 14));
    // What a placeholder draws: its frame's entry, or its picture's without a frame.
    EXPECT_EQ(manifest->findDrawn("sym_a", "reels.png")->label, "A1");
    EXPECT_EQ(manifest->findDrawn("", "art/mask.png"), manifest->findImage("art/mask.png"));
    EXPECT_EQ(manifest->findDrawn("nope", "reels.png"), nullptr);
    // A particle file is listed, with no picture.
    EXPECT_EQ(manifest->particles(), std::vector<std::string>{"Location_*/glow.plist"});
    EXPECT_EQ(manifest->findImage("Location_3/glow.plist"), nullptr);

    const struct {
        const char* pattern;
        const char* name;
        bool matches;
    } cases[] = {
        {"Location_*/a.png", "Location_3/a.png", true},    {"Location_*/a.png", "Location_123/a.png", true},
        {"Location_*/a.png", "Location_/a.png", false},    {"Location_*/a.png", "Location_x/a.png", false},
        {"Location_*/a.png", "Location_3/a.pngx", false},  {"pad*.png", "pad12.png", true},
        {"c*_0*", "c10_01", true},                         {"c*_0*", "c10_0", false},
        {"plain.png", "plain.png", true},                  {"plain.png", "plain.pn", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlaceholderManifest::matches(c.pattern, c.name), c.matches) << c.pattern << " / " << c.name;
}

TEST_F(PlaceholderManifestTest, AMalformedManifestIsRefusedWholeWithTheLineNamed) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"image a.png 10 10\npicture b.png 1 1\n", "line 2: unknown entry"},
        {"image a.png 10\n", "line 1: a name, a width and a height"},
        {"image a.png 0 10\n", "line 1: the size must be"},
        {"image a.png 10 9000\n", "line 1: the size must be"},
        {"image a.png 10 -4\n", "line 1: the size must be"},
        {"image a.png 10 10 color=12345\n", "unknown field \"color=12345\""},
        {"image a.png 10 10 shiny\n", "unknown field \"shiny\""},
        {"image a.png 10 10\nimage a.png 20 20\n", "line 2: picture \"a.png\" is named twice"},
        {"sheet s.plist\nframe f 1 1\nframe f 2 2\n", "line 3: frame \"f\" is named twice in its sheet"},
        {"sheet s.plist\nsheet s.plist\n", "sheet \"s.plist\" is named twice"},
        {"image \"a b.png 10 10\n", "line 1: a quoted name is not closed"},
        {"image s.png 4 4\nsheet s.plist\nframe f 1 1\n", "line 2: picture \"s.png\" is both an image and a sheet's picture"},
        {"particle p.plist 4 4\n", "line 1: a particle line names its file only"},
        {"particle p.plist\nparticle p.plist\n", "line 2: particle file \"p.plist\" is named twice"},
    };
    for (const auto& c : cases) {
        LogCapture logs;
        EXPECT_FALSE(manifest->loadFromString(c.text, "bad.txt")) << c.text;
        EXPECT_TRUE(manifest->empty()) << c.text;
        EXPECT_TRUE(logs.contains(c.why)) << c.text << (logs.lines().empty() ? "" : logs.lines().back());
    }
    LogCapture logs;
    EXPECT_FALSE(manifest->load("no/such/manifest.txt"));
    EXPECT_TRUE(logs.contains("no/such/manifest.txt"));

    // A file through the search paths.
    dir.write("res/manifest.txt", "image a.png 7 8\n");
    ASSERT_TRUE(manifest->load("res/manifest.txt"));
    EXPECT_EQ(manifest->getSource(), dir.file("res/manifest.txt"));
    EXPECT_EQ(manifest->findImage("a.png")->size, Size(7, 8));
}

TEST_F(PlaceholderManifestTest, TexturesOfMissingImagesTakeTheManifestsSize) {
    PlaceholderMissRecorder misses;
    LogCapture logs;
    Texture2D* back = textures->addImage("Location_4/back.jpg");
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isPlaceholder());
    EXPECT_EQ(back->getContentSize(), Size(1152, 784));
    EXPECT_TRUE(logs.lines().empty());
    EXPECT_TRUE(misses.empty());

    // A name the manifest lacks: the fixed size, a log line, and the recorder has it.
    Texture2D* unknown = textures->addImage("art/unknown.png");
    EXPECT_EQ(unknown->getContentSize(), Size(Texture2D::kPlaceholderWidth, Texture2D::kPlaceholderHeight));
    EXPECT_TRUE(logs.contains("art/unknown.png"));
    EXPECT_EQ(misses.names(), std::set<std::string>{"image art/unknown.png"});

    // A file holds its picture whatever the manifest says; an unreadable one keeps the
    // manifest's size and is logged.
    std::ifstream in(std::string(TEST_DATA_DIR) + "/engine/rgba_3x2.png", std::ios::binary);
    dir.write("art/dark.png", std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    dir.write("art/mask.png", "not a picture");
    EXPECT_EQ(textures->addImage("art/dark.png")->getContentSize(), Size(3, 2));
    EXPECT_FALSE(textures->addImage("art/dark.png")->isPlaceholder());
    Texture2D* broken = textures->addImage("art/mask.png");
    EXPECT_TRUE(broken->isPlaceholder());
    EXPECT_EQ(broken->getContentSize(), Size(90, 50));
    EXPECT_TRUE(logs.contains("art/mask.png"));
    EXPECT_EQ(misses.names().size(), 1u);
}

TEST_F(PlaceholderManifestTest, SheetsAndFramesNoFileHoldsComeFromTheManifest) {
    PlaceholderMissRecorder misses;
    LogCapture logs;

    // A frame asked for before its sheet is loaded: its size on its sheet's picture, not cached.
    SpriteFrame* early = frames->getSpriteFrameByName("sym_c");
    ASSERT_NE(early, nullptr);
    EXPECT_TRUE(early->isPlaceholder());
    EXPECT_EQ(early->getOriginalSize(), Size(100, 80));
    EXPECT_EQ(early->getRect(), Rect(0, 80, 100, 80));
    EXPECT_EQ(early->getTexture(), textures->addImage("reels.png"));
    EXPECT_EQ(early->getTexture()->getContentSize(), Size(200, 160));
    EXPECT_FALSE(frames->hasSpriteFrame("sym_c"));

    // The sheet registers its frames; the one of the 3-row sheet takes its own size.
    frames->addSpriteFramesWithFile("reels.plist");
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("reels.plist"));
    ASSERT_TRUE(frames->hasSpriteFrame("sym_b"));
    EXPECT_EQ(frames->getSpriteFrameByName("sym_b")->getRect(), Rect(100, 0, 40, 80));
    EXPECT_EQ(frames->getSpriteFrameByName("sym_a")->getTexture(), textures->addImage("reels.png"));
    frames->removeSpriteFramesFromFile("reels.plist");
    EXPECT_FALSE(frames->hasSpriteFrame("sym_a"));
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("reels.plist"));
    Texture2D* art = textures->addImage("elsewhere.png");
    frames->addSpriteFramesWithFile("reels_3.plist", art);
    EXPECT_EQ(frames->getSpriteFrameByName("sym_a")->getOriginalSize(), Size(100, 90));
    EXPECT_EQ(frames->getSpriteFrameByName("sym_a")->getTexture(), art);
    EXPECT_EQ(misses.names(), std::set<std::string>{"image elsewhere.png"});
    // A frame of no known sheet stands on the shared placeholder texture.
    EXPECT_EQ(frames->getSpriteFrameByName("loose")->getTexture(), textures->getPlaceholderTexture());
    EXPECT_EQ(frames->getSpriteFrameByName("loose")->getRect(), Rect(0, 0, 12, 14));
    logs.clear();

    // A sheet file on disk wins over the manifest.
    dir.write("reels.plist", R"(<plist version="1.0"><dict><key>frames</key><dict>
      <key>sym_real</key><dict><key>frame</key><string>{{0,0},{5,6}}</string></dict>
    </dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>)");
    frames->addSpriteFramesWithFile("reels.plist");
    EXPECT_TRUE(frames->hasSpriteFrame("sym_real"));
    EXPECT_FALSE(frames->hasSpriteFrame("sym_b"));

    // Names the manifest lacks: the fixed placeholder, a log line each, and recorded.
    SpriteFrame* unknown = frames->getSpriteFrameByName("no_frame");
    EXPECT_EQ(unknown->getOriginalSize(), Size(Texture2D::kPlaceholderWidth, Texture2D::kPlaceholderHeight));
    frames->addSpriteFramesWithFile("no_sheet.plist");
    EXPECT_TRUE(logs.contains("no_frame"));
    EXPECT_TRUE(logs.contains("no_sheet.plist"));
    EXPECT_EQ(misses.names(),
              (std::set<std::string>{"frame no_frame", "image elsewhere.png", "sheet no_sheet.plist"}));
}

TEST_F(PlaceholderManifestTest, RecordersNestAndEachSeesEveryMiss) {
    PlaceholderMissRecorder outer;
    {
        PlaceholderMissRecorder inner;
        frames->getSpriteFrameByName("first");
        EXPECT_EQ(inner.describe(), "frame first\n");
    }
    frames->getSpriteFrameByName("second");
    frames->getSpriteFrameByName("second");
    EXPECT_EQ(outer.describe(), "frame first\nframe second\n");
    outer.clear();
    EXPECT_TRUE(outer.empty());
    // Without a manifest every name is a miss.
    manifest->clear();
    textures->addImage("Location_4/back.jpg");
    EXPECT_EQ(outer.names(), std::set<std::string>{"image Location_4/back.jpg"});
}

}  // namespace

// Downloaded asset access: the zip names in the writable path, which locations and worlds come with
// the app, images read out of the zips in place, and the downloaded bonus-game list.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/UserDefault.h"

namespace {

// Gives a test its own writable directory and puts back the global state that asset access reads:
// the location index, the search paths, the caches and the bonus-game arrays. The functions under
// test are free functions that work on these globals, so whatever is left changed would reach
// later tests.
class AssetAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogQuiet(true);
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X characters.
        char pattern[] = "/tmp/asset-access-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        previousWritable = engine::FileUtils::getInstance()->getWritablePath();
        // Dropped before the path changes, so that no instance made under the old writable path
        // stays in use. TearDown does the same before it goes back.
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(dir);
        previousLocation = locationIndex;
        previousSearchPaths = engine::FileUtils::getInstance()->getSearchPaths();
        engine::TextureCache::getInstance()->removeAllTextures();
        for (int i = 0; i < kBonusGameNameSlots; ++i) {
            // The slots start with texts that name their own index, so a test can tell an entry
            // that was left alone ("key2") from one that was emptied or overwritten.
            locationKeys[i] = "key" + std::to_string(i);
            bonusGameNames[i] = "name" + std::to_string(i);
        }
    }
    void TearDown() override {
        locationIndex = previousLocation;
        // The pool goes first because sprites and batch nodes made by a test may still hold
        // textures and frames. The directory is deleted last, when neither the search paths nor
        // the writable path point into it.
        engine::AutoreleasePool::getInstance().clear();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::FileUtils::getInstance()->setSearchPaths(previousSearchPaths);
        engine::UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(previousWritable);
        std::filesystem::remove_all(dir);
        for (int i = 0; i < kBonusGameNameSlots; ++i) locationKeys[i].clear(), bonusGameNames[i].clear();
        engine::setLogQuiet(false);
    }

    // A PNG of the given size, as file bytes.
    std::string pngBytes(int width, int height) {
        // Four bytes a pixel, with the value 200 throughout: 8 by 6 gives 192 bytes. The tests
        // tell pictures apart by their size, so the content does not matter.
        std::vector<unsigned char> rgba(static_cast<size_t>(width * height * 4), 200);
        engine::Image image;
        EXPECT_TRUE(image.initWithRawData(rgba.data(), rgba.size(), width, height));
        // The PNG is made by way of a file in the test directory and read back. The file is
        // removed again because one test goes through this directory and accepts nothing but its
        // two zips.
        const std::string path = dir + "/picture.png";
        EXPECT_TRUE(image.saveToFile(path, false));
        std::string bytes = engine::FileUtils::getInstance()->getStringFromFile(path);
        std::filesystem::remove(path);
        return bytes;
    }

    // Builds a zip from pairs of member name and content, replacing a file that is already there.
    // It returns void because the ASSERT macros need that; when one fails it leaves this helper,
    // not the calling test.
    static void writeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& members) {
        int error = 0;
        zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_NE(z, nullptr);
        for (const auto& [name, bytes] : members) {
            // The 0 tells libzip that the buffer stays ours, and it is not copied. The bytes are
            // read in zip_close, so members has to live until then, which the caller's argument
            // does.
            zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
            ASSERT_GE(zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
        }
        // The archive is written here and not while members are being added, so a failure to write
        // shows up at this point.
        ASSERT_EQ(zip_close(z), 0);
    }

    std::string dir;
    std::string previousWritable;
    int previousLocation = 0;
    std::vector<std::string> previousSearchPaths;
};

TEST_F(AssetAccessTest, ZipNamesInTheWritablePath) {
    // Location zips are numbered from 1 while rows count from 0: row 0 gives _1 and row 24 gives
    // _25. A world number goes into the name unchanged, so world 2 gives _2.
    EXPECT_EQ(getLocationAssetsZipFile(0), dir + "/assets_location_32_1.zip");
    EXPECT_EQ(getLocationAssetsZipFile(24), dir + "/assets_location_32_25.zip");
    EXPECT_EQ(getWorldAssetsZipFile(2), dir + "/assets_world_32_2.zip");
    EXPECT_FALSE(isLocationAssetDownloaded(3));
    // One letter is no zip, and the location still counts as downloaded: the check looks for the
    // file and does not open it. Whether the content can be read has to be settled earlier, when
    // the download is saved.
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile("x", getLocationAssetsZipFile(3)));
    EXPECT_TRUE(isLocationAssetDownloaded(3));
}

TEST_F(AssetAccessTest, BuiltInLocationsAndWorlds) {
    for (int world : {0, 3, 4}) EXPECT_TRUE(WorldAssetBuiltIn(world)) << world;
    for (int world : {1, 2}) EXPECT_FALSE(WorldAssetBuiltIn(world)) << world;
    locationIndex = 0;  // its art comes with the app
    EXPECT_TRUE(LocationAssetBuiltIn());
    locationIndex = 1;
    EXPECT_FALSE(LocationAssetBuiltIn());
    locationIndex = 25;
    EXPECT_FALSE(LocationAssetBuiltIn());
    // Still at index 25, which is not built in and has no zip in the directory, so there is
    // nothing to read from.
    EXPECT_EQ(LocationLoadImage("Location_2/anything.png"), nullptr);
}

TEST_F(AssetAccessTest, WorldOfALocationRow) {
    // The cases fit row / 5 + 1 without the flag and (row - 1) / 5 + 1 with it, so the flag
    // matters just where a group of five begins. Row 5 is world 2 without it and 4 / 5 + 1 = 1
    // with it; row 7 is world 2 either way.
    const struct { int row; bool flag; int world; } cases[] = {
        {7, false, 2}, {7, true, 2}, {5, false, 2}, {5, true, 1}, {10, false, 3}, {10, true, 2}, {0, false, 1},
        {4, true, 1},  {24, false, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(worldNumberForRow(c.row, c.flag), c.world) << c.row << " " << c.flag;
}

TEST_F(AssetAccessTest, ImagesAreReadOutOfTheZipsInPlace) {
    locationIndex = 4;  // row 4: the zip numbered 5, the asset folder of kind 3 + 1
    // The second member is there to be found but cannot be decoded, which is a different failure
    // from a name the zip does not have. Both give null.
    writeZip(getLocationAssetsZipFile(4), {{"Location_4/bg.png", pngBytes(8, 6)}, {"Location_4/bad.png", "not a png"}});
    writeZip(getWorldAssetsZipFile(2), {{"World2/character_05_lock.png", pngBytes(3, 2)}});

    engine::Image* image = LocationLoadImage("Location_4/bg.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 8);
    EXPECT_EQ(image->getHeight(), 6);
    // The caller owns the image it gets and has to release it.
    image->release();
    EXPECT_EQ(LocationLoadImage("Location_4/missing.png"), nullptr);
    EXPECT_EQ(LocationLoadImage("Location_4/bad.png"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(dir + "/Location_4")) << "nothing is unpacked";

    // World images take the world number as an argument and do not look at locationIndex.
    image = WorldLoadImage("World2/character_05_lock.png", 2);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 3);
    image->release();
    EXPECT_EQ(WorldLoadImage("World2/character_05_lock.png", 3), nullptr);  // no such zip
}

TEST_F(AssetAccessTest, DownloadedZipIsSavedOnlyWhenReadable) {
    const std::string source = dir + "/source.zip";
    writeZip(source, {{"World2/a.png", pngBytes(2, 2)}});
    const std::string good = engine::FileUtils::getInstance()->getStringFromFile(source);
    const std::string target = getWorldAssetsZipFile(2);
    // A zip ends with its central directory and the end record that points to it. Ten missing
    // bytes cut into that record, so this stands for a download that broke off shortly before the
    // end.
    EXPECT_FALSE(writeDownloadedZip(good.data(), good.size() - 10, target));
    EXPECT_FALSE(writeDownloadedZip("", 0, target));
    // A refused download must not leave a file under the target name, because a file that merely
    // exists there already counts as downloaded.
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_TRUE(writeDownloadedZip(good.data(), good.size(), target));
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(target), good);
    // Nothing but the zip is left beside it.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "source.zip" || name == "assets_world_32_2.zip") << name;
    }
}

TEST_F(AssetAccessTest, DownloadedLocationTexturesComeFromTheZipOnceAndStayCached) {
    locationIndex = 4;
    const std::string zip = getLocationAssetsZipFile(4);
    writeZip(zip, {{"Location_4/bg.png", pngBytes(8, 6)}});
    engine::Texture2D* first = LocationLoadTexture("Location_4/bg.png");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPixelsWide(), 8);
    // The cache key is the member name as the caller gives it, without the path of the zip. Two
    // zips with a member of the same name therefore share one cache entry.
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("Location_4/bg.png"), first);
    // The second load reads no zip: it is gone and the cached texture still answers.
    std::filesystem::remove(zip);
    EXPECT_EQ(LocationAddImage("Location_4/bg.png"), first);

    // The zip is already gone, so the sprite and the batch node can be made from the cached
    // texture alone.
    engine::Sprite* sprite = LocationLoadSprite("Location_4/bg.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture(), first);
    engine::SpriteBatchNode* batch = LocationCreateSpriteBatchNode("Location_4/bg.png", 100);
    ASSERT_NE(batch, nullptr);
    EXPECT_EQ(batch->getTexture(), first);

    // No zip and nothing cached: nothing, and no package file stands in.
    EXPECT_EQ(LocationLoadTexture("Location_4/other.png"), nullptr);
    EXPECT_EQ(LocationLoadSprite("Location_4/other.png"), nullptr);
    EXPECT_EQ(LocationCreateSpriteBatchNode("Location_4/other.png", 29), nullptr);
}

TEST_F(AssetAccessTest, BuiltInLocationNeverOpensAZip) {
    locationIndex = 0;
    // The zip holds a picture under exactly the name that is asked for, 8 wide, so a width of 8
    // would give away that it had been opened.
    writeZip(getLocationAssetsZipFile(0), {{"Location_2/bg.png", pngBytes(8, 6)}});
    engine::Texture2D* texture = LocationLoadTexture("Location_2/bg.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->getPixelsWide(), 8) << "the package's file (here: missing, a placeholder), not the zip's";
    engine::Sprite* sprite = LocationLoadSprite("Location_2/bg.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_NE(sprite->getTexture()->getPixelsWide(), 8);
    EXPECT_NE(LocationCreateSpriteBatchNode("Location_2/bg.png", 5), nullptr);
}

TEST_F(AssetAccessTest, WorldSpritesComeFromThePackageFirstThenFromTheRowsWorldZip) {
    const std::string name = "World3/character_10_lock.png";
    // Both zips have a member of the same name, and the widths 3 and 5 tell them apart. Row 10
    // belongs to world 3 without the flag and to world 2 with it, so the two loads below must read
    // different zips.
    writeZip(getWorldAssetsZipFile(3), {{name, pngBytes(3, 2)}});
    writeZip(getWorldAssetsZipFile(2), {{name, pngBytes(5, 4)}});
    engine::Sprite* sprite = WorldLoadSprite(name, 10, false);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 3);
    // Needed because the cache knows the texture by its name alone: without this the second load
    // would get the 3 wide picture of world 3 again.
    engine::TextureCache::getInstance()->removeAllTextures();
    sprite = WorldLoadSprite(name, 10, true);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getTexture()->getPixelsWide(), 5);
    EXPECT_EQ(WorldLoadSprite("World3/missing.png", 10, false), nullptr);
    EXPECT_EQ(WorldLoadTexture("World3/missing.png", 3), nullptr);

    // A file of that name in the package wins over the zip, whatever the world.
    engine::TextureCache::getInstance()->removeAllTextures();
    const std::string package = dir + "/package";
    std::filesystem::create_directories(package + "/World3");
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(pngBytes(7, 7), package + "/" + name));
    engine::FileUtils::getInstance()->setSearchPaths({package});
    sprite = WorldLoadSprite(name, 10, false);
    ASSERT_NE(sprite, nullptr);
    // The zip of world 3 is still in place with its 3 wide picture, so another width means that
    // the zip was not used.
    EXPECT_NE(sprite->getTexture()->getPixelsWide(), 3);
}

// A sprite sheet with two 4 x 4 frames side by side.
std::string sheetText(const std::string& first, const std::string& second) {
    // One entry of the frames dictionary: a 4 by 4 cut from the top edge of the picture, starting
    // at x, neither rotated nor trimmed.
    auto frame = [](const std::string& name, int x) {
        return "<key>" + name + "</key><dict><key>frame</key><string>{{" + std::to_string(x) +
               ",0},{4,4}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
               "<key>sourceSize</key><string>{4,4}</string></dict>";
    };
    // The metadata does not name a picture, so the loader has to derive it from the name of the
    // sheet: Sheet.plist goes with Sheet.png. The frames start at 0 and 4, which is why the tests
    // pair this with a picture 8 wide and 4 high.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>frames</key><dict>" +
           frame(first, 0) + frame(second, 4) +
           "</dict><key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>\n";
}

TEST_F(AssetAccessTest, DownloadedSheetsAddTheirFramesOnTheZipsTexture) {
    locationIndex = 4;
    // One complete pair, one sheet without its picture and one picture without its sheet, so that
    // either half can be missing.
    writeZip(getLocationAssetsZipFile(4), {{"Location_4/ReelSymbols.plist", sheetText("L1.png", "L2.png")},
                                           {"Location_4/ReelSymbols.png", pngBytes(8, 4)},
                                           {"Location_4/NoImage.plist", sheetText("N1.png", "N2.png")},
                                           {"Location_4/NoSheet.png", pngBytes(8, 4)}});
    auto* frames = engine::SpriteFrameCache::getInstance();
    EXPECT_TRUE(LocationAddSpriteFramesWithFile("Location_4/ReelSymbols.plist"));
    ASSERT_TRUE(frames->hasSpriteFrame("L1.png"));
    ASSERT_TRUE(frames->hasSpriteFrame("L2.png"));
    engine::Texture2D* texture = engine::TextureCache::getInstance()->getTextureForKey("Location_4/ReelSymbols.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("L2.png")->getTexture(), texture);
    // The second frame starts 4 pixels in, which shows that the rectangle was read from the sheet
    // and is not that of the whole picture.
    EXPECT_EQ(frames->getSpriteFrameByName("L2.png")->getRect().origin.x, 4);

    // A sheet whose picture, or whose own member, the zip lacks adds nothing.
    const size_t count = frames->getSpriteFrameCount();
    EXPECT_FALSE(LocationAddSpriteFramesWithFile("Location_4/NoImage.plist"));
    EXPECT_FALSE(LocationAddSpriteFramesWithFile("Location_4/NoSheet.plist"));
    EXPECT_FALSE(LocationAddSpriteFramesWithFile("Location_4/NotASheet.png"));
    // The frame count is compared as well as the results, because a sheet that fails must not
    // leave some of its frames behind.
    EXPECT_EQ(frames->getSpriteFrameCount(), count);

    // Removing the frames keeps the texture cached.
    EXPECT_TRUE(LocationRemoveSpriteFramesWithFile("Location_4/ReelSymbols.plist"));
    EXPECT_FALSE(frames->hasSpriteFrame("L1.png"));
    EXPECT_FALSE(frames->hasSpriteFrame("L2.png"));
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("Location_4/ReelSymbols.png"), texture);
    // Removing a sheet that the zip does not have counts as success, so the result does not tell
    // whether frames were removed.
    EXPECT_TRUE(LocationRemoveSpriteFramesWithFile("Location_4/Missing.plist"));

    // No zip at all.
    std::filesystem::remove(getLocationAssetsZipFile(4));
    // The texture outlived the removal of its frames, so it has to go too; now neither the zip nor
    // the cache can supply the sheet.
    engine::TextureCache::getInstance()->removeAllTextures();
    EXPECT_FALSE(LocationAddSpriteFramesWithFile("Location_4/ReelSymbols.plist"));
    EXPECT_EQ(LocationGetParticleSystemQuad("Location_4/star.plist"), nullptr);
}

TEST_F(AssetAccessTest, BuiltInSheetsComeFromThePackage) {
    locationIndex = 0;
    const std::string package = dir + "/package";
    std::filesystem::create_directories(package + "/Location_2");
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(sheetText("P1.png", "P2.png"),
                                                                    package + "/Location_2/Sheet.plist"));
    ASSERT_TRUE(engine::FileUtils::getInstance()->writeStringToFile(pngBytes(8, 4), package + "/Location_2/Sheet.png"));
    // The package is looked up through the search paths, so a directory of the test can play its
    // part. No zip is written here, which leaves this directory as the source of the frames.
    // TearDown puts the old paths back.
    engine::FileUtils::getInstance()->setSearchPaths({package});
    EXPECT_TRUE(LocationAddSpriteFramesWithFile("Location_2/Sheet.plist"));
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("P1.png"));
    EXPECT_TRUE(LocationRemoveSpriteFramesWithFile("Location_2/Sheet.plist"));
    EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("P1.png"));
}

TEST_F(AssetAccessTest, ParticleDefinitionsFromTheZip) {
    locationIndex = 4;
    const std::string definition =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>maxParticles</key><integer>40</integer><key>duration</key><real>-1</real>"
        "<key>emitterType</key><integer>0</integer><key>particleLifespan</key><real>1</real>"
        "</dict></plist>\n";
    // The broken definition is a member that exists but is no property list. It must give null
    // just like a missing one, and not a particle system with default values.
    writeZip(getLocationAssetsZipFile(4), {{"Location_4/star.plist", definition}, {"Location_4/broken.plist", "x"}});
    engine::ParticleSystemQuad* particles = LocationGetParticleSystemQuad("Location_4/star.plist");
    ASSERT_NE(particles, nullptr);
    // The 40 is maxParticles from the definition, so the values were really taken from the zip.
    EXPECT_EQ(particles->getTotalParticles(), 40);
    EXPECT_EQ(LocationGetParticleSystemQuad("Location_4/broken.plist"), nullptr);
    EXPECT_EQ(LocationGetParticleSystemQuad("Location_4/missing.plist"), nullptr);
}

// Joins ready-made elements into a property list. They go in as raw XML, so a test can also pass
// an element that is not a dictionary.
std::string bonusList(const std::vector<std::string>& entries) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<array>\n";
    for (const auto& e : entries) text += e + "\n";
    return text + "</array>\n</plist>\n";
}

// A complete element with both members. The texts are not escaped, so they must not contain
// characters such as & or <.
std::string entry(const std::string& id, const std::string& name) {
    return "<dict><key>id</key><string>" + id + "</string><key>bonusname</key><string>" + name + "</string></dict>";
}

TEST_F(AssetAccessTest, BonusGameListFillsTheEntriesItReaches) {
    // The place in the array decides the slot. The third element is skipped but still uses up its
    // place, so "gold" lands in slot 3 and slot 2 keeps its text.
    const std::string list = bonusList({entry("rainforest", "Jungle Hunt"), "<dict><key>id</key><string>olympus</string></dict>",
                                        "<string>not a dictionary</string>", entry("gold", "Smash")});
    EXPECT_TRUE(saveBonusGameNames(list, "bonus_games.plist"));
    EXPECT_EQ(locationKeys[0], "rainforest");
    EXPECT_EQ(bonusGameNames[0], "Jungle Hunt");
    EXPECT_EQ(locationKeys[1], "olympus");
    EXPECT_EQ(bonusGameNames[1], "") << "a missing member gives the empty text";
    EXPECT_EQ(locationKeys[2], "key2") << "an element that is not a dictionary changes nothing";
    EXPECT_EQ(locationKeys[3], "gold");
    // Slots past the end of the list keep what they had, so a shorter list does not clear the
    // rest.
    EXPECT_EQ(locationKeys[4], "key4");
    EXPECT_EQ(bonusGameNames[23], "name23");
    // The file holds the downloaded text unchanged, including the elements that could not be used.
    EXPECT_EQ(engine::FileUtils::getInstance()->getStringFromFile(dir + "/bonus_games.plist"), list);
}

TEST_F(AssetAccessTest, BonusGameListIsBoundedAndReadBackFromTheFile) {
    std::vector<std::string> entries;
    // Thirty entries run past slot 23, the highest one these tests read, so the list is longer
    // than what the arrays are checked for.
    for (int i = 0; i < 30; ++i) entries.push_back(entry("theme" + std::to_string(i), "bonus" + std::to_string(i)));
    EXPECT_TRUE(saveBonusGameNames(bonusList(entries), "bonus_games.plist"));
    EXPECT_EQ(locationKeys[23], "theme23");
    EXPECT_EQ(bonusGameNames[23], "bonus23");

    // Text that is no property list leaves every entry as it was.
    EXPECT_TRUE(saveBonusGameNames("garbage", "bonus_games.plist"));
    // "theme0" comes from the list saved before. The call with the garbage still returned true:
    // the result says that the text was saved, not that entries were found in it.
    EXPECT_EQ(locationKeys[0], "theme0");

    // The name must stay inside the writable path.
    for (const char* name : {"../bonus_games.plist", "sub/bonus.plist", "", ".."}) {
        // A step upwards, a subdirectory, an empty name and the parent directory itself: the name
        // has to be a plain file name. The list passed along is valid, so the name is the reason
        // for the refusal.
        EXPECT_FALSE(saveBonusGameNames(bonusList({entry("x", "y")}), name)) << name;
    }
    // Slot 0 would read "x" if a refused call had still taken over its list.
    EXPECT_EQ(locationKeys[0], "theme0");
}

}  // namespace

/*
 * Serves game art by relative name, either from the app package or from zips in the writable path,
 * and stores downloaded zips and the bonus-game list. Location calls share the global
 * locationIndex, which must be set first: LocationAssetBuiltIn looks up its row and decides the
 * route. On the zip route a member is read into memory, decoded and put into the engine's texture
 * cache, from which sprites, batch nodes and sheet frames take their texture. World art takes its
 * zip from a world number passed in or worked out from a row.
 */
#include "catalogue/AssetAccess.h"

#include <cstdio>
#include <exception>

#include "catalogue/Globals.h"
#include "catalogue/Rules.h"
#include "catalogue/ServerConfig.h"
#include "catalogue/Tables.h"
#include "engine/Data.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "engine/Value.h"
#include "engine/ZipFile.h"

std::string locationKeys[kBonusGameNameSlots];
std::string bonusGameNames[kBonusGameNameSlots];

namespace {

// The pattern needs two %d, first the app version and then the number. Because the version is part
// of the name, a zip saved under another version is not found.
std::string zipName(const char* pattern, int number) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, kAppVersion, number);
    return engine::FileUtils::getInstance()->getWritablePath() + name;
}

engine::Image* imageFromZip(const std::string& zipPath, const std::string& name) {
    engine::Data bytes = engine::FileUtils::getInstance()->getDataFromZip(zipPath, name);
    if (bytes.isNull() || bytes.isEmpty()) return nullptr;
    // The new image starts with one reference. It goes to the caller on success and is released
    // here when decoding fails.
    auto* image = new engine::Image();
    if (!image->initWithImageData(bytes.getBytes(), bytes.getSize())) {
        image->release();
        return nullptr;
    }
    return image;
}

// The texture cached under the name, or the image decoded from the zip and cached under the name.
engine::Texture2D* textureFromZip(const std::string& name, engine::Image* (*load)(const std::string&, int), int number) {
    // The name alone is the cache key, without the zip or its number. Members of different zips
    // therefore need different names, or the one cached first is returned for both.
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    if (engine::Texture2D* cached = cache->getTextureForKey(name)) return cached;
    engine::Image* image = load(name, number);
    if (image == nullptr) return nullptr;
    engine::Texture2D* texture = cache->addImage(image, name);
    // Drops the reference the loader handed over, since only the texture is needed from here on;
    // without it each decoded image would leak.
    image->release();
    return texture;
}

// Gives LocationLoadImage the signature textureFromZip expects; the number is ignored because the
// location comes from locationIndex.
engine::Image* locationImage(const std::string& name, int) { return LocationLoadImage(name); }

constexpr size_t kBatchCapacity = engine::SpriteBatchNode::kDefaultCapacity;  // 29

// The name is appended to the writable path, so separators and dot names are refused to keep the
// file directly in that folder: "list.plist" passes, "../list.plist" does not. An embedded zero
// character would cut the path short where it is used as a C string.
bool isPlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string textMember(const engine::ValueMap& map, const char* key) {
    const engine::Value& v = engine::valueForKey(map, key);
    // A member of another type, such as a number, gives the empty text instead of being converted.
    return v.isString() ? v.asString() : std::string();
}

}  // namespace

std::string getWorldAssetsZipFile(int worldNumber) { return zipName("assets_world_%d_%d.zip", worldNumber); }

std::string getLocationAssetsZipFile(int row) { return zipName("assets_location_%d_%d.zip", row + 1); }

bool isLocationAssetDownloaded(int row) {
    return engine::FileUtils::getInstance()->isFileExist(getLocationAssetsZipFile(row));
}

bool LocationAssetBuiltIn() {
    // A row outside the table gives false and so leads callers to the zip route, where the loaders
    // test the row again and return null.
    const LocationRecord* record = locationAt(locationIndex);
    return record != nullptr && record->zipUrl[0] == '\0';
}

bool WorldAssetBuiltIn(int worldIndex) { return worldIndex == 0 || worldIndex > 2; }

int worldNumberForRow(int row, bool flag) {
    // With five rows per world, row 7 belongs to world 2 either way, while row 5 gives 2 without
    // the flag and 1 with it.
    const int q = row / kSlotsPerWorld;
    const int r = row % kSlotsPerWorld;
    if (r != 0) return q + 1;
    return flag ? q : q + 1;
}

engine::Image* LocationLoadImage(const std::string& name) {
    // Keeps an invalid row from being turned into a zip name.
    if (locationAt(locationIndex) == nullptr) return nullptr;
    return imageFromZip(getLocationAssetsZipFile(locationIndex), name);
}

engine::Image* WorldLoadImage(const std::string& name, int worldNumber) {
    return imageFromZip(getWorldAssetsZipFile(worldNumber), name);
}

engine::Texture2D* LocationLoadTexture(const std::string& name) {
    if (LocationAssetBuiltIn()) return engine::TextureCache::getInstance()->addImage(name);
    return textureFromZip(name, &locationImage, 0);
}

engine::Texture2D* LocationAddImage(const std::string& name) { return LocationLoadTexture(name); }

engine::Texture2D* WorldLoadTexture(const std::string& name, int worldNumber) {
    return textureFromZip(name, &WorldLoadImage, worldNumber);
}

engine::Sprite* LocationLoadSprite(const std::string& name) {
    if (LocationAssetBuiltIn()) return engine::Sprite::create(name);
    engine::Texture2D* texture = LocationLoadTexture(name);
    return texture != nullptr ? engine::Sprite::createWithTexture(texture) : nullptr;
}

engine::Sprite* WorldLoadSprite(const std::string& name, int row, bool flag) {
    // The package is asked for the file itself, not through WorldAssetBuiltIn, so a zip is opened
    // only when the package lacks the name and the texture is not cached.
    if (!engine::FileUtils::getInstance()->fullPathForFilename(name).empty()) return engine::Sprite::create(name);
    engine::Texture2D* texture = WorldLoadTexture(name, worldNumberForRow(row, flag));
    return texture != nullptr ? engine::Sprite::createWithTexture(texture) : nullptr;
}

engine::SpriteBatchNode* LocationCreateSpriteBatchNode(const std::string& name, int capacity) {
    (void)capacity;  // every batch starts with room for 29 children
    if (LocationAssetBuiltIn()) return engine::SpriteBatchNode::create(name, kBatchCapacity);
    engine::Texture2D* texture = LocationLoadTexture(name);
    return texture != nullptr ? engine::SpriteBatchNode::createWithTexture(texture, kBatchCapacity) : nullptr;
}

namespace {

// The member of the current location's zip; null Data when the row, the zip or the member is missing.
engine::Data locationMember(const std::string& name) {
    // The same row test as in LocationLoadImage, for members that are wanted as raw bytes.
    if (locationAt(locationIndex) == nullptr) return engine::Data();
    return engine::FileUtils::getInstance()->getDataFromZip(getLocationAssetsZipFile(locationIndex), name);
}

}  // namespace

bool LocationAddSpriteFramesWithFile(const std::string& plist) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    if (LocationAssetBuiltIn()) {
        frames->addSpriteFramesWithFile(plist);
        return true;
    }
    const size_t suffix = plist.rfind(".plist");
    if (suffix == std::string::npos) {
        engine::log("LocationAddSpriteFramesWithFile: \"%s\" is not a sheet name", plist.c_str());
        return false;
    }
    // The 6 is the length of ".plist"; text after the suffix is kept. "Location_1/a.plist" becomes
    // "Location_1/a.png".
    const std::string imageName = plist.substr(0, suffix) + ".png" + plist.substr(suffix + 6);
    engine::Texture2D* texture = LocationLoadTexture(imageName);
    // Frames are added only once both texture and sheet are at hand. If the sheet turns out to be
    // missing, the texture just loaded stays in the cache although the result is false.
    if (texture == nullptr) return false;
    const engine::Data sheet = locationMember(plist);
    if (sheet.isNull()) return false;
    frames->addSpriteFramesWithFileContent(sheet.asString(), texture);
    return true;
}

bool LocationRemoveSpriteFramesWithFile(const std::string& plist) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    if (LocationAssetBuiltIn()) {
        frames->removeSpriteFramesFromFile(plist);
        return true;
    }
    // The sheet is read again to learn which frames to remove, so call this while locationIndex
    // still names the location that added them. If the zip can no longer be read, the frames stay
    // cached and the result is still true.
    const engine::Data sheet = locationMember(plist);
    if (!sheet.isNull()) frames->removeSpriteFramesFromFileContent(sheet.asString());
    return true;
}

engine::ParticleSystemQuad* LocationGetParticleSystemQuad(const std::string& plist) {
    if (LocationAssetBuiltIn()) return engine::ParticleSystemQuad::create(plist);
    const engine::Data bytes = locationMember(plist);
    if (bytes.isNull()) return nullptr;
    // The parser gets the bytes with their size, so the member needs no terminating zero.
    const engine::ValueMap definition = engine::FileUtils::getInstance()->getValueMapFromData(
        reinterpret_cast<const char*>(bytes.getBytes()), bytes.getSize());
    // An empty map means there is nothing to build from, so no particle system is attempted.
    if (definition.empty()) return nullptr;
    return engine::ParticleSystemQuad::create(definition);
}

bool writeDownloadedZip(const void* bytes, size_t size, const std::string& fullPath) {
    if (bytes == nullptr || size == 0) {
        engine::log("asset download for %s is empty; not saved", fullPath.c_str());
        return false;
    }
    {
        // A zip keeps its directory of members at the end, so a body cut short does not open. The
        // test matters because isLocationAssetDownloaded only looks for the file: a broken one
        // saved here would count as downloaded. Opening does not prove that each member decodes.
        engine::ZipFile zip(bytes, size);
        if (!zip.isOpen()) {
            engine::log("asset download for %s is not a readable zip (%zu bytes); not saved", fullPath.c_str(), size);
            return false;
        }
    }
    // The file utilities write a temporary file beside the path and rename it over the path.
    if (!engine::FileUtils::getInstance()->writeDataToFile(bytes, size, fullPath)) {
        engine::log("asset download could not be written to %s", fullPath.c_str());
        return false;
    }
    return true;
}

bool saveBonusGameNames(const std::string& content, const std::string& fileName) {
    if (!isPlainFileName(fileName)) {
        engine::log("saveBonusGameNames: \"%s\" is not a plain file name", fileName.c_str());
        return false;
    }
    try {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        const std::string path = files->getWritablePath() + fileName;
        // A failed write is not an error here: the list is read back from whatever the file holds.
        if (!files->writeStringToFile(content, path)) engine::log("saveBonusGameNames: could not write %s", path.c_str());
        // The arrays are filled from the file, not from content. After a failed write an older
        // list at that path is used, and if nothing can be read no entry changes and the result is
        // still true.
        const engine::ValueVector list = files->getValueVectorFromFile(path);
        // Limits the loop to the size of the arrays: a list of 30 fills 24 entries and the other 6
        // are only logged.
        const size_t n = list.size() < static_cast<size_t>(kBonusGameNameSlots) ? list.size()
                                                                                 : static_cast<size_t>(kBonusGameNameSlots);
        for (size_t i = 0; i < n; ++i) {
            // Skipping keeps the index in step with the list, so element 3 fills entry 3 even when
            // element 2 is not a dictionary.
            if (!list[i].isMap()) continue;
            const engine::ValueMap& entry = list[i].asValueMap();
            locationKeys[i] = textMember(entry, "id");
            bonusGameNames[i] = textMember(entry, "bonusname");
        }
        if (list.size() > n) engine::log("saveBonusGameNames: %zu entries beyond the %d kinds ignored", list.size() - n,
                                         kBonusGameNameSlots);
        return true;
    } catch (const std::exception& e) {
        engine::log("saveBonusGameNames: %s", e.what());
        return false;
    }
}

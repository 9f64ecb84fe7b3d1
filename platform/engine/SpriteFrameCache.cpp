/*
 * Maps names to sprite frames and holds one reference per name. A sheet is read from its file into
 * a ValueMap, addSheet turns each entry into a frame through readFrame, and addSpriteFrame stores
 * it; when no file holds the sheet, addManifestSheet fills the map with placeholder frames from
 * the manifest instead. Names already cached win over later sheets. _loadedFiles records the
 * sheets added by file name, and removing a sheet or clearing the cache drops that record. A
 * lookup by name gives a frame even when nothing is cached under it.
 */
#include "engine/SpriteFrameCache.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PlaceholderManifest.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

// The numbers of a sheet's geometry text ("{x,y}" or "{{x,y},{w,h}}"), in order.
std::vector<float> numbersIn(const std::string& text) {
    // Everything that cannot start a number is skipped, so braces, commas and spaces need no
    // parsing: "{{2,3},{40,50}}" gives 2, 3, 40, 50. The callers tell a point from a rectangle by
    // the count alone.
    std::vector<float> numbers;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot starts no number and strtof does not advance; stepping over it by
            // hand keeps the loop from running forever.
            if (end == p) {
                ++p;
                continue;
            }
            // A number too large for a float, such as 1e99, comes back infinite and is stored as
            // 0, which keeps the count right and infinities out of the geometry.
            numbers.push_back(std::isfinite(v) ? v : 0.0f);
            p = end;
        } else {
            ++p;
        }
    }
    return numbers;
}

// Exactly two numbers are needed; on any other count the result is false and out keeps its old
// value. sizeFrom and rectFrom work the same way, rectFrom with four.
bool pointFrom(const Value& v, Vec2& out) {
    auto n = numbersIn(v.asString());
    if (n.size() != 2) return false;
    out = Vec2(n[0], n[1]);
    return true;
}

bool sizeFrom(const Value& v, Size& out) {
    auto n = numbersIn(v.asString());
    if (n.size() != 2) return false;
    out = Size(n[0], n[1]);
    return true;
}

bool rectFrom(const Value& v, Rect& out) {
    auto n = numbersIn(v.asString());
    if (n.size() != 4) return false;
    out = Rect(n[0], n[1], n[2], n[3]);
    return true;
}

// One sheet entry in a common form, whatever the format it was read from. The aliases are filled
// by format 3 alone.
struct FrameSpec {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

// Reads one frame of a sheet in the given format; false when the entry is not usable.
bool readFrame(const ValueMap& f, int format, FrameSpec& spec) {
    switch (format) {
    case 0:
        spec.rect = Rect(valueForKey(f, "x").asFloat(), valueForKey(f, "y").asFloat(), valueForKey(f, "width").asFloat(),
                         valueForKey(f, "height").asFloat());
        spec.offset = Vec2(valueForKey(f, "offsetX").asFloat(), valueForKey(f, "offsetY").asFloat());
        // The sign is dropped, so an original width of -64 is read as 64.
        spec.originalSize = Size(std::fabs(valueForKey(f, "originalWidth").asFloat()),
                                 std::fabs(valueForKey(f, "originalHeight").asFloat()));
        return true;
    case 1:
    case 2:
        if (!rectFrom(valueForKey(f, "frame"), spec.rect)) return false;
        // An offset may be absent, but one that is present and malformed rejects the whole frame.
        // A missing or malformed source size is milder: the rectangle's size takes its place.
        if (hasKey(f, "offset") && !pointFrom(valueForKey(f, "offset"), spec.offset)) return false;
        if (!hasKey(f, "sourceSize") || !sizeFrom(valueForKey(f, "sourceSize"), spec.originalSize))
            spec.originalSize = spec.rect.size;
        // Rotation counts in format 2 only; a "rotated" key in a format 1 sheet is ignored.
        spec.rotated = format == 2 && valueForKey(f, "rotated").asBool();
        return true;
    case 3: {
        Size spriteSize;
        Rect textureRect;
        if (!sizeFrom(valueForKey(f, "spriteSize"), spriteSize) || !rectFrom(valueForKey(f, "textureRect"), textureRect))
            return false;
        // Only the origin of textureRect is used. With textureRect {{10,20},{32,64}} and
        // spriteSize {30,60} the rectangle is 10, 20, 30, 60.
        spec.rect = Rect(textureRect.origin, spriteSize);
        if (hasKey(f, "spriteOffset") && !pointFrom(valueForKey(f, "spriteOffset"), spec.offset)) return false;
        if (!hasKey(f, "spriteSourceSize") || !sizeFrom(valueForKey(f, "spriteSourceSize"), spec.originalSize))
            spec.originalSize = spriteSize;
        spec.rotated = valueForKey(f, "textureRotated").asBool();
        for (const auto& alias : valueForKey(f, "aliases").asValueVector())
            if (alias.isString() && !alias.asString().empty()) spec.aliases.push_back(alias.asString());
        return true;
    }
    default:
        return false;
    }
}

int formatOf(const ValueMap& sheet) {
    const Value& metadata = valueForKey(sheet, "metadata");
    // A sheet without a metadata map is taken as format 0.
    return metadata.isMap() ? valueForKey(metadata.asValueMap(), "format").asInt() : 0;
}

// A placeholder frame of the manifest's size: its rectangle of the given texture, else of its
// sheet's picture, else (a frame of no known sheet, or of every location's) a rectangle of its size
// on the shared placeholder texture.
SpriteFrame* placeholderFrame(const PlaceholderManifest::Frame& known, Texture2D* texture = nullptr) {
    TextureCache* textures = TextureCache::getInstance();
    const PlaceholderManifest* manifest = PlaceholderManifest::getInstance();
    // The manifest's position holds only on a sheet's picture or the caller's texture. On the
    // shared placeholder a 40x30 frame at (100,200) becomes the rectangle (0,0) to (40,30).
    Rect rect = known.rect;
    if (!texture) {
        // A sheet named with a '*' (every location's) has no one picture to stand on.
        const std::string* picture = known.sheet >= 0 ? &manifest->sheets()[known.sheet].texture : nullptr;
        if (picture && picture->find('*') == std::string::npos) {
            texture = textures->addImage(*picture);
        } else {
            texture = textures->getPlaceholderTexture();
            rect = Rect(Vec2::ZERO, known.size);
        }
    }
    return SpriteFrame::createWithTexture(texture, rect, false, Vec2::ZERO, known.size);
}

// Whether no file holds the sheet (the manifest's frames then stand for it).
bool noFileHolds(const std::string& plist) {
    FileUtils* files = FileUtils::getInstance();
    const std::string full = files->fullPathForFilename(plist);
    return full.empty() || !files->isFileExist(full);
}

// The slash is kept so that a file name can be appended directly: "a/b/c.plist" gives "a/b/", and
// "c.plist" gives "".
std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Held through a static pointer, so the end of the program does not run the cache's
    // destructor.
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return cache;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) return;
    // The new reference is taken before the old one is dropped, so adding the same frame again
    // under its name cannot free it.
    frame->retain();
    auto it = _frames.find(name);
    if (it != _frames.end()) it->second->release();
    // A frame keeps its first name: one stored as "a" and then under the alias "b" still reports
    // "a".
    if (frame->getName().empty()) frame->setName(name);
    _frames[name] = frame;
}

// A cached frame is returned without an extra reference. A placeholder made here is autoreleased
// and not stored, so a sheet loaded later can still supply the real frame under this name; stored,
// it would make addSheet skip that entry. Each miss therefore builds a new object, and a caller
// that wants to keep the result must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    if (it != _frames.end()) return it->second;
    SpriteFrame* f = nullptr;
    if (const PlaceholderManifest::Frame* known = PlaceholderManifest::getInstance()->findFrame(name)) {
        f = placeholderFrame(*known);
    } else {
        log("SpriteFrameCache: no sprite frame \"%s\"; using a %dx%d placeholder", name.c_str(),
            Texture2D::kPlaceholderWidth, Texture2D::kPlaceholderHeight);
        PlaceholderManifest::reportMissing("frame", name);
        Texture2D* t = TextureCache::getInstance()->getPlaceholderTexture();
        f = SpriteFrame::createWithTexture(t, Rect(Vec2::ZERO, t->getContentSize()));
    }
    f->setName(name);
    f->setPlaceholder(true);
    return f;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = _frames.find(name);
    if (it == _frames.end()) return;
    SpriteFrame* f = it->second;
    // The entry leaves the map before the release, so the map never holds a pointer to a freed
    // frame. _loadedFiles is left alone.
    _frames.erase(it);
    f->release();
}

void SpriteFrameCache::removeSpriteFrames() {
    std::map<std::string, SpriteFrame*> old;
    // The frames are moved out first, so the cache is already empty while they are being released.
    old.swap(_frames);
    for (auto& [name, frame] : old) frame->release();
    _loadedFiles.clear();
}

void SpriteFrameCache::addSheet(const ValueMap& sheet, Texture2D* texture, const std::string& source) {
    const Value& frames = valueForKey(sheet, "frames");
    if (!frames.isMap() || !texture) {
        log("SpriteFrameCache: sheet %s has no frames", source.c_str());
        return;
    }
    // The format is checked once for the whole sheet, before any frame is added, so an unread
    // format leaves the cache unchanged.
    int format = formatOf(sheet);
    if (format < 0 || format > 3) {
        log("SpriteFrameCache: sheet %s has format %d, which is not read", source.c_str(), format);
        return;
    }
    for (const auto& [name, entry] : frames.asValueMap()) {
        if (_frames.count(name)) continue;  // a frame already cached stays
        FrameSpec spec;
        if (!entry.isMap() || !readFrame(entry.asValueMap(), format, spec)) {
            log("SpriteFrameCache: frame \"%s\" of sheet %s is malformed; skipped", name.c_str(), source.c_str());
            continue;
        }
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, spec.rect, spec.rotated, spec.offset, spec.originalSize);
        if (!frame) continue;
        addSpriteFrame(frame, name);
        // Aliases share the one frame object, each adding its own reference. An alias that is
        // already taken keeps its present frame.
        for (const auto& alias : spec.aliases)
            if (!_frames.count(alias)) addSpriteFrame(frame, alias);
    }
}

// True means the sheet has been dealt with and the caller must stop. False means that a file holds
// it, or that the manifest does not know it either; the caller then goes on to read the file.
bool SpriteFrameCache::addManifestSheet(const std::string& plist, Texture2D* texture) {
    if (!noFileHolds(plist)) return false;
    const PlaceholderManifest* manifest = PlaceholderManifest::getInstance();
    const PlaceholderManifest::Sheet* sheet = manifest->findSheet(plist);
    if (!sheet) {
        PlaceholderManifest::reportMissing("sheet", plist);
        return false;
    }
    if (!texture) texture = TextureCache::getInstance()->addImage(PlaceholderManifest::sheetPicture(*sheet, plist));
    for (int i : sheet->frames) {
        const PlaceholderManifest::Frame& known = manifest->frames()[i];
        if (_frames.count(known.name)) continue;  // a frame already cached stays
        SpriteFrame* frame = placeholderFrame(known, texture);
        // Unlike the placeholders made by a lookup, these are stored in the cache and stay until
        // removed.
        frame->setPlaceholder(true);
        addSpriteFrame(frame, known.name);
    }
    _loadedFiles.insert(plist);
    return true;
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    // The loaded test runs first, so a repeated call touches neither files nor manifest.
    if (isSpriteFramesWithFileLoaded(plist) || addManifestSheet(plist, nullptr)) return;
    FileUtils* files = FileUtils::getInstance();
    std::string full = files->fullPathForFilename(plist);
    ValueMap sheet = files->getValueMapFromFile(plist);
    // An empty result returns before the sheet is recorded, so a later call tries again.
    if (sheet.empty()) return;

    std::string textureName;
    const Value& metadata = valueForKey(sheet, "metadata");
    if (metadata.isMap()) textureName = valueForKey(metadata.asValueMap(), "textureFileName").asString();
    std::string texturePath;
    if (!textureName.empty()) {
        // Beside the sheet: where the sheet was found, else as the sheet was named.
        std::string besideFull = directoryOf(full) + textureName;
        // For "ui/menu.plist" found at "/res/ui/menu.plist" and naming "menu.png", this tries
        // "/res/ui/menu.png" and falls back to "ui/menu.png".
        texturePath = !full.empty() && files->isFileExist(besideFull) ? besideFull : directoryOf(plist) + textureName;
    } else {
        texturePath = plist;
        size_t dot = texturePath.find_last_of('.');
        // Only a dot after the last slash begins an extension: "ui/menu.plist" becomes
        // "ui/menu.png", while "ui.v2/menu" keeps its directory and becomes "ui.v2/menu.png".
        if (dot != std::string::npos && texturePath.find('/', dot) == std::string::npos) texturePath.erase(dot);
        texturePath += ".png";
    }
    addSheet(sheet, TextureCache::getInstance()->addImage(texturePath), plist);
    _loadedFiles.insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    addSpriteFramesWithFile(plist, TextureCache::getInstance()->addImage(textureFileName));
}

void SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (isSpriteFramesWithFileLoaded(plist) || addManifestSheet(plist, texture)) return;
    ValueMap sheet = FileUtils::getInstance()->getValueMapFromFile(plist);
    if (sheet.empty()) return;
    addSheet(sheet, texture, plist);
    _loadedFiles.insert(plist);
}

void SpriteFrameCache::addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture) {
    ValueMap sheet = FileUtils::getInstance()->getValueMapFromData(plistContent.data(), plistContent.size());
    if (sheet.empty()) return;
    // Content has no file name to record, so each call parses it again, and names already cached
    // are skipped.
    addSheet(sheet, texture, "(content)");
}

// Frames are matched by name alone, so a frame of the same name that came from elsewhere is
// removed too. Names not in the cache are passed over.
void SpriteFrameCache::removeSheet(const ValueMap& sheet) {
    const Value& frames = valueForKey(sheet, "frames");
    if (!frames.isMap()) return;
    for (const auto& [name, entry] : frames.asValueMap()) {
        removeSpriteFrameByName(name);
        if (!entry.isMap()) continue;
        for (const auto& alias : valueForKey(entry.asValueMap(), "aliases").asValueVector())
            if (alias.isString()) removeSpriteFrameByName(alias.asString());
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const PlaceholderManifest* manifest = PlaceholderManifest::getInstance();
    const PlaceholderManifest::Sheet* known = manifest->findSheet(plist);
    // Mirrors the choice made on loading: the manifest's list of names serves when no file holds
    // the sheet, otherwise the file is read again to learn them.
    if (known && noFileHolds(plist)) {
        for (int i : known->frames) removeSpriteFrameByName(manifest->frames()[i].name);
    } else {
        removeSheet(FileUtils::getInstance()->getValueMapFromFile(plist));
    }
    // Without this the sheet would still count as loaded and could not be added again.
    _loadedFiles.erase(plist);
}

void SpriteFrameCache::removeSpriteFramesFromFileContent(const std::string& plistContent) {
    removeSheet(FileUtils::getInstance()->getValueMapFromData(plistContent.data(), plistContent.size()));
}

void SpriteFrameCache::removeSpriteFramesFromTexture(Texture2D* texture) {
    if (!texture) return;
    for (auto it = _frames.begin(); it != _frames.end();) {
        if (it->second->getTexture() == texture) {
            it->second->release();
            // erase returns the next valid position; advancing the erased iterator would be
            // undefined. A frame stored under several names is released once for each.
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = _frames.begin(); it != _frames.end();) {
        // A count of 1 means that the cache's own reference is the last one, so the release frees
        // the frame.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _frames.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine

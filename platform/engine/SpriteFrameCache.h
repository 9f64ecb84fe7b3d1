#pragma once
// Sprite frames by name. Sprite sheets register their frames here: a sheet is a property list
// whose "frames" dictionary describes each frame (in the engine's formats 0 to 3: rectangle,
// rotation, trim offset, untrimmed size; format 3 also aliases) and whose "metadata" may name the
// texture file (beside the sheet); without it the texture is the sheet's name with ".png".
// A sheet no file holds, and a frame no loaded sheet has, take their frames and sizes from the
// placeholder manifest (PlaceholderManifest); names it lacks are logged and reported to the
// PlaceholderMissRecorders.
#include <map>
#include <set>
#include <string>

#include "engine/Ref.h"
#include "engine/Value.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();

    // Registers a frame under a name (replacing what the name held); the frame takes the name
    // when it has none.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // The frame of that name; for a name no loaded sheet has, a placeholder frame of that name,
    // not cached: of the manifest's size (on its sheet's placeholder picture), or, for a name the
    // manifest lacks, of the fixed placeholder size with one log line.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return _frames.count(name) != 0; }
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return _frames.size(); }

    // Sheets. Frames whose names are already cached keep the cached frame; a sheet file already
    // loaded is not read again. A missing or malformed sheet adds nothing (its reader logs it).
    void addSpriteFramesWithFile(const std::string& plist);
    void addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    void addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // A sheet held in memory (read out of a zip, say), all on the given texture.
    void addSpriteFramesWithFileContent(const std::string& plistContent, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const { return _loadedFiles.count(plist) != 0; }

    // Removes the frames a sheet names (its texture stays in the texture cache).
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFramesFromFileContent(const std::string& plistContent);
    void removeSpriteFramesFromTexture(Texture2D* texture);
    // Releases every frame that nothing but the cache holds.
    void removeUnusedSpriteFrames();

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache() override;
    void addSheet(const ValueMap& sheet, Texture2D* texture, const std::string& source);
    // A sheet no file holds: its frames from the placeholder manifest, on the texture given or the
    // sheet's placeholder picture. False when a file holds the sheet or the manifest lacks it.
    bool addManifestSheet(const std::string& plist, Texture2D* texture);
    void removeSheet(const ValueMap& sheet);
    std::map<std::string, SpriteFrame*> _frames;  // retained
    std::set<std::string> _loadedFiles;
};

}  // namespace engine

#pragma once
// Sprite frames by name (sprite sheets register their frames here).
#include <map>
#include <string>

#include "engine/Ref.h"

namespace engine {

class SpriteFrame;

class SpriteFrameCache : public Ref {
public:
    static SpriteFrameCache* getInstance();

    // Registers a frame under a name (replacing what the name held); the frame takes the name
    // when it has none.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // nullptr when no frame has the name.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return _frames.count(name) != 0; }
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return _frames.size(); }

private:
    SpriteFrameCache() = default;
    ~SpriteFrameCache() override;
    std::map<std::string, SpriteFrame*> _frames;  // retained
};

}  // namespace engine

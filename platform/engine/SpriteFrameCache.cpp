#include "engine/SpriteFrameCache.h"

#include "engine/SpriteFrame.h"

namespace engine {

SpriteFrameCache* SpriteFrameCache::getInstance() {
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return cache;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) return;
    frame->retain();
    auto it = _frames.find(name);
    if (it != _frames.end()) it->second->release();
    if (frame->getName().empty()) frame->setName(name);
    _frames[name] = frame;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = _frames.find(name);
    return it == _frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = _frames.find(name);
    if (it == _frames.end()) return;
    SpriteFrame* f = it->second;
    _frames.erase(it);
    f->release();
}

void SpriteFrameCache::removeSpriteFrames() {
    std::map<std::string, SpriteFrame*> old;
    old.swap(_frames);
    for (auto& [name, frame] : old) frame->release();
}

}  // namespace engine

/*
 * Keeps named animations alive through one reference per entry, taken in addAnimation and given
 * back on replacement or removal. Lookups return the stored pointer without an extra reference, so
 * a caller who needs it beyond its removal must retain it.
 */
#include "engine/AnimationCache.h"

#include "engine/Animation.h"

namespace engine {

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache* cache = new AnimationCache();
    return cache;
}

AnimationCache::~AnimationCache() { removeAllAnimations(); }

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation || name.empty()) return;
    // Retaining first keeps an animation alive when it is registered again under the name it
    // already has.
    animation->retain();
    auto it = _animations.find(name);
    if (it != _animations.end()) it->second->release();
    _animations[name] = animation;
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
    auto it = _animations.find(name);
    return it == _animations.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
    auto it = _animations.find(name);
    if (it == _animations.end()) return;
    Animation* a = it->second;
    // The entry goes before the release, so the map never holds a pointer to a destroyed
    // animation.
    _animations.erase(it);
    a->release();
}

void AnimationCache::removeAllAnimations() {
    std::map<std::string, Animation*> old;
    // Swapped out first, so code set off by a release sees an empty cache.
    old.swap(_animations);
    for (auto& [name, animation] : old) animation->release();
}

}  // namespace engine

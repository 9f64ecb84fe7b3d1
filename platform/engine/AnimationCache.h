#pragma once
// Animations by name.
#include <map>
#include <string>

#include "engine/Ref.h"

namespace engine {

class Animation;

class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();

    // Registers an animation under a name (replacing what the name held).
    void addAnimation(Animation* animation, const std::string& name);
    // nullptr when no animation has the name.
    Animation* getAnimation(const std::string& name) const;
    void removeAnimation(const std::string& name);
    void removeAllAnimations();
    size_t getAnimationCount() const { return _animations.size(); }

private:
    AnimationCache() = default;
    ~AnimationCache() override;
    std::map<std::string, Animation*> _animations;  // retained
};

}  // namespace engine

#pragma once
// A frame-by-frame animation for Animate: frames with a length in delay units, the seconds of
// one unit, the number of loops and whether the sprite's original frame comes back at the end.
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"
#include "engine/Value.h"
#include "engine/Vector.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* frame, float delayUnits, const ValueMap& userInfo = ValueMap());
    ~AnimationFrame() override;
    AnimationFrame* clone() const;

    SpriteFrame* getSpriteFrame() const { return _spriteFrame; }
    void setSpriteFrame(SpriteFrame* frame);
    float getDelayUnits() const { return _delayUnits; }
    void setDelayUnits(float units) { _delayUnits = units; }
    const ValueMap& getUserInfo() const { return _userInfo; }
    void setUserInfo(const ValueMap& info) { _userInfo = info; }

private:
    AnimationFrame() = default;
    SpriteFrame* _spriteFrame = nullptr;  // retained
    float _delayUnits = 1;
    ValueMap _userInfo;
};

class Animation : public Ref {
public:
    static Animation* create();
    // One delay unit per frame.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit = 0,
                                             unsigned int loops = 1);
    static Animation* createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit = 0,
                                             unsigned int loops = 1);
    static Animation* create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops = 1);
    Animation* clone() const;

    void addSpriteFrame(SpriteFrame* frame);
    // A frame showing the whole image file (through the texture cache).
    void addSpriteFrameWithFile(const std::string& filename);
    void addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect);

    const Vector<AnimationFrame*>& getFrames() const { return _frames; }
    void setFrames(const Vector<AnimationFrame*>& frames);
    float getDelayPerUnit() const { return _delayPerUnit; }
    void setDelayPerUnit(float seconds) { _delayPerUnit = seconds; }
    float getTotalDelayUnits() const;
    // Seconds of one loop.
    float getDuration() const { return getTotalDelayUnits() * _delayPerUnit; }
    unsigned int getLoops() const { return _loops; }
    void setLoops(unsigned int loops) { _loops = loops; }
    bool getRestoreOriginalFrame() const { return _restoreOriginalFrame; }
    void setRestoreOriginalFrame(bool restore) { _restoreOriginalFrame = restore; }

private:
    Animation() = default;
    Vector<AnimationFrame*> _frames;
    float _delayPerUnit = 0;
    unsigned int _loops = 1;
    bool _restoreOriginalFrame = false;
};

}  // namespace engine

/*
 * Builds frame animations and measures their length in delay units. Both create() methods without
 * a loop of their own end in autorelease, so a caller who wants to keep the result must retain it.
 * Sprite frames, files and textures all pass through addSpriteFrame, which wraps each in a
 * one-unit AnimationFrame, while the AnimationFrame overload stores the given objects themselves.
 * An AnimationFrame holds a reference to its sprite frame from setSpriteFrame until replacement or
 * destruction.
 */
#include "engine/Animation.h"

#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"

namespace engine {

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits, const ValueMap& userInfo) {
    auto* f = new AnimationFrame();
    f->setSpriteFrame(frame);
    f->_delayUnits = delayUnits;
    f->_userInfo = userInfo;
    f->autorelease();
    return f;
}

AnimationFrame::~AnimationFrame() {
    if (_spriteFrame) _spriteFrame->release();
}

void AnimationFrame::setSpriteFrame(SpriteFrame* frame) {
    // Retained before the old one is released: if both are the same object, releasing first could
    // destroy it.
    if (frame) frame->retain();
    if (_spriteFrame) _spriteFrame->release();
    _spriteFrame = frame;
}

// The copy shares the sprite frame through a second reference but has its own delay and user info.
AnimationFrame* AnimationFrame::clone() const { return create(_spriteFrame, _delayUnits, _userInfo); }

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) a->addSpriteFrame(f);
    a->_delayPerUnit = delayPerUnit;
    a->_loops = loops;
    return a;
}

Animation* Animation::createWithSpriteFrames(const Vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned int loops) {
    return createWithSpriteFrames(frames.data(), delayPerUnit, loops);
}

Animation* Animation::create(const std::vector<AnimationFrame*>& frames, float delayPerUnit, unsigned int loops) {
    Animation* a = create();
    // These frames are shared with the caller, so a later setDelayUnits on one shows here too;
    // clone() gives independent ones.
    for (AnimationFrame* f : frames) a->_frames.pushBack(f);
    a->_delayPerUnit = delayPerUnit;
    a->_loops = loops;
    return a;
}

Animation* Animation::clone() const {
    Animation* a = create();
    for (AnimationFrame* f : _frames) a->_frames.pushBack(f->clone());
    a->_delayPerUnit = _delayPerUnit;
    a->_loops = _loops;
    a->_restoreOriginalFrame = _restoreOriginalFrame;
    return a;
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    _frames.pushBack(AnimationFrame::create(frame, 1));
}

void Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    // An image that fails to load adds no frame, leaving the animation as it was.
    if (!texture) return;
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()));
    frame->setName(filename);
    addSpriteFrame(frame);
}

void Animation::addSpriteFrameWithTexture(Texture2D* texture, const Rect& rect) {
    if (!texture) return;
    addSpriteFrame(SpriteFrame::createWithTexture(texture, rect));
}

void Animation::setFrames(const Vector<AnimationFrame*>& frames) { _frames = frames; }

float Animation::getTotalDelayUnits() const {
    float units = 0;
    // Frames of 1, 2 and 1 units sum to 4; at 0.1 seconds per unit getDuration() gives 0.4.
    for (AnimationFrame* f : _frames) units += f->getDelayUnits();
    return units;
}

}  // namespace engine

/*
 * Builds ready-made engine objects for scenes that uncover prizes: animations from numbered
 * frames, sprite buttons, and movement and pop-in actions. The builders keep no state of their
 * own. Frame lookups go to the shared sprite-frame cache, so the sheets must be loaded there
 * first.
 */
#include "bonus/RevealSceneParts.h"

#include <cstdio>
#include <vector>

#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"

using namespace engine;

namespace reveal {

std::string numbered(const char* pattern, int n) {
    char name[96];
    // snprintf cuts a name longer than 95 characters instead of writing past the buffer.
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

Animation* frameAnimation(const char* pattern, int count, float total, bool backToFirst) {
    std::vector<SpriteFrame*> frames;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // Numbers start at 1, and a frame the cache does not know is left out instead of ending the
    // animation.
    for (int i = 1; i <= count; ++i)
        if (SpriteFrame* f = cache->getSpriteFrameByName(numbered(pattern, i))) frames.push_back(f);
    if (backToFirst && !frames.empty()) frames.push_back(frames.front());
    // The delay comes from count, not from the frames found: 10 frames in 2 s give 0.2 s each, and
    // two missing ones shorten the run by 0.4 s. The test avoids a division by zero.
    Animation* animation = Animation::createWithSpriteFrames(frames, count > 0 ? total / count : 0);
    animation->setRestoreOriginalFrame(backToFirst);
    return animation;
}

MenuItemSprite* frameItem(const std::string& frame, float scale, const std::function<void(Ref*)>& callback) {
    Sprite* normal = Sprite::createWithSpriteFrameName(frame);
    Sprite* selected = Sprite::createWithSpriteFrameName(frame);
    if (!normal || !selected) return nullptr;
    normal->setScale(scale);
    selected->setScale(scale);
    MenuItemSprite* item = MenuItemSprite::create(normal, selected, callback);
    if (!item) return nullptr;
    // The bounding box includes the scale, so a 100 x 80 frame at 0.5 gives an item of 50 x 40.
    item->setContentSize(normal->getBoundingBox().size);
    item->setCascadeOpacityEnabled(true);
    return item;
}

ActionInterval* bobForever(float rise, bool downFirst) {
    // The two moves cancel out, so the node does not drift however often the pair repeats.
    ActionInterval* up = EaseSineInOut::create(MoveBy::create(1.05f, Vec2(0, rise)));
    ActionInterval* down = EaseSineInOut::create(MoveBy::create(1.95f, Vec2(0, -rise)));
    return RepeatForever::create(downFirst ? Sequence::create(down, up, nullptr) : Sequence::create(up, down, nullptr));
}

FiniteTimeAction* arcTo(float duration, const Vec2& from, const Vec2& end, float lift) {
    BezierConfig c;
    // BezierTo starts at the node's own position; from only serves to find the middle. From (0, 0)
    // to (200, 0) with lift 80, both control points are (100, 80) and the curve peaks at 60, three
    // quarters of the lift.
    c.controlPoint_1 = c.controlPoint_2 = Vec2((from.x + end.x) / 2, (from.y + end.y) / 2 + lift);
    c.endPosition = end;
    return BezierTo::create(duration, c);
}

FiniteTimeAction* popIn(float scale) {
    // The fade runs beside the first scaling step, so the whole action lasts 0.4 s; popIn(0.5)
    // passes 0.55 before settling at 0.5.
    return Spawn::create(FadeIn::create(0.2f),
                         Sequence::create(ScaleTo::create(0.2f, 1.1f * scale), ScaleTo::create(0.2f, scale), nullptr),
                         nullptr);
}

}  // namespace reveal

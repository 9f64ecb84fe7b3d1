#pragma once
// Small pieces the tap-to-reveal bonus scenes (the gallery, the fruit circles, the rigs) share.
#include <functional>
#include <string>

#include "engine/Geometry.h"

namespace engine {
class Animation;
class ActionInterval;
class FiniteTimeAction;
class MenuItemSprite;
class Node;
class Ref;
}  // namespace engine

namespace reveal {

// The pattern with its one %d replaced by n ("item_%d.png", 3 -> "item_3.png").
std::string numbered(const char* pattern, int n);

// The frames pattern(1)..pattern(count) from the sprite-frame cache, total / count seconds each,
// played once. With backToFirst the first frame follows once more and the sprite shows again the
// frame it had before; without, the animation ends on its last frame.
engine::Animation* frameAnimation(const char* pattern, int count, float total, bool backToFirst);

// A menu item made of two sprites of the frame (normal and selected alike) scaled by `scale`; the
// item's content size is the scaled sprite's size.
engine::MenuItemSprite* frameItem(const std::string& frame, float scale, const std::function<void(engine::Ref*)>& callback);

// A bob forever by `rise` points: up in 1.05 s then down in 1.95 s, or (downFirst) down in 1.95 s
// then up in 1.05 s; each move relative and eased in and out.
engine::ActionInterval* bobForever(float rise, bool downFirst = false);

// A Bezier move to `end` whose two control points both lie `lift` above the middle of the way.
engine::FiniteTimeAction* arcTo(float duration, const engine::Vec2& from, const engine::Vec2& end, float lift);

// A pop-in: fade in over 0.2 s while scaling to 1.1 x scale in 0.2 s and back to scale in 0.2 s.
engine::FiniteTimeAction* popIn(float scale);

}  // namespace reveal

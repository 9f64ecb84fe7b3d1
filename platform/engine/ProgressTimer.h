#pragma once
// Shows part of a sprite by a percentage (0..100):
//   - RADIAL: a sweep around the midpoint, starting at twelve o'clock, clockwise (counter-clockwise
//     when the direction is reversed);
//   - BAR: a rectangle that grows from the midpoint along the axes of the bar change rate. With
//     midpoint (0, 0) and rate (1, 0) the bar fills from the left; rate (0, 1) from the bottom; an
//     axis whose rate is 0 is always shown whole. Reversing the direction grows the bar from the
//     opposite side (the midpoint mirrored).
// The timer's content size is the sprite's; the sprite is not a child (its own position and
// anchor do not count), its texture, frame, colour and blend are drawn. The timer's colour and
// opacity tint it.
//
// Drawing: one Custom command (kind "ProgressTimer") with the sprite's texture, frame and texture
// rectangle, the whole sprite quad in `corners` and the visible part as a polygon in `vertices`
// (world coordinates); nothing at 0 percent.
#include <vector>

#include "engine/Actions.h"
#include "engine/Node.h"

namespace engine {

class Sprite;

class ProgressTimer : public Node {
public:
    enum class Type { RADIAL, BAR };

    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);
    ~ProgressTimer() override;

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return _sprite; }
    void setType(Type type) { _type = type; }
    Type getType() const { return _type; }
    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return _percentage; }
    // In the sprite's unit square (0..1 each way).
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return _midpoint; }
    // Each axis 0..1.
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return _barChangeRate; }
    void setReverseDirection(bool reverse) { _reverseDirection = reverse; }
    void setReverseProgress(bool reverse) { setReverseDirection(reverse); }
    bool isReverseDirection() const { return _reverseDirection; }

    // The visible part as a polygon in the timer's space (empty at 0 percent).
    std::vector<Vec2> getVisiblePolygon() const;
    // The visible part of a BAR timer as a rectangle in the timer's space (the polygon's box).
    Rect getVisibleRect() const;

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

private:
    // The visible polygon in the unit square.
    std::vector<Vec2> unitPolygon() const;
    Sprite* _sprite = nullptr;  // retained
    Type _type = Type::RADIAL;
    float _percentage = 0;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1, 1};
    bool _reverseDirection = false;
};

// Moves a progress timer's percentage to a value (from where it is when the action starts).
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    bool init(float duration, float percent);
    ProgressTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _to = 0, _from = 0;
};

// Moves a progress timer's percentage from one value to another.
class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercentage, float toPercentage);
    bool init(float duration, float fromPercentage, float toPercentage);
    ProgressFromTo* clone() const override;
    void update(float t) override;

private:
    float _from = 0, _to = 0;
};

}  // namespace engine

/*
 * Draws the part of a sprite that a percentage uncovers, as a bar or as a clockwise sweep, and
 * animates that percentage with two actions. unitPolygon works out the visible shape in a unit
 * square with y upwards, getVisiblePolygon scales it to the sprite's texture rectangle, and draw
 * turns it into one render command with the sprite's texture and colours. The setters clamp their
 * input, and the shape code relies on those ranges. The timer retains its sprite and reads its
 * state at each draw.
 */
#include "engine/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace engine {

namespace {
// Tolerance in unit-square terms, used for near-parallel rays, for corners that coincide with the
// midpoint and for angles in radians.
constexpr float kEpsilon = 1e-5f;

// Where the ray from m in direction d (not zero) leaves the unit square.
Vec2 exitPoint(const Vec2& m, const Vec2& d) {
    // t becomes the smallest distance factor at which the ray meets a side it heads for: from
    // (0.5, 0.5) along (1, 0) it is 0.5, giving (1, 0.5). Components within kEpsilon of zero are
    // skipped, which avoids dividing by almost nothing; if both are skipped, m itself is returned.
    float t = 1e30f;
    if (d.x > kEpsilon) t = std::min(t, (1 - m.x) / d.x);
    if (d.x < -kEpsilon) t = std::min(t, -m.x / d.x);
    if (d.y > kEpsilon) t = std::min(t, (1 - m.y) / d.y);
    if (d.y < -kEpsilon) t = std::min(t, -m.y / d.y);
    if (t > 1e29f) t = 0;
    return Vec2(clampf(m.x + t * d.x, 0, 1), clampf(m.y + t * d.y, 0, 1));
}

// Clockwise angle from twelve o'clock of the direction from m to p, in [0, 2 pi).
float clockwiseAngle(const Vec2& m, const Vec2& p) {
    // The arguments are swapped from the usual atan2(y, x), which puts zero at twelve o'clock and
    // makes angles grow clockwise: a point straight to the right gives pi / 2.
    float a = std::atan2(p.x - m.x, p.y - m.y);
    if (a < 0) a += 2 * kPi;
    return a;
}

// An interval of the given length around the centre, kept inside [0, 1].
void spanAround(float centre, float length, float* lo, float* hi) {
    *lo = centre - length / 2;
    *hi = centre + length / 2;
    // The interval is shifted, not cut, so its length survives: centre 0 and length 0.3 give -0.15
    // to 0.15, then 0 to 0.3. That is how a midpoint on an edge makes a bar grow from that edge.
    if (*lo < 0) {
        *hi -= *lo;
        *lo = 0;
    }
    if (*hi > 1) {
        *lo -= *hi - 1;
        *hi = 1;
    }
    *lo = clampf(*lo, 0, 1);
}
}  // namespace

// Returns nullptr only when Node::init fails; a null sprite still gives a timer, one that draws
// nothing.
ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* timer = new ProgressTimer();
    if (timer->initWithSprite(sprite)) {
        timer->autorelease();
        return timer;
    }
    delete timer;
    return nullptr;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setSprite(sprite);
    return true;
}

ProgressTimer::~ProgressTimer() {
    if (_sprite) _sprite->release();
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (!sprite) log("ProgressTimer: no sprite; nothing will be drawn");
    if (sprite == _sprite) return;
    // The new sprite is retained before the old one is released, in case the old one holds the
    // last reference to it.
    if (sprite) sprite->retain();
    if (_sprite) _sprite->release();
    _sprite = sprite;
    // The size is copied at this moment. Setting the same sprite again returns early above, so it
    // does not refresh the size.
    setContentSize(_sprite ? _sprite->getContentSize() : Size::ZERO);
}

void ProgressTimer::setPercentage(float percentage) { _percentage = clampf(percentage, 0, 100); }

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    _midpoint = Vec2(clampf(midpoint.x, 0, 1), clampf(midpoint.y, 0, 1));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    _barChangeRate = Vec2(clampf(rate.x, 0, 1), clampf(rate.y, 0, 1));
}

std::vector<Vec2> ProgressTimer::unitPolygon() const {
    std::vector<Vec2> out;
    const float alpha = _percentage / 100.0f;
    if (alpha <= 0) return out;
    if (_type == Type::BAR) {
        Vec2 m = _midpoint;
        if (_reverseDirection) {
            // Only axes that change are mirrored; an axis with rate 0 spans its full length
            // wherever the midpoint is.
            if (_barChangeRate.x > 0) m.x = 1 - m.x;
            if (_barChangeRate.y > 0) m.y = 1 - m.y;
        }
        float x0, x1, y0, y1;
        // The rate is the share of the axis that depends on the percentage. At 30%, rate 1 gives
        // length 0.3, rate 0.5 gives 0.65 and rate 0 gives 1. With midpoint x 0 and rate 1 the bar
        // covers 0 to 0.3, reversed 0.7 to 1.
        spanAround(m.x, 1 - _barChangeRate.x + _barChangeRate.x * alpha, &x0, &x1);
        spanAround(m.y, 1 - _barChangeRate.y + _barChangeRate.y * alpha, &y0, &y1);
        out = {Vec2(x0, y0), Vec2(x1, y0), Vec2(x1, y1), Vec2(x0, y1)};
        return out;
    }
    // A full sweep would end where it starts, so the whole square is returned directly.
    if (alpha >= 1) {
        out = {Vec2(0, 0), Vec2(1, 0), Vec2(1, 1), Vec2(0, 1)};
        return out;
    }
    // Radial: worked out clockwise; a reversed timer is the mirror image (x -> 1 - x).
    const bool mirror = _reverseDirection;
    // The midpoint is mirrored here and every point is mirrored back at the end, so a reversed
    // timer keeps its real midpoint: x 0.2 is worked out as 0.8 and returns to 0.2.
    Vec2 m = mirror ? Vec2(1 - _midpoint.x, _midpoint.y) : _midpoint;
    const float sweep = alpha * 2 * kPi;
    // The outline runs from the midpoint to twelve o'clock, through the corners passed, to the end
    // of the sweep. At 50% from the centre that is (0.5, 0.5), (0.5, 1), (1, 1), (1, 0), (0.5, 0),
    // the right half.
    out.push_back(m);
    out.push_back(exitPoint(m, Vec2(0, 1)));
    struct Corner {
        float angle;
        Vec2 p;
    };
    std::vector<Corner> corners;
    for (const Vec2& c : {Vec2(1, 1), Vec2(1, 0), Vec2(0, 0), Vec2(0, 1)}) {
        // A corner on the midpoint has no direction, so no angle.
        if (c.fuzzyEquals(m, kEpsilon)) continue;
        float a = clockwiseAngle(m, c);
        // Corners at either end of the sweep are left out because exitPoint supplies those points:
        // at 12.5% from the centre the sweep ends on (1, 1) itself.
        if (a > kEpsilon && a < sweep - kEpsilon) corners.push_back({a, c});
    }
    std::sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.angle < b.angle; });
    for (const Corner& c : corners) out.push_back(c.p);
    out.push_back(exitPoint(m, Vec2(std::sin(sweep), std::cos(sweep))));
    if (mirror)
        for (Vec2& p : out) p.x = 1 - p.x;
    return out;
}

std::vector<Vec2> ProgressTimer::getVisiblePolygon() const {
    std::vector<Vec2> out;
    if (!_sprite) return out;
    const Rect& rect = _sprite->getTextureRect();
    const Vec2 origin = _sprite->getOffsetPosition();
    // With offset (4, 2) and a 100 x 50 texture rectangle, the unit point (0.3, 1) becomes (34,
    // 52).
    for (const Vec2& u : unitPolygon())
        out.push_back(Vec2(origin.x + u.x * rect.size.width, origin.y + u.y * rect.size.height));
    return out;
}

Rect ProgressTimer::getVisibleRect() const {
    std::vector<Vec2> poly = getVisiblePolygon();
    if (poly.empty()) return Rect::ZERO;
    float x0 = poly[0].x, x1 = x0, y0 = poly[0].y, y1 = y0;
    for (const Vec2& p : poly) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void ProgressTimer::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    if (!_sprite || !_sprite->getTexture()) return;
    std::vector<Vec2> poly = getVisiblePolygon();
    if (poly.empty()) return;
    DrawCommand& c = renderer->addCommand(DrawCommand::Type::Custom, this, "ProgressTimer");
    Renderer::setQuad(c, transform, Rect(_sprite->getOffsetPosition(), _sprite->getTextureRect().size));
    c.shape = "polygon";
    c.vertices.reserve(poly.size());
    for (const Vec2& p : poly) c.vertices.push_back(transform.apply(p));
    float x0 = c.vertices[0].x, x1 = x0, y0 = c.vertices[0].y, y1 = y0;
    for (const Vec2& p : c.vertices) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // Set after setQuad so that the bounds are those of the visible polygon once transformed, not
    // of the whole sprite.
    c.bounds = Rect(x0, y0, x1 - x0, y1 - y0);
    c.texture = _sprite->getTexture()->getPathHandle();
    c.frame = _sprite->getSpriteFrameHandle();
    c.placeholder = _sprite->isPlaceholder();
    c.textureRect = _sprite->getTextureRect();
    c.textureRotated = _sprite->isTextureRectRotated();
    c.flippedX = _sprite->isFlippedX();
    c.flippedY = _sprite->isFlippedY();
    Color3B mine = displayedColorForDraw();
    Color3B theirs = _sprite->getColor();
    // The sprite is not added as a child here, so its colour and opacity are multiplied in by
    // hand. 255 leaves the other factor unchanged; 200 with 128 gives 25600 / 255 = 100, rounded
    // down.
    c.color = Color3B(static_cast<uint8_t>(unsigned(mine.r) * theirs.r / 255),
                      static_cast<uint8_t>(unsigned(mine.g) * theirs.g / 255),
                      static_cast<uint8_t>(unsigned(mine.b) * theirs.b / 255));
    c.opacity = static_cast<uint8_t>(unsigned(displayedOpacityForDraw()) * _sprite->getOpacity() / 255);
    c.blend = _sprite->getBlendFunc();
    if (c.program.empty()) c.program = _sprite->getGLProgramHandle();
}

// ---- actions ----

ProgressTo* ProgressTo::create(float duration, float percent) { return makeAction<ProgressTo>(duration, percent); }

bool ProgressTo::init(float duration, float percent) {
    if (!initWithDuration(duration)) return false;
    _to = percent;
    return true;
}

// Passes no start value: the copy reads its own when it starts.
ProgressTo* ProgressTo::clone() const { return create(_duration, _to); }

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    auto* timer = dynamic_cast<ProgressTimer*>(target);
    if (!timer) log("ProgressTo: the target is not a progress timer; nothing will change");
    // Read at the start, not at creation, so the action carries on from wherever the timer stands
    // by then.
    _from = timer ? timer->getPercentage() : 0;
}

void ProgressTo::update(float t) {
    // The goal is not clamped itself, but setPercentage clamps each step: from 0 to 150 the timer
    // reaches 100 at t = 2/3 and stays there.
    if (auto* timer = dynamic_cast<ProgressTimer*>(_target)) timer->setPercentage(_from + (_to - _from) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercentage, float toPercentage) {
    return makeAction<ProgressFromTo>(duration, fromPercentage, toPercentage);
}

bool ProgressFromTo::init(float duration, float fromPercentage, float toPercentage) {
    if (!initWithDuration(duration)) return false;
    _from = fromPercentage;
    _to = toPercentage;
    return true;
}

ProgressFromTo* ProgressFromTo::clone() const { return create(_duration, _from, _to); }

void ProgressFromTo::update(float t) {
    // The start value is fixed, so the timer jumps to _from at t = 0 whatever it showed before.
    // Targets of another type are left alone.
    if (auto* timer = dynamic_cast<ProgressTimer*>(_target)) timer->setPercentage(_from + (_to - _from) * t);
}

}  // namespace engine

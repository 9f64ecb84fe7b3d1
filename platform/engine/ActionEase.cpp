/*
 * Runs an interval action along a curve by changing the progress it sees, not the time it takes.
 * The wrapper counts time through the inherited step, and its update hands the curved value
 * straight to the inner action's update, so the inner action's own step and elapsed time play no
 * part. The curves are free functions of progress. The two macros bind each class to one of them
 * and give it create, clone and ease. An inner action must be set before the wrapper is started,
 * stopped or cloned.
 */
#include "engine/ActionEase.h"

#include <cmath>

#include "engine/Geometry.h"

namespace engine {

namespace ease {

float in(float t, float rate) { return std::pow(t, rate); }
// The inverse of in for the same rate, which must not be 0 because it divides.
float out(float t, float rate) { return std::pow(t, 1.0f / rate); }
// Two half-size curves joined at 0.5. With rate 2, t = 0.25 doubles to 0.5 and gives 0.5 * 0.25 =
// 0.125, while t = 0.75 gives 1 - 0.125 = 0.875.
float inOut(float t, float rate) {
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2 - t, rate);
}

float sineIn(float t) { return t >= 1 ? 1 : 1 - std::cos(t * kPi / 2); }
float sineOut(float t) { return std::sin(t * kPi / 2); }
float sineInOut(float t) { return t >= 1 ? 1 : -0.5f * (std::cos(kPi * t) - 1); }

// The ends are set by hand because the power never reaches 0: at t = 0 it would give 2^-10, about
// 0.001, and the action would start with a small jump.
float exponentialIn(float t) { return t <= 0 ? 0 : (t >= 1 ? 1 : std::pow(2.0f, 10 * (t - 1))); }
float exponentialOut(float t) { return t >= 1 ? 1 : (t <= 0 ? 0 : 1 - std::pow(2.0f, -10 * t)); }
float exponentialInOut(float t) {
    if (t <= 0) return 0;
    if (t >= 1) return 1;
    t *= 2;
    if (t < 1) return 0.5f * std::pow(2.0f, 10 * (t - 1));
    return 0.5f * (2 - std::pow(2.0f, -10 * (t - 1)));
}

constexpr float kOvershoot = 1.70158f;
// Dips below 0 before rising: t = 0.5 gives 0.25 * (1.35079 - 1.70158), about -0.088.
float backIn(float t) { return t >= 1 ? 1 : t * t * ((kOvershoot + 1) * t - kOvershoot); }
float backOut(float t) {
    if (t >= 1) return 1;
    t -= 1;
    return t * t * ((kOvershoot + 1) * t + kOvershoot) + 1;
}
float backInOut(float t) {
    if (t >= 1) return 1;
    const float s = kOvershoot * 1.525f;
    t *= 2;
    if (t < 1) return (t * t * ((s + 1) * t - s)) / 2;
    t -= 2;
    return (t * t * ((s + 1) * t + s)) / 2 + 1;
}

// The shift s is a quarter period, which puts the sine at its peak at the end: with t - 1 = 0 the
// result is -sin(-pi/2) = 1. A period of 0 would divide by zero.
float elasticIn(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    float s = period / 4;
    t -= 1;
    return -std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
}
float elasticOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    float s = period / 4;
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) + 1;
}
// After the shift t runs from -1 to 1, and both halves give 0.5 at t = 0, so the curve has no
// break in the middle.
float elasticInOut(float t, float period) {
    if (t <= 0 || t >= 1) return t <= 0 ? 0 : 1;
    t *= 2;
    float s = period / 4;
    t -= 1;
    if (t < 0) return -0.5f * std::pow(2.0f, 10 * t) * std::sin((t - s) * 2 * kPi / period);
    return std::pow(2.0f, -10 * t) * std::sin((t - s) * 2 * kPi / period) * 0.5f + 1;
}

// Four parabolas that meet at 1, since 7.5625 is 2.75 squared. The added constants are the low
// points of the later arcs. For example, t = 0.5 falls in the second arc: the offset is -0.125 /
// 2.75, giving 0.015625 + 0.75 = 0.765625.
float bounceOut(float t) {
    if (t >= 1) return 1;
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float bounceIn(float t) { return 1 - bounceOut(1 - t); }
float bounceInOut(float t) {
    if (t < 0.5f) return bounceIn(t * 2) * 0.5f;
    return bounceOut(t * 2 - 1) * 0.5f + 0.5f;
}

}  // namespace ease

// Retains the new action before releasing the old one, so passing the current inner action again
// cannot destroy it. The duration is copied here; a later change to the inner action's duration is
// not followed.
bool ActionEase::init(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    if (_inner) _inner->release();
    _inner = action;
    initWithDuration(action->getDuration());
    return true;
}

ActionEase::~ActionEase() {
    if (_inner) _inner->release();
}

// The inner action needs its target before the first update reaches it.
void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// Back and elastic curves can pass values outside 0 to 1 to the inner action.
void ActionEase::update(float t) { _inner->update(ease(t)); }

// The clone wraps a clone of the inner action, because sharing one would let two wrappers drive
// the same target state.
#define ENGINE_DEFINE_EASE(Name, expr)                                                           \
    Name* Name::create(ActionInterval* action) {                                                 \
        if (!action) return nullptr;                                                             \
        auto* e = new Name();                                                                    \
        e->init(action);                                                                         \
        e->autorelease();                                                                        \
        return e;                                                                                \
    }                                                                                            \
    Name* Name::clone() const { return create(_inner->clone()); }                               \
    float Name::ease(float t) const { return expr; }

// Here member is the field that holds the curve's parameter, so clone carries over a value changed
// later by its setter.
#define ENGINE_DEFINE_PARAM_EASE(Name, member, expr)                                             \
    Name* Name::create(ActionInterval* action, float value) {                                    \
        if (!action) return nullptr;                                                             \
        auto* e = new Name();                                                                    \
        e->init(action);                                                                         \
        e->member = value;                                                                       \
        e->autorelease();                                                                        \
        return e;                                                                                \
    }                                                                                            \
    Name* Name::clone() const { return create(_inner->clone(), member); }                       \
    float Name::ease(float t) const { return expr; }

// The name before :: is looked up among namespaces and types only, so ease:: still reaches the
// curves inside a method called ease.
ENGINE_DEFINE_PARAM_EASE(EaseIn, _rate, ease::in(t, _rate))
ENGINE_DEFINE_PARAM_EASE(EaseOut, _rate, ease::out(t, _rate))
ENGINE_DEFINE_PARAM_EASE(EaseInOut, _rate, ease::inOut(t, _rate))
ENGINE_DEFINE_EASE(EaseSineIn, ease::sineIn(t))
ENGINE_DEFINE_EASE(EaseSineOut, ease::sineOut(t))
ENGINE_DEFINE_EASE(EaseSineInOut, ease::sineInOut(t))
ENGINE_DEFINE_EASE(EaseExponentialIn, ease::exponentialIn(t))
ENGINE_DEFINE_EASE(EaseExponentialOut, ease::exponentialOut(t))
ENGINE_DEFINE_EASE(EaseExponentialInOut, ease::exponentialInOut(t))
ENGINE_DEFINE_EASE(EaseBackIn, ease::backIn(t))
ENGINE_DEFINE_EASE(EaseBackOut, ease::backOut(t))
ENGINE_DEFINE_EASE(EaseBackInOut, ease::backInOut(t))
ENGINE_DEFINE_PARAM_EASE(EaseElasticIn, _period, ease::elasticIn(t, _period))
ENGINE_DEFINE_PARAM_EASE(EaseElasticOut, _period, ease::elasticOut(t, _period))
ENGINE_DEFINE_PARAM_EASE(EaseElasticInOut, _period, ease::elasticInOut(t, _period))
ENGINE_DEFINE_EASE(EaseBounceIn, ease::bounceIn(t))
ENGINE_DEFINE_EASE(EaseBounceOut, ease::bounceOut(t))
ENGINE_DEFINE_EASE(EaseBounceInOut, ease::bounceInOut(t))

}  // namespace engine

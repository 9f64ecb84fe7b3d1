#pragma once
// The interval and instant actions. Each has a static create(...) that returns an autoreleased
// action (nullptr for a null inner action), and clone().
//
// The "By" moves (MoveBy, JumpBy, BezierBy and their "To" forms) add up: several running on one
// node at once each contribute their own displacement.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Action.h"
#include "engine/Geometry.h"
#include "engine/Vector.h"

namespace engine {

class Animation;
class SpriteFrame;

// ---- interval actions ----

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta, _start, _previous;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    MoveTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    Vec2 _end;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _startX = 1, _startY = 1, _endX = 1, _endY = 1, _deltaX = 0, _deltaY = 0;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    void startWithTarget(Node* target) override;
};

// Turns the shortest way to an angle (degrees, clockwise).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _end = 0, _start = 0, _delta = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float deltaDegrees);
    bool init(float duration, float deltaDegrees);
    RotateBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _delta = 0, _start = 0;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t _to = 255, _from = 255;
};

// To full opacity from the current one.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
};

// To zero opacity from the current one.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    static TintTo* create(float duration, const Color3B& color) { return create(duration, color.r, color.g, color.b); }
    bool init(float duration, uint8_t red, uint8_t green, uint8_t blue);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B _to, _from;
};

class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    bool init(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    TintBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    int16_t _dr = 0, _dg = 0, _db = 0;
    int16_t _fromR = 0, _fromG = 0, _fromB = 0;
};

// A cubic Bézier from the start: control points and end relative to the start (BezierBy) or in
// the parent's space (BezierTo).
struct BezierConfig {
    Vec2 endPosition;
    Vec2 controlPoint_1;
    Vec2 controlPoint_2;
};

class BezierBy : public ActionInterval {
public:
    static BezierBy* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    BezierBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    BezierConfig _config;
    Vec2 _start, _previous;
};

class BezierTo : public BezierBy {
public:
    static BezierTo* create(float duration, const BezierConfig& config);
    bool init(float duration, const BezierConfig& config);
    BezierTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    BezierConfig _toConfig;
};

// Parabolic hops: `jumps` jumps of `height` while moving by the delta.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, int jumps);
    bool init(float duration, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta, _start, _previous;
    float _height = 0;
    int _jumps = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, int jumps);
    bool init(float duration, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    void startWithTarget(Node* target) override;

private:
    Vec2 _end;
};

// Toggles visibility `blinks` times; the original visibility comes back when it stops.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int blinks);
    bool init(float duration, int blinks);
    Blink* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    int _times = 1;
    bool _originalVisible = true;
};

// Shows the frames of an animation on a sprite: duration = the animation's duration times its
// loops; each frame appears when its share of delay units has passed; with restore-original-frame
// the sprite's frame from before comes back when the action ends.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    ~Animate() override;
    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return _animation; }
    // Index of the frame shown last (-1 before the first).
    int getCurrentFrameIndex() const { return _currentFrame; }

private:
    Animation* _animation = nullptr;       // retained
    SpriteFrame* _originalFrame = nullptr; // retained while running
    std::vector<float> _splitTimes;
    int _nextFrame = 0;
    int _currentFrame = -1;
    unsigned int _executedLoops = 0;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    DelayTime* clone() const override;
    void update(float t) override {}
};

namespace detail {
// Collects the actions of a variadic create, skipping null entries.
inline void addAction(std::vector<FiniteTimeAction*>& list, FiniteTimeAction* a) { if (a) list.push_back(a); }
inline void addAction(std::vector<FiniteTimeAction*>&, std::nullptr_t) {}
}  // namespace detail

// Runs actions one after the other; null entries are skipped (a trailing nullptr is allowed).
class Sequence : public ActionInterval {
public:
    template <typename... Actions>
    static Sequence* create(Actions... actions) {
        std::vector<FiniteTimeAction*> list;
        (detail::addAction(list, actions), ...);
        return create(list);
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(const Vector<FiniteTimeAction*>& actions) { return create(actions.data()); }
    static Sequence* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) { return create(one, two); }
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> _actions;  // retained
    std::vector<double> _starts;
    size_t _current = 0;
    bool _currentStarted = false;
};

// Runs actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    template <typename... Actions>
    static Spawn* create(Actions... actions) {
        std::vector<FiniteTimeAction*> list;
        (detail::addAction(list, actions), ...);
        return create(list);
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(const Vector<FiniteTimeAction*>& actions) { return create(actions.data()); }
    static Spawn* createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) { return create(one, two); }
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

private:
    std::vector<FiniteTimeAction*> _actions;  // retained
    std::vector<bool> _done;
};

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool init(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    FiniteTimeAction* getInnerAction() const { return _inner; }

private:
    FiniteTimeAction* _inner = nullptr;  // retained
    unsigned int _times = 1;
    unsigned int _total = 0;
    bool _innerStarted = false;
};

// Runs an interval action again and again, carrying the time past each end into the next run.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    ~RepeatForever() override;
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return _inner; }

private:
    ActionInterval* _inner = nullptr;  // retained
};

// Runs an action at a rate (2 = twice as fast); the rate may change while it runs.
class Speed : public ActionInterval {
public:
    static Speed* create(ActionInterval* action, float speed);
    bool init(ActionInterval* action, float speed);
    ~Speed() override;
    Speed* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    float getSpeed() const { return _speed; }
    void setSpeed(float speed) { _speed = speed; }
    ActionInterval* getInnerAction() const { return _inner; }

private:
    ActionInterval* _inner = nullptr;  // retained
    float _speed = 1;
};

// Runs an action on another node than the one it is run on (inside sequences).
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    bool init(Node* target, FiniteTimeAction* action);
    ~TargetedAction() override;
    TargetedAction* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Node* getForcedTarget() const { return _forcedTarget; }

private:
    Node* _forcedTarget = nullptr;      // retained
    FiniteTimeAction* _inner = nullptr; // retained
};

// ---- instant actions ----

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& fn);
    bool init(const std::function<void()>& fn);
    CallFunc* clone() const override;
    void update(float t) override;

private:
    std::function<void()> _fn;
};

// Calls with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(const std::function<void(Node*)>& fn);
    bool init(const std::function<void(Node*)>& fn);
    CallFuncN* clone() const override;
    void update(float t) override;

private:
    std::function<void(Node*)> _fn;
};

class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    bool init(bool cleanup);
    RemoveSelf* clone() const override;
    void update(float t) override;

private:
    bool _cleanup = true;
};

class Show : public ActionInstant {
public:
    static Show* create();
    bool init() { return true; }
    Show* clone() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    bool init() { return true; }
    Hide* clone() const override;
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    bool init() { return true; }
    ToggleVisibility* clone() const override;
    void update(float t) override;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool init(const Vec2& position);
    Place* clone() const override;
    void update(float t) override;

private:
    Vec2 _position;
};

}  // namespace engine

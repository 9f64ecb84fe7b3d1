/*
 * Implements the timed and instant actions. Starting one on a node captures the state it begins
 * from, and update(t) then sets a property of the node for a progress t from 0 to 1. The
 * composites hold retained inner actions and drive them: Sequence, Spawn and Repeat turn their own
 * t into a local t for the inner action, while RepeatForever and Speed hand time on through step.
 * Settings are kept apart from the state captured at the start, so an action can be started again
 * and clone() can rebuild it through create().
 */
#include "engine/Actions.h"

#include <algorithm>
#include <cmath>

#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"

namespace engine {

namespace {
// Swaps the object held by a retaining slot. The new value is retained before the old one is
// released, so setting a slot to the object it already holds cannot free it in between. Either
// side may be null; a null value empties the slot.
template <typename T>
void retainSet(T*& slot, T* value) {
    if (value) value->retain();
    if (slot) slot->release();
    slot = value;
}
}  // namespace

// ---- MoveBy / MoveTo ----

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return makeAction<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    initWithDuration(duration);
    _delta = delta;
    return true;
}

// Copies the settings only: the captured start and the progress of a running action are not
// carried over.
MoveBy* MoveBy::clone() const { return create(_duration, _delta); }

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // _previous begins equal to _start, so the first update sees no movement by others.
    if (target) _start = _previous = target->getPosition();
}

// Places the node at _start + _delta * t, measured from a start that shifts along with outside
// movement. With start (0, 0), delta (100, 0) and the node pushed by (0, 5) after t = 0.5, the
// step at t = 0.6 finds a difference of (0, 5), moves the start there and sets (60, 5).
void MoveBy::update(float t) {
    if (!_target) return;
    // Movement made by others since the last step moves the path with it.
    Vec2 current = _target->getPosition();
    _start += current - _previous;
    Vec2 p = _start + _delta * t;
    _target->setPosition(p);
    // Remembers what this action wrote, so the next step can tell its own movement from that of
    // others. Without it, two moves on one node would overwrite each other instead of adding up.
    _previous = p;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) { return makeAction<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Vec2& position) {
    // The delta stays zero for now, as it depends on where the node is when the action starts.
    MoveBy::init(duration, Vec2());
    _end = position;
    return true;
}

MoveTo* MoveTo::clone() const { return create(_duration, _end); }

// Works out the delta anew on each start, from the node's position at that moment to _end. A
// second run that begins at the end position therefore has a delta of zero.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    if (target) _delta = _end - target->getPosition();
}

// ---- ScaleTo / ScaleBy ----

ScaleTo* ScaleTo::create(float duration, float scale) { return makeAction<ScaleTo>(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float sx, float sy) { return makeAction<ScaleTo>(duration, sx, sy); }

bool ScaleTo::init(float duration, float sx, float sy) {
    initWithDuration(duration);
    _endX = sx;
    _endY = sy;
    return true;
}

ScaleTo* ScaleTo::clone() const { return create(_duration, _endX, _endY); }

// Captures the current scale and the difference to the end scale for each axis, which lets update
// draw a straight line between them.
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    _deltaX = _endX - _startX;
    _deltaY = _endY - _startY;
}

void ScaleTo::update(float t) {
    if (_target) _target->setScale(_startX + _deltaX * t, _startY + _deltaY * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }
ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy();
    a->init(duration, sx, sy);
    a->autorelease();
    return a;
}

ScaleBy* ScaleBy::clone() const { return create(_duration, _endX, _endY); }

void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _startX = target->getScaleX();
    _startY = target->getScaleY();
    // _endX/_endY hold the factors.
    _deltaX = _startX * _endX - _startX;
    _deltaY = _startY * _endY - _startY;
}

// ---- RotateTo / RotateBy ----

RotateTo* RotateTo::create(float duration, float degrees) { return makeAction<RotateTo>(duration, degrees); }

bool RotateTo::init(float duration, float degrees) {
    initWithDuration(duration);
    _end = degrees;
    return true;
}

RotateTo* RotateTo::clone() const { return create(_duration, _end); }

// Reduces the start angle to less than one turn, keeping its sign, then corrects the difference by
// a full turn when it is over 180 either way. From 730 to 350 the start becomes 10 and the
// difference 340 becomes -20, so the node ends at -10, which looks the same as 350. A difference
// of exactly 180 is left as it is.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    _start = target->getRotation();
    _start = _start > 0 ? std::fmod(_start, 360.0f) : std::fmod(_start, -360.0f);
    _delta = _end - _start;
    if (_delta > 180) _delta -= 360;
    if (_delta < -180) _delta += 360;
}

void RotateTo::update(float t) {
    if (_target) _target->setRotation(_start + _delta * t);
}

RotateBy* RotateBy::create(float duration, float delta) { return makeAction<RotateBy>(duration, delta); }

bool RotateBy::init(float duration, float delta) {
    initWithDuration(duration);
    _delta = delta;
    return true;
}

RotateBy* RotateBy::clone() const { return create(_duration, _delta); }

// The angle is not reduced here, unlike in RotateTo, so a delta of 720 makes two full turns.
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = target->getRotation();
}

void RotateBy::update(float t) {
    if (_target) _target->setRotation(_start + _delta * t);
}

// ---- fades ----

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return makeAction<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    initWithDuration(duration);
    _to = opacity;
    return true;
}

FadeTo* FadeTo::clone() const { return create(_duration, _to); }

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getOpacity();
}

// Interpolates in float, then clamps and rounds before the cast, since converting a float outside
// the range of uint8_t is undefined. From 255 to 0 at t = 0.25 the value is 191.25, stored as 191.
void FadeTo::update(float t) {
    if (!_target) return;
    float v = _from + (static_cast<float>(_to) - _from) * t;
    _target->setOpacity(static_cast<uint8_t>(std::lround(clampf(v, 0, 255))));
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    a->init(duration, 255);
    a->autorelease();
    return a;
}
// Overridden so that the copy is a FadeIn too; the inherited clone would build a plain FadeTo. The
// duration is enough, as the end value is fixed.
FadeIn* FadeIn::clone() const { return create(_duration); }

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    a->init(duration, 0);
    a->autorelease();
    return a;
}
FadeOut* FadeOut::clone() const { return create(_duration); }

// ---- tints ----

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) { return makeAction<TintTo>(duration, r, g, b); }

bool TintTo::init(float duration, uint8_t r, uint8_t g, uint8_t b) {
    initWithDuration(duration);
    _to = Color3B(r, g, b);
    return true;
}

TintTo* TintTo::clone() const { return create(_duration, _to.r, _to.g, _to.b); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target) return;
    // Blends one channel, clamped and rounded as in FadeTo: from 200 to 100 at t = 0.5 gives 150.
    auto mix = [t](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::lround(clampf(a + (static_cast<float>(b) - a) * t, 0, 255)));
    };
    _target->setColor(Color3B(mix(_from.r, _to.r), mix(_from.g, _to.g), mix(_from.b, _to.b)));
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return makeAction<TintBy>(duration, dr, dg, db);
}

bool TintBy::init(float duration, int16_t dr, int16_t dg, int16_t db) {
    initWithDuration(duration);
    _dr = dr;
    _dg = dg;
    _db = db;
    return true;
}

TintBy* TintBy::clone() const { return create(_duration, _dr, _dg, _db); }

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) return;
    Color3B c = target->getColor();
    _fromR = c.r;
    _fromG = c.g;
    _fromB = c.b;
}

// Adds the share of the signed deltas to the starting colour. The clamp is on the result and
// separate for each channel: 200 with a delta of 100 reaches 255 at t = 0.55 and stays there while
// the other channels go on changing.
void TintBy::update(float t) {
    if (!_target) return;
    auto ch = [t](int16_t from, int16_t d) { return static_cast<uint8_t>(std::lround(clampf(from + d * t, 0, 255))); };
    _target->setColor(Color3B(ch(_fromR, _dr), ch(_fromG, _dg), ch(_fromB, _db)));
}

// ---- Bézier ----

namespace {
// One axis of a cubic Bézier curve. The four weights add up to 1, so t = 0 gives a and t = 1 gives
// d. For 0, 10, 20, 30 at t = 0.5 the sum is 0 + 3.75 + 7.5 + 3.75 = 15.
float bezierAt(float a, float b, float c, float d, float t) {
    float u = 1 - t;
    return u * u * u * a + 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}
}  // namespace

BezierBy* BezierBy::create(float duration, const BezierConfig& config) { return makeAction<BezierBy>(duration, config); }

bool BezierBy::init(float duration, const BezierConfig& config) {
    initWithDuration(duration);
    _config = config;
    return true;
}

BezierBy* BezierBy::clone() const { return create(_duration, _config); }

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = _previous = target->getPosition();
}

// Evaluates the curve as an offset from the start, hence the 0 as its first point, and adds it to
// a start that shifts with outside movement as in MoveBy.
void BezierBy::update(float t) {
    if (!_target) return;
    float x = bezierAt(0, _config.controlPoint_1.x, _config.controlPoint_2.x, _config.endPosition.x, t);
    float y = bezierAt(0, _config.controlPoint_1.y, _config.controlPoint_2.y, _config.endPosition.y, t);
    Vec2 current = _target->getPosition();
    _start += current - _previous;
    Vec2 p = _start + Vec2(x, y);
    _target->setPosition(p);
    _previous = p;
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) { return makeAction<BezierTo>(duration, config); }

bool BezierTo::init(float duration, const BezierConfig& config) {
    BezierBy::init(duration, config);
    // Keeps the points as given, since startWithTarget overwrites _config with offsets.
    _toConfig = config;
    return true;
}

BezierTo* BezierTo::clone() const { return create(_duration, _toConfig); }

// Turns the points in the parent's space into the offsets that BezierBy::update expects: a node at
// (10, 0) with end (110, 0) gets the offset (100, 0). Reading from _toConfig keeps a restart from
// subtracting a position twice.
void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    if (!target) return;
    Vec2 s = target->getPosition();
    _config.controlPoint_1 = _toConfig.controlPoint_1 - s;
    _config.controlPoint_2 = _toConfig.controlPoint_2 - s;
    _config.endPosition = _toConfig.endPosition - s;
}

// ---- jumps ----

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return makeAction<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, int jumps) {
    initWithDuration(duration);
    _delta = delta;
    _height = height;
    // A count of zero or less still makes one jump.
    _jumps = std::max(1, jumps);
    return true;
}

JumpBy* JumpBy::clone() const { return create(_duration, _delta, _height, _jumps); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _start = _previous = target->getPosition();
}

// Adds an arc to straight movement along the delta. Within a jump the arc is 4 * height * frac *
// (1 - frac): zero at both ends and the full height halfway. With 2 jumps, t = 0.25 gives frac =
// 0.5, so the node is at the top of the first jump and a quarter of the way along.
void JumpBy::update(float t) {
    if (!_target) return;
    float frac = std::fmod(t * _jumps, 1.0f);
    // For a t past 1 the fraction could be other than zero and lift the node off its landing
    // point.
    if (t >= 1) frac = 0;
    float y = _height * 4 * frac * (1 - frac) + _delta.y * t;
    float x = _delta.x * t;
    Vec2 current = _target->getPosition();
    _start += current - _previous;
    Vec2 p = _start + Vec2(x, y);
    _target->setPosition(p);
    _previous = p;
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    return makeAction<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, int jumps) {
    JumpBy::init(duration, Vec2(), height, jumps);
    _end = position;
    return true;
}

JumpTo* JumpTo::clone() const { return create(_duration, _end, _height, _jumps); }

// The delta takes in the vertical difference as well, so the jumps ride on the line to _end and
// the last one lands on it.
void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    if (target) _delta = _end - target->getPosition();
}

// ---- Blink ----

Blink* Blink::create(float duration, int blinks) { return makeAction<Blink>(duration, blinks); }

bool Blink::init(float duration, int blinks) {
    initWithDuration(duration);
    // At least one blink, which also keeps update from dividing by zero.
    _times = std::max(1, blinks);
    return true;
}

Blink* Blink::clone() const { return create(_duration, _times); }

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (target) _originalVisible = target->isVisible();
}

// Without this, a run cut short during a hidden phase would leave the node invisible.
void Blink::stop() {
    if (_target) _target->setVisible(_originalVisible);
    ActionInterval::stop();
}

// Cuts the run into one slice per blink, hidden in the first half and shown in the second. With 2
// blinks a slice is 0.5, so the node is hidden at t = 0.1, shown at 0.3 and hidden again at 0.6.
void Blink::update(float t) {
    if (!_target) return;
    if (t >= 1) {
        _target->setVisible(_originalVisible);
        return;
    }
    float slice = 1.0f / _times;
    float m = std::fmod(t, slice);
    _target->setVisible(m > slice / 2);
}

// ---- Animate ----

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        log("Animate: null animation");
        return nullptr;
    }
    return makeAction<Animate>(animation);
}

// Precomputes in _splitTimes the share of one loop that passes before each frame appears: delay
// units 1, 2, 1 give 0, 0.25, 0.75. If the units add up to zero, the split times are all 0 and the
// first update goes straight to the last frame.
bool Animate::init(Animation* animation) {
    if (!animation) return false;
    retainSet(_animation, animation);
    float single = animation->getDuration();
    initWithDuration(single * animation->getLoops());
    _splitTimes.clear();
    float total = animation->getTotalDelayUnits();
    float accumulated = 0;
    for (AnimationFrame* f : animation->getFrames()) {
        _splitTimes.push_back(total > 0 ? accumulated / total : 0);
        accumulated += f->getDelayUnits();
    }
    return true;
}

// stop() gives up the original frame; it is still held here if the action is destroyed without
// being stopped.
Animate::~Animate() {
    if (_animation) _animation->release();
    if (_originalFrame) _originalFrame->release();
}

Animate* Animate::clone() const { return create(_animation->clone()); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    SpriteFrame* original = nullptr;
    if (auto* sprite = dynamic_cast<Sprite*>(target)) {
        if (_animation->getRestoreOriginalFrame()) original = sprite->getSpriteFrame();
    } else if (target) {
        log("Animate: the target is not a sprite; nothing is shown");
    }
    // Also drops a frame left from an earlier run when there is nothing to restore this time.
    retainSet(_originalFrame, original);
    _nextFrame = 0;
    _currentFrame = -1;
    _executedLoops = 0;
}

// Puts the original frame back before giving up the reference, which may be the last one.
void Animate::stop() {
    if (_animation->getRestoreOriginalFrame() && _originalFrame)
        if (auto* sprite = dynamic_cast<Sprite*>(_target)) sprite->setSpriteFrame(_originalFrame);
    // The cast gives the template a pointer type to deduce from; a bare nullptr would not compile.
    retainSet(_originalFrame, static_cast<SpriteFrame*>(nullptr));
    ActionInterval::stop();
}

// Turns t into a loop and a position within that loop, then shows the latest frame whose split
// time has passed. With 2 loops, t = 0.75 becomes 1.5: loop 1 at position 0.5. A target that is
// not a sprite, or an animation without frames, is left alone.
void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(_target);
    if (!sprite) return;
    const auto& frames = _animation->getFrames();
    if (frames.empty()) return;
    unsigned int loops = std::max(1u, _animation->getLoops());
    if (t < 1.0f) {
        t *= loops;
        auto loop = static_cast<unsigned int>(t);
        // The search below only runs forward from _nextFrame, so a new loop has to send it back to
        // the first frame.
        if (loop > _executedLoops) {
            _nextFrame = 0;
            _executedLoops++;
        }
        t = std::fmod(t, 1.0f);
    } else if (_executedLoops + 1 < loops) {
        // A big step past the end: the last loop shows through to its last frame.
        _executedLoops = loops - 1;
    }
    const int n = static_cast<int>(frames.size());
    // Passes over each frame that is due, so a slow step lands on the latest one without showing
    // those between. With split times 0, 0.25, 0.75, a first update at t = 0.8 goes directly to
    // frame 2.
    for (int i = _nextFrame; i < n; ++i) {
        if (_splitTimes[static_cast<size_t>(i)] <= t || t >= 1.0f) {
            _currentFrame = i;
            _nextFrame = i + 1;
        } else {
            break;
        }
    }
    // Leaves the sprite alone while no frame has been reached, or when the right one is already
    // displayed.
    if (_currentFrame >= 0 && !sprite->isFrameDisplayed(frames.at(static_cast<size_t>(_currentFrame))->getSpriteFrame()))
        sprite->setSpriteFrame(frames.at(static_cast<size_t>(_currentFrame))->getSpriteFrame());
}

// ---- DelayTime ----

DelayTime* DelayTime::create(float duration) { return makeAction<DelayTime>(duration); }
DelayTime* DelayTime::clone() const { return create(_duration); }

// ---- Sequence ----

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) { return makeAction<Sequence>(actions); }

// Lays the actions end to end: _starts holds the sum of the durations before each one, so
// durations 1, 0, 2 give starts 0, 1, 1 and a total of 3. Skipped null entries get no start
// either, which keeps the two lists in step. The sum is a double to lose less precision over long
// lists.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        _actions.push_back(a);
        _starts.push_back(total);
        total += a->getDuration();
    }
    initWithDuration(static_cast<float>(total));
    return true;
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : _actions) a->release();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : _actions) copies.push_back(a->clone());
    return create(copies);
}

// Starts no inner action yet. Update starts each one when its turn comes, so it captures the node
// as the actions before it left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _current = 0;
    _currentStarted = false;
}

// At most one inner action is running: update has already stopped the earlier ones, and the later
// ones have not been started.
void Sequence::stop() {
    if (_currentStarted && _current < _actions.size()) _actions[_current]->stop();
    _currentStarted = false;
    ActionInterval::stop();
}

// Plays forward to the time reached, taking each action it passes to its end before starting the
// next, so a big step skips neither a callback nor an end position. With durations 1, 0, 2, a step
// to t = 0.5 (1.5 s) finishes the first, runs the instant one and gives the third (1.5 - 1) / 2 =
// 0.25.
void Sequence::update(float t) {
    double now = t >= 1.0f ? _duration : t * static_cast<double>(_duration);
    while (_current < _actions.size()) {
        FiniteTimeAction* a = _actions[_current];
        double start = _starts[_current];
        double d = a->getDuration();
        // The tolerance below may end an action slightly early. The next one then waits for its
        // start time rather than get a negative t.
        if (now < start && t < 1.0f) break;
        if (!_currentStarted) {
            a->startWithTarget(_target);
            _currentStarted = true;
        }
        // The tolerance absorbs rounding in t * _duration, so an action is not held over to
        // another step for a tiny remainder. At t = 1 whatever is left is finished regardless of
        // rounding.
        if (t >= 1.0f || now + kTimeEpsilon >= start + d) {
            a->update(1.0f);
            a->stop();
            ++_current;
            _currentStarted = false;
            continue;
        }
        a->update(d > 0 ? static_cast<float>((now - start) / d) : 1.0f);
        break;
    }
}

// ---- Spawn ----

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return makeAction<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        a->retain();
        _actions.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    _done.assign(_actions.size(), false);
    initWithDuration(longest);
    return true;
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : _actions) a->release();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : _actions) copies.push_back(a->clone());
    return create(copies);
}

// Starts the inner actions together, before any of them is updated, and clears the marks of an
// earlier run.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _done.assign(_actions.size(), false);
    for (FiniteTimeAction* a : _actions) a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < _actions.size(); ++i)
        if (!_done[i]) {
            // Marked before the call, so a stop() that leads back here does not stop the same
            // action twice.
            _done[i] = true;
            _actions[i]->stop();
        }
    ActionInterval::stop();
}

// Gives each action a t of its own from the shared time. With durations of 1 and 4 s, t = 0.5 is 2
// s: the first gets 1 and is stopped, the second gets 0.5 and goes on.
void Spawn::update(float t) {
    double now = t * static_cast<double>(_duration);
    for (size_t i = 0; i < _actions.size(); ++i) {
        if (_done[i]) continue;
        FiniteTimeAction* a = _actions[i];
        double d = a->getDuration();
        // The test for no duration comes before the division. Such an action gets t = 1 in the
        // first update and, once marked done, does not run again in this pass.
        float local = (t >= 1.0f || d <= 0 || now + kTimeEpsilon >= d) ? 1.0f : static_cast<float>(now / d);
        a->update(local);
        if (local >= 1.0f) {
            _done[i] = true;
            a->stop();
        }
    }
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) {
    if (!action) return nullptr;
    return makeAction<Repeat>(action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned int times) {
    if (!action) return false;
    retainSet(_inner, action);
    _times = times;
    initWithDuration(action->getDuration() * static_cast<float>(times));
    return true;
}

Repeat::~Repeat() {
    if (_inner) _inner->release();
}

Repeat* Repeat::clone() const { return create(_inner->clone(), _times); }

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _total = 0;
    _innerStarted = false;
    if (_times > 0) {
        _inner->startWithTarget(target);
        _innerStarted = true;
    }
}

// Between runs the inner action has already been stopped by update, hence the check.
void Repeat::stop() {
    if (_innerStarted) _inner->stop();
    _innerStarted = false;
    ActionInterval::stop();
}

// Measures progress in runs, finishes those that are complete and gives the rest to the current
// one. With 3 times, t = 0.5 is position 1.5: the first run is finished, the second is started and
// updated to 0.5. With 0 times nothing happens.
void Repeat::update(float t) {
    if (_times == 0) return;
    // Takes one run to its end, starting it first if necessary, so runs passed over by a big step
    // still happen in full.
    auto finishOne = [this]() {
        if (!_innerStarted) _inner->startWithTarget(_target);
        _inner->update(1.0f);
        _inner->stop();
        _innerStarted = false;
        ++_total;
    };
    if (t >= 1.0f) {
        while (_total < _times) finishOne();
        return;
    }
    double pos = t * static_cast<double>(_times);
    // The tolerance counts a run as complete when rounding leaves the position just short of a
    // whole number.
    auto loop = static_cast<unsigned int>(std::floor(pos + kTimeEpsilon));
    while (_total < loop && _total < _times) {
        finishOne();
        if (_total < _times) {
            _inner->startWithTarget(_target);
            _innerStarted = true;
        }
    }
    if (_total < _times) {
        if (!_innerStarted) {
            _inner->startWithTarget(_target);
            _innerStarted = true;
        }
        // A run counted as complete through the tolerance can leave the position slightly below
        // _total; the lower bound keeps t from going negative.
        double frac = std::max(0.0, pos - _total);
        _inner->update(static_cast<float>(std::min(1.0, frac)));
    }
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) {
    if (!action) return nullptr;
    return makeAction<RepeatForever>(action);
}

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    retainSet(_inner, action);
    initWithDuration(action->getDuration());
    return true;
}

RepeatForever::~RepeatForever() {
    if (_inner) _inner->release();
}

RepeatForever* RepeatForever::clone() const { return create(_inner->clone()); }

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

// Drives the inner action by time instead of t. With an inner duration of 1 s, 0.9 s elapsed and
// dt = 0.3, the run ends 0.2 s over, and the next run is started and stepped by 0.2. The limit of
// 1000 restarts bounds the work in one step when the inner action is far shorter than the frame.
void RepeatForever::step(float dt) {
    _elapsed += dt;
    _inner->step(dt);
    // Each end restarts the inner action with the time past the end; an action of no duration
    // runs once a frame.
    for (int guard = 0; _inner->isDone() && guard < 1000; ++guard) {
        // Taken before the restart, as it belongs to the run that has just ended.
        double over = _inner->getElapsed() - _inner->getDuration();
        _inner->startWithTarget(_target);
        if (_inner->getDuration() <= 0 || over <= kTimeEpsilon) break;
        _inner->step(static_cast<float>(over));
    }
}

// ---- Speed ----

Speed* Speed::create(ActionInterval* action, float speed) {
    if (!action) return nullptr;
    return makeAction<Speed>(action, speed);
}

bool Speed::init(ActionInterval* action, float speed) {
    if (!action) return false;
    retainSet(_inner, action);
    _speed = speed;
    // The inner duration, not divided by the speed; isDone therefore asks the inner action
    // instead.
    initWithDuration(action->getDuration());
    return true;
}

Speed::~Speed() {
    if (_inner) _inner->release();
}

Speed* Speed::clone() const { return create(_inner->clone(), _speed); }

void Speed::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void Speed::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// Scales the time handed on: dt = 0.1 at speed 2 advances the inner action by 0.2. The speed is
// read on each step, so a change takes effect from the next one.
void Speed::step(float dt) { _inner->step(dt * _speed); }

bool Speed::isDone() const { return _inner->isDone(); }

// ---- TargetedAction ----

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    if (!target || !action) return nullptr;
    return makeAction<TargetedAction>(target, action);
}

// Retains the node as well as the action, so the forced target stays alive as long as this action
// may need it.
bool TargetedAction::init(Node* target, FiniteTimeAction* action) {
    if (!target || !action) return false;
    retainSet(_forcedTarget, target);
    retainSet(_inner, action);
    initWithDuration(action->getDuration());
    return true;
}

TargetedAction::~TargetedAction() {
    if (_forcedTarget) _forcedTarget->release();
    if (_inner) _inner->release();
}

// The copy acts on the same node but has its own inner action.
TargetedAction* TargetedAction::clone() const { return create(_forcedTarget, _inner->clone()); }

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(_forcedTarget);
}

void TargetedAction::stop() {
    _inner->stop();
    ActionInterval::stop();
}

// t needs no conversion, as init gave this action the inner action's duration.
void TargetedAction::update(float t) { _inner->update(t); }

// ---- instants ----

CallFunc* CallFunc::create(const std::function<void()>& fn) { return makeAction<CallFunc>(fn); }

bool CallFunc::init(const std::function<void()>& fn) {
    _fn = fn;
    return true;
}

CallFunc* CallFunc::clone() const { return create(_fn); }

void CallFunc::update(float) {
    // Calling an empty std::function would throw, so an empty one does nothing.
    if (_fn) _fn();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& fn) { return makeAction<CallFuncN>(fn); }

bool CallFuncN::init(const std::function<void(Node*)>& fn) {
    _fn = fn;
    return true;
}

CallFuncN* CallFuncN::clone() const { return create(_fn); }

void CallFuncN::update(float) {
    if (_fn) _fn(_target);
}

RemoveSelf* RemoveSelf::create(bool cleanup) { return makeAction<RemoveSelf>(cleanup); }

bool RemoveSelf::init(bool cleanup) {
    _cleanup = cleanup;
    return true;
}

RemoveSelf* RemoveSelf::clone() const { return create(_cleanup); }

void RemoveSelf::update(float) {
    if (_target) _target->removeFromParentAndCleanup(_cleanup);
}

Show* Show::create() { return makeAction<Show>(); }
Show* Show::clone() const { return create(); }
void Show::update(float) {
    if (_target) _target->setVisible(true);
}

Hide* Hide::create() { return makeAction<Hide>(); }
Hide* Hide::clone() const { return create(); }
void Hide::update(float) {
    if (_target) _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() { return makeAction<ToggleVisibility>(); }
ToggleVisibility* ToggleVisibility::clone() const { return create(); }
// Depends on the visibility at the moment it runs, so running it twice brings back the first
// state.
void ToggleVisibility::update(float) {
    if (_target) _target->setVisible(!_target->isVisible());
}

Place* Place::create(const Vec2& position) { return makeAction<Place>(position); }

bool Place::init(const Vec2& position) {
    _position = position;
    return true;
}

Place* Place::clone() const { return create(_position); }

// Sets the position outright. A MoveBy running on the same node takes the jump for outside
// movement and shifts its path by it.
void Place::update(float) {
    if (_target) _target->setPosition(_position);
}

}  // namespace engine

/*
 * Turns the dt of each step into progress for update: interval actions add up elapsed time, while
 * instant actions finish in a single step.
 */
#include "engine/Action.h"

#include <algorithm>

#include "engine/Scheduler.h"

namespace engine {

void Action::startWithTarget(Node* target) {
    _originalTarget = target;
    _target = target;
}

void Action::stop() {}

bool ActionInterval::initWithDuration(float d) {
    _duration = std::max(0.0f, d);
    _elapsed = 0;
    return true;
}

bool ActionInterval::isDone() const { return _elapsed + kTimeEpsilon >= _duration; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0;
}

void ActionInterval::step(float dt) {
    _elapsed += dt;
    float t = 1.0f;
    // Progress becomes exactly 1 under the same kTimeEpsilon test as isDone, so the finishing step
    // applies the full end state.
    if (_elapsed + kTimeEpsilon < _duration) t = static_cast<float>(std::clamp(_elapsed / _duration, 0.0, 1.0));
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _done = false;
}

void ActionInstant::step(float dt) {
    _done = true;
    update(1.0f);
}

}  // namespace engine

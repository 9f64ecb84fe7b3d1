#pragma once
// Actions change a node over time. An action runs on one target at a time; the action manager
// steps it once per frame with the frame's dt until it is done.
//
// Timing: an interval action counts every dt it is stepped with from its start, so a 1 s action
// run before a frame is done after frames adding up to 1 s (within kTimeEpsilon). `update(t)`
// receives the progress t in [0, 1]; an instant action does its work once, at update(1).
#include <string>
#include <utility>

#include "engine/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    // A copy that has not been started (an action runs on one target at a time).
    virtual Action* clone() const = 0;
    virtual bool isDone() const { return true; }
    virtual void startWithTarget(Node* target);
    // Called when the action has finished or is stopped; the target stays readable.
    virtual void stop();
    // Advances by dt seconds.
    virtual void step(float dt) {}
    // Applies progress t (0..1).
    virtual void update(float t) {}

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }

protected:
    Action() = default;
    Node* _target = nullptr;          // not retained: the manager removes actions of a destroyed node
    Node* _originalTarget = nullptr;
    int _tag = INVALID_TAG;
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float d) { _duration = d; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float _duration = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float d);
    bool isDone() const override;
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    double getElapsed() const { return _elapsed; }
    ActionInterval* clone() const override = 0;

protected:
    double _elapsed = 0;
};

class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return _done; }
    void step(float dt) override;
    void startWithTarget(Node* target) override;
    ActionInstant* clone() const override = 0;

protected:
    bool _done = false;
};

// Two-phase construction of actions: T::init(args...) then autorelease; nullptr when init fails.
template <typename T, typename... Args>
T* makeAction(Args&&... args) {
    T* a = new T();
    if (a->init(std::forward<Args>(args)...)) {
        a->autorelease();
        return a;
    }
    delete a;
    return nullptr;
}

}  // namespace engine

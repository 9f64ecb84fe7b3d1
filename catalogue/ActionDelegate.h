#pragma once
// How a popup reports to the screen that opened it. The opener makes itself the popup's owner
// (the popup keeps a plain pointer to it, not a reference); when the popup has a result it calls
// owner->onAction(this, code, data) with itself as the sender, one of the codes below and, where
// a popup says so, a pointer to its extra value.
//
// The sender is an engine object, so an owner can tell popups of one class from another with
// dynamic_cast and compare it with the popups it keeps.
namespace engine {
class Ref;
}

// The common result codes.
enum ActionCode : int {
    kActionClose = 0,      // closed without a result
    kActionCollect = 1,    // result accepted
    kActionPlay = 2,       // the play button
    kActionFinish = 3,     // the gift game is over
    kActionSecondary = 4,  // the second action
    kActionReward = 5,     // a reward item was chosen
};

class ActionDelegate {
public:
    virtual void onAction(engine::Ref* sender, int code, void* data) = 0;

protected:
    // Not deleted through this interface: owners are engine nodes.
    ~ActionDelegate() = default;
};

/*
 * Keeps the registered listeners and the fingers that are down, and carries keyboard, custom and
 * touch input to the listeners in sorted order. A dispatch takes a snapshot from sortedListeners,
 * retains it, and checks isDeliverable again before calling a listener. Touch input first updates
 * the id-to-Touch map, then goes through dispatchTouches, where one-by-one listeners pick touches
 * out and the leftovers go to the all-at-once listeners as a batch. Removal has two stages: a
 * listener is marked unregistered at once, but leaves the list and is released in sweep, which
 * waits for the outermost dispatch to end.
 */
#include "engine/EventDispatcher.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Scene.h"

namespace engine {

// ---- Touch and listeners ----

Touch* Touch::create(int id, const Vec2& location) {
    Touch* t = new Touch();
    t->setTouchInfo(id, location);
    t->autorelease();
    return t;
}

// Location, previous and start begin equal, so getDelta() is zero until the first move.
void Touch::setTouchInfo(int id, const Vec2& location) {
    _id = id;
    _location = _previous = _start = location;
}

// Keeps one step of history: after moves from (10,10) to (15,12) and on to (16,12), getDelta() is
// (1,0) while the start stays (10,10).
void Touch::moveTo(const Vec2& location) {
    _previous = _location;
    _location = location;
}

// Compares pointers, not finger ids, so a later touch that reuses the same id does not count as
// claimed.
bool EventListenerTouchOneByOne::hasClaimed(const Touch* touch) const {
    return std::find(_claimed.begin(), _claimed.end(), touch) != _claimed.end();
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->autorelease();
    return l;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 std::function<void(EventCustom*)> callback) {
    auto* l = new EventListenerCustom();
    l->_eventName = eventName;
    l->_callback = std::move(callback);
    l->autorelease();
    return l;
}

// ---- dispatcher ----

namespace {
// Holds a reference for the length of a scope. Null is accepted because fixed-priority listeners
// have no node. Copying is forbidden, since a copy would release a reference it never took.
struct Hold {
    explicit Hold(Ref* r) : ref(r) { if (ref) ref->retain(); }
    ~Hold() { if (ref) ref->release(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    Ref* ref;
};

// Visit order of the scene graph: children below 0 first, then the node, then the others.
void graphOrder(Node* node, const std::unordered_set<const Node*>& wanted, std::unordered_map<const Node*, int>& out,
                int& counter) {
    // The loops below split the children at the first z-order that is not negative, which needs
    // them sorted first.
    node->sortAllChildren();
    const auto& children = node->getChildren();
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) graphOrder(children[i], wanted, out, counter);
    // With child A at z -1 and child B at z 0, A gets 0, the node 1 and B 2. sortedListeners puts
    // higher numbers first, so B hears an event before the node, and A last.
    if (wanted.count(node)) out[node] = counter;
    ++counter;
    for (; i < children.size(); ++i) graphOrder(children[i], wanted, out, counter);
}
}  // namespace

EventDispatcher::EventDispatcher() = default;

// Gives back the references taken when listeners were added and touches began. Touches still down
// get no cancelled callback here.
EventDispatcher::~EventDispatcher() {
    for (auto& [id, t] : _touches) t->release();
    for (EventListener* l : _listeners) l->release();
}

// The listener is retained but the node is not: _node is a plain pointer that isDeliverable reads
// in later dispatches, so a node's listeners must be removed before the node is destroyed.
void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) return;
    if (listener->_registered) {
        log("EventDispatcher: listener already added; ignored");
        return;
    }
    listener->retain();
    listener->_registered = true;
    listener->_node = node;
    listener->_fixedPriority = 0;
    // A listener added to a node that is not running yet starts paused, until
    // resumeEventListenersForTarget clears the flag.
    listener->_paused = !node->isRunning();
    listener->_order = _nextOrder++;
    _listeners.push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    if (listener->_registered) {
        log("EventDispatcher: listener already added; ignored");
        return;
    }
    // Left at 0, the listener would sort in the group behind the scene graph, ahead of priority 1.
    if (priority == 0) {
        log("EventDispatcher: fixed priority 0 is the scene graph's; using 1");
        priority = 1;
    }
    listener->retain();
    listener->_registered = true;
    listener->_node = nullptr;
    listener->_fixedPriority = priority;
    listener->_paused = false;
    listener->_order = _nextOrder++;
    _listeners.push_back(listener);
}

// Priority 1 places the callback behind the scene graph's listeners. The returned pointer is
// borrowed: the dispatcher's reference keeps the listener alive until it is removed.
EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             std::function<void(EventCustom*)> callback) {
    auto* l = EventListenerCustom::create(eventName, std::move(callback));
    addEventListenerWithFixedPriority(l, 1);
    return l;
}

// Marks the listener and leaves _listeners as it is, so callers may use this while looping over
// the list; they must call sweep() afterwards. Claims are dropped without a cancelled callback.
void EventDispatcher::removeListenerNow(EventListener* listener) {
    listener->_registered = false;
    if (listener->_type == EventListener::Type::TOUCH_ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(listener)->_claimed.clear();
    _needsSweep = true;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->_registered) return;
    // _registered is a flag on the listener and does not say which dispatcher holds it, so
    // membership in this list is checked before anything changes.
    if (std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end()) return;
    removeListenerNow(listener);
    sweep();
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    for (EventListener* l : _listeners)
        if (l->_registered && l->_node == node) removeListenerNow(l);
    if (recursive)
        for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
    sweep();
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
    for (EventListener* l : _listeners)
        if (l->_registered && l->_type == type) removeListenerNow(l);
    sweep();
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    for (EventListener* l : _listeners)
        if (l->_registered && l->_type == EventListener::Type::CUSTOM &&
            static_cast<EventListenerCustom*>(l)->_eventName == eventName)
            removeListenerNow(l);
    sweep();
}

void EventDispatcher::removeAllEventListeners() {
    for (EventListener* l : _listeners)
        if (l->_registered) removeListenerNow(l);
    sweep();
}

// Affects the listeners present now; one added later takes its paused state from whether its node
// is running.
void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    for (EventListener* l : _listeners)
        if (l->_node == node) l->_paused = true;
    if (recursive)
        for (Node* child : node->getChildren()) pauseEventListenersForTarget(child, true);
}

// Clears the flag without asking whether the node runs; isDeliverable still tests that separately.
void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    if (!node) return;
    for (EventListener* l : _listeners)
        if (l->_node == node) l->_paused = false;
    if (recursive)
        for (Node* child : node->getChildren()) resumeEventListenersForTarget(child, true);
}

// Leaves out listeners removed during a dispatch that are still in the list waiting for sweep().
size_t EventDispatcher::listenerCount() const {
    return static_cast<size_t>(
        std::count_if(_listeners.begin(), _listeners.end(), [](const EventListener* l) { return l->_registered; }));
}

// Keeps the remaining listeners in order of addition. When called during a dispatch it returns
// with _needsSweep still set, so the call at the end of that dispatch does the work.
void EventDispatcher::sweep() {
    if (_dispatching > 0 || !_needsSweep) return;
    _needsSweep = false;
    std::vector<EventListener*> keep;
    std::vector<EventListener*> drop;
    for (EventListener* l : _listeners) (l->_registered ? keep : drop).push_back(l);
    _listeners.swap(keep);
    // Released after the swap: the last release can destroy a callback and whatever it captured,
    // and if that calls back into the dispatcher, the list is already in its new state.
    for (EventListener* l : drop) l->release();
}

// Asked when the snapshot is built and again right before a call, because an earlier handler may
// have removed, disabled or paused this listener, or stopped its node from running.
bool EventDispatcher::isDeliverable(const EventListener* l) const {
    if (!l->_registered || !l->_enabled || l->_paused) return false;
    if (l->_node && !l->_node->isRunning()) return false;
    return true;
}

std::vector<EventListener*> EventDispatcher::sortedListeners(EventListener::Type type,
                                                             const std::string* customName) const {
    std::vector<EventListener*> out;
    std::unordered_set<const Node*> nodes;
    for (EventListener* l : _listeners) {
        if (l->_type != type || !isDeliverable(l)) continue;
        // The cast relies on customName being passed only together with type CUSTOM.
        if (customName && static_cast<EventListenerCustom*>(l)->_eventName != *customName) continue;
        out.push_back(l);
        if (l->_node) nodes.insert(l->_node);
    }
    std::unordered_map<const Node*, int> order;
    // Numbering walks the whole running scene, so it is skipped when no candidate is attached to a
    // node.
    if (!nodes.empty()) {
        int counter = 0;
        if (Scene* scene = Director::getInstance()->getRunningScene()) graphOrder(scene, nodes, order, counter);
    }
    auto group = [](const EventListener* l) { return l->_node ? 1 : (l->_fixedPriority < 0 ? 0 : 2); };
    auto graphIndex = [&](const EventListener* l) {
        auto it = order.find(l->_node);
        // A node that is not in the running scene's tree gets -1 and sorts behind those that are.
        return it == order.end() ? -1 : it->second;
    };
    // Priorities 5, -2 and 1 plus one node listener come out as -2, node, 1, 5.
    std::stable_sort(out.begin(), out.end(), [&](const EventListener* a, const EventListener* b) {
        int ga = group(a), gb = group(b);
        if (ga != gb) return ga < gb;
        if (ga == 1) {
            int ia = graphIndex(a), ib = graphIndex(b);
            if (ia != ib) return ia > ib;
            return a->_order > b->_order;  // same node: the listener added last first
        }
        if (a->_fixedPriority != b->_fixedPriority) return a->_fixedPriority < b->_fixedPriority;
        // Equal fixed priorities run in order of addition, the reverse of the rule for listeners
        // on the same node.
        return a->_order < b->_order;
    });
    return out;
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || !_enabled) return;
    if (event->getType() == Event::Type::TOUCH) {
        auto* te = static_cast<EventTouch*>(event);
        // dispatchTouches builds its own event, so the caller's object does not pick up the
        // current target or a handler's stopPropagation().
        dispatchTouches(te->getEventCode(), te->getTouches());
        return;
    }
    EventListener::Type type =
        event->getType() == Event::Type::KEYBOARD ? EventListener::Type::KEYBOARD : EventListener::Type::CUSTOM;
    const std::string* name = nullptr;
    if (event->getType() == Event::Type::CUSTOM) name = &static_cast<EventCustom*>(event)->getEventName();
    auto listeners = sortedListeners(type, name);
    for (EventListener* l : listeners) l->retain();
    // A counter rather than a flag, because a handler may dispatch another event, and the end of
    // that inner dispatch must not allow a sweep while this one is running.
    ++_dispatching;
    // The same event object may be dispatched again; a stop left from the previous time would end
    // this dispatch before its first listener.
    event->resetPropagation();
    for (EventListener* l : listeners) {
        if (event->isStopped()) break;
        if (!isDeliverable(l)) continue;
        Hold node(l->_node);
        event->setCurrentTarget(l->_node);
        if (type == EventListener::Type::KEYBOARD) {
            auto* kl = static_cast<EventListenerKeyboard*>(l);
            auto* ke = static_cast<EventKeyboard*>(event);
            if (ke->isPressed()) {
                if (kl->onKeyPressed) kl->onKeyPressed(ke->getKeyCode(), event);
            } else if (kl->onKeyReleased) {
                kl->onKeyReleased(ke->getKeyCode(), event);
            }
        } else {
            auto* cl = static_cast<EventListenerCustom*>(l);
            if (cl->_callback) cl->_callback(static_cast<EventCustom*>(event));
        }
    }
    --_dispatching;
    for (EventListener* l : listeners) l->release();
    sweep();
}

// The event lives on the stack and delivery is over when this returns, so handlers must not keep
// the event pointer.
void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    EventCustom event(eventName);
    event.setUserData(userData);
    dispatchEvent(&event);
}

void EventDispatcher::dispatchKeyboardEvent(KeyCode key, bool pressed) {
    EventKeyboard event(key, pressed);
    dispatchEvent(&event);
}

// Claims are unretained pointers. A listener that was paused or disabled misses the end of its
// touch and would keep the claim; a new Touch allocated at the same address would then pass
// hasClaimed().
void EventDispatcher::forgetTouch(Touch* touch) {
    for (EventListener* l : _listeners)
        if (l->_type == EventListener::Type::TOUCH_ONE_BY_ONE) {
            auto& claimed = static_cast<EventListenerTouchOneByOne*>(l)->_claimed;
            claimed.erase(std::remove(claimed.begin(), claimed.end(), touch), claimed.end());
        }
}

void EventDispatcher::dispatchTouches(EventTouch::EventCode code, const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    // Both lists are taken before any handler runs, so a listener added by a handler first hears
    // the next event.
    auto oneByOne = sortedListeners(EventListener::Type::TOUCH_ONE_BY_ONE, nullptr);
    auto allAtOnce = sortedListeners(EventListener::Type::TOUCH_ALL_AT_ONCE, nullptr);
    for (EventListener* l : oneByOne) l->retain();
    for (EventListener* l : allAtOnce) l->retain();
    ++_dispatching;

    // One event object serves the whole batch: stopPropagation() during one touch also ends
    // delivery of the touches after it and of the all-at-once pass.
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(touches);
    std::vector<Touch*> remaining;

    for (Touch* touch : touches) {
        bool swallowed = false;
        for (EventListener* base : oneByOne) {
            if (event.isStopped() || swallowed) break;
            auto* l = static_cast<EventListenerTouchOneByOne*>(base);
            if (!isDeliverable(l)) continue;
            Hold node(l->_node);
            event.setCurrentTarget(l->_node);
            if (code == EventTouch::EventCode::BEGAN) {
                // A claim without swallowing lets the loop go on, so several listeners can hold
                // the same touch. A listener without onTouchBegan claims nothing.
                if (l->onTouchBegan && l->onTouchBegan(touch, &event)) {
                    // The handler may have removed its own listener. Removal has already cleared
                    // the claims, and once swept the listener is out of forgetTouch()'s reach, so
                    // a claim added now would stay behind.
                    if (l->_registered) l->_claimed.push_back(touch);
                    swallowed = l->_swallow;
                }
            } else if (l->hasClaimed(touch)) {
                if (code == EventTouch::EventCode::MOVED) {
                    if (l->onTouchMoved) l->onTouchMoved(touch, &event);
                } else {
                    // Dropped before the callback, so hasClaimed() is already false inside
                    // onTouchEnded and onTouchCancelled.
                    l->_claimed.erase(std::remove(l->_claimed.begin(), l->_claimed.end(), touch), l->_claimed.end());
                    if (code == EventTouch::EventCode::ENDED) {
                        if (l->onTouchEnded) l->onTouchEnded(touch, &event);
                    } else if (l->onTouchCancelled) {
                        l->onTouchCancelled(touch, &event);
                    }
                }
                // The swallow setting is read anew for each event and applies even when the
                // matching callback is empty.
                swallowed = l->_swallow;
            }
        }
        // If touches 1 and 2 begin and a swallowing listener claims 1, the all-at-once listeners
        // receive just 2.
        if (!swallowed) remaining.push_back(touch);
        if (event.isStopped()) break;
    }

    if (!remaining.empty() && !event.isStopped()) {
        event.setTouches(remaining);
        for (EventListener* base : allAtOnce) {
            if (event.isStopped()) break;
            auto* l = static_cast<EventListenerTouchAllAtOnce*>(base);
            if (!isDeliverable(l)) continue;
            Hold node(l->_node);
            event.setCurrentTarget(l->_node);
            switch (code) {
                case EventTouch::EventCode::BEGAN: if (l->onTouchesBegan) l->onTouchesBegan(remaining, &event); break;
                case EventTouch::EventCode::MOVED: if (l->onTouchesMoved) l->onTouchesMoved(remaining, &event); break;
                case EventTouch::EventCode::ENDED: if (l->onTouchesEnded) l->onTouchesEnded(remaining, &event); break;
                case EventTouch::EventCode::CANCELLED:
                    if (l->onTouchesCancelled) l->onTouchesCancelled(remaining, &event);
                    break;
            }
        }
    }

    --_dispatching;
    for (EventListener* l : oneByOne) l->release();
    for (EventListener* l : allAtOnce) l->release();
    sweep();
}

void EventDispatcher::touchesBegan(const std::vector<TouchPoint>& points) {
    std::vector<Touch*> began;
    for (const auto& [id, location] : points) {
        auto it = _touches.find(id);
        if (it != _touches.end()) {
            log("EventDispatcher: touch %d began while down; the earlier one is cancelled", id);
            // Cancelling at the last known location informs the claim holders and removes the map
            // entry. Otherwise the assignment below would overwrite the old pointer and lose its
            // reference.
            touchesCancelled({{id, it->second->getLocation()}});
        }
        Touch* t = Touch::create(id, location);
        // This reference belongs to the map; it is given back when the touch ends, is cancelled or
        // the dispatcher is destroyed.
        t->retain();
        _touches[id] = t;
        began.push_back(t);
    }
    // The touch is tracked even while the dispatcher is disabled, but as no begin is delivered, no
    // one-by-one listener can claim it later.
    if (_enabled) dispatchTouches(EventTouch::EventCode::BEGAN, began);
}

void EventDispatcher::touchesMoved(const std::vector<TouchPoint>& points) {
    std::vector<Touch*> moved;
    for (const auto& [id, location] : points) {
        auto it = _touches.find(id);
        if (it == _touches.end()) continue;
        // Positions advance even while delivery is disabled, so the first move delivered
        // afterwards has a delta from the latest point instead of a jump.
        it->second->moveTo(location);
        moved.push_back(it->second);
    }
    if (_enabled) dispatchTouches(EventTouch::EventCode::MOVED, moved);
}

void EventDispatcher::touchesEnded(const std::vector<TouchPoint>& points) {
    std::vector<Touch*> ended;
    for (const auto& [id, location] : points) {
        auto it = _touches.find(id);
        if (it == _touches.end()) continue;
        it->second->moveTo(location);
        ended.push_back(it->second);
        // Erased before the handlers run, so a handler that calls cancelAllTouches() does not meet
        // this touch again. The map's reference passes to the local list and is released after
        // forgetTouch().
        _touches.erase(it);
    }
    // While the dispatcher is disabled, the listeners that hold the touch are told it was cancelled.
    dispatchTouches(_enabled ? EventTouch::EventCode::ENDED : EventTouch::EventCode::CANCELLED, ended);
    for (Touch* t : ended) {
        forgetTouch(t);
        t->release();
    }
}

// Does not look at _enabled: listeners holding a claim hear of the cancel even while the
// dispatcher is disabled.
void EventDispatcher::touchesCancelled(const std::vector<TouchPoint>& points) {
    std::vector<Touch*> cancelled;
    for (const auto& [id, location] : points) {
        auto it = _touches.find(id);
        if (it == _touches.end()) continue;
        it->second->moveTo(location);
        cancelled.push_back(it->second);
        _touches.erase(it);
    }
    dispatchTouches(EventTouch::EventCode::CANCELLED, cancelled);
    for (Touch* t : cancelled) {
        forgetTouch(t);
        t->release();
    }
}

// Copies ids and locations first, because touchesCancelled erases from the map this loop walks.
void EventDispatcher::cancelAllTouches() {
    std::vector<TouchPoint> points;
    for (const auto& [id, t] : _touches) points.emplace_back(id, t->getLocation());
    if (!points.empty()) touchesCancelled(points);
}

}  // namespace engine

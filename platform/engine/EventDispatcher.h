#pragma once
// Delivers input to listeners in priority order:
//   1. fixed-priority listeners with a priority below 0 (lowest first),
//   2. listeners attached to nodes, by the scene graph: the node drawn last (on top) first,
//   3. fixed-priority listeners with a priority above 0 (lowest first).
// A node's listeners only receive events while the node is running (they are paused between its
// onExit and its next onEnter). Listeners added or removed during a dispatch, and nodes removed
// from their own handlers, are safe: the dispatcher works on a retained snapshot and skips
// listeners that have been removed in the meantime; a listener's node is retained while its
// handler runs.
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/Event.h"
#include "engine/Ref.h"

namespace engine {

class Node;

class EventDispatcher : public Ref {
public:
    EventDispatcher();
    ~EventDispatcher() override;

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0 (0 is the scene graph's place).
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                std::function<void(EventCustom*)> callback);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeEventListenersForType(EventListener::Type type);
    void removeCustomEventListeners(const std::string& eventName);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    // A disabled dispatcher delivers nothing (the director disables it during scene transitions).
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);
    void dispatchKeyboardEvent(KeyCode key, bool pressed);

    // Touch input, as the window reports it: (id, location in world points) per finger.
    using TouchPoint = std::pair<int, Vec2>;
    void touchesBegan(const std::vector<TouchPoint>& points);
    void touchesMoved(const std::vector<TouchPoint>& points);
    void touchesEnded(const std::vector<TouchPoint>& points);
    void touchesCancelled(const std::vector<TouchPoint>& points);
    // Cancels every touch that is down (the app going to the background, a reset).
    void cancelAllTouches();
    size_t activeTouchCount() const { return _touches.size(); }

    size_t listenerCount() const;

private:
    std::vector<EventListener*> sortedListeners(EventListener::Type type, const std::string* customName) const;
    bool isDeliverable(const EventListener* listener) const;
    void dispatchTouches(EventTouch::EventCode code, const std::vector<Touch*>& touches);
    void forgetTouch(Touch* touch);
    void removeListenerNow(EventListener* listener);
    void sweep();

    std::vector<EventListener*> _listeners;  // retained, in order of addition
    std::map<int, Touch*> _touches;          // retained, by id
    unsigned long long _nextOrder = 0;
    int _dispatching = 0;
    bool _enabled = true;
    bool _needsSweep = false;
};

}  // namespace engine

#pragma once
// Input events and their listeners: touches (one by one with claiming and swallowing, or all at
// once), the keyboard (the back key), and custom events by name.
#include <functional>
#include <string>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Ref.h"

namespace engine {

class Node;

// One finger. Locations are in world points (origin at the bottom left of the window).
class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);
    int getID() const { return _id; }
    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _previous; }
    Vec2 getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }
    // In view coordinates (origin at the top left), for a window of the given height.
    Vec2 getLocationInView(float windowHeight) const { return Vec2(_location.x, windowHeight - _location.y); }
    void setTouchInfo(int id, const Vec2& location);  // a new touch
    void moveTo(const Vec2& location);

private:
    Touch() = default;
    int _id = 0;
    Vec2 _location, _previous, _start;
};

class Event : public Ref {
public:
    enum class Type { TOUCH, KEYBOARD, CUSTOM };
    Type getType() const { return _type; }
    // Stops delivery to the listeners after the current one.
    void stopPropagation() { _stopped = true; }
    bool isStopped() const { return _stopped; }
    // The node of the listener being called (nullptr for fixed-priority listeners).
    Node* getCurrentTarget() const { return _currentTarget; }
    void setCurrentTarget(Node* node) { _currentTarget = node; }
    void resetPropagation() { _stopped = false; }

protected:
    explicit Event(Type type) : _type(type) {}
    Type _type;
    bool _stopped = false;
    Node* _currentTarget = nullptr;
};

class EventTouch : public Event {
public:
    enum class EventCode { BEGAN, MOVED, ENDED, CANCELLED };
    EventTouch() : Event(Type::TOUCH) {}
    EventCode getEventCode() const { return _code; }
    void setEventCode(EventCode code) { _code = code; }
    const std::vector<Touch*>& getTouches() const { return _touches; }
    void setTouches(const std::vector<Touch*>& touches) { _touches = touches; }

private:
    EventCode _code = EventCode::BEGAN;
    std::vector<Touch*> _touches;
};

enum class KeyCode { KEY_NONE, KEY_BACK, KEY_ESCAPE, KEY_MENU, KEY_ENTER, KEY_SPACE };

class EventKeyboard : public Event {
public:
    EventKeyboard(KeyCode key, bool pressed) : Event(Type::KEYBOARD), _key(key), _pressed(pressed) {}
    KeyCode getKeyCode() const { return _key; }
    bool isPressed() const { return _pressed; }

private:
    KeyCode _key;
    bool _pressed;
};

class EventCustom : public Event {
public:
    explicit EventCustom(const std::string& name) : Event(Type::CUSTOM), _name(name) {}
    const std::string& getEventName() const { return _name; }
    void* getUserData() const { return _userData; }
    void setUserData(void* data) { _userData = data; }

private:
    std::string _name;
    void* _userData = nullptr;
};

class EventListener : public Ref {
public:
    enum class Type { TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, CUSTOM };
    Type getType() const { return _type; }
    void setEnabled(bool enabled) { _enabled = enabled; }
    bool isEnabled() const { return _enabled; }
    // The node whose place in the scene graph orders the listener (nullptr for fixed priority).
    Node* getAssociatedNode() const { return _node; }
    int getFixedPriority() const { return _fixedPriority; }
    bool isRegistered() const { return _registered; }
    bool isPaused() const { return _paused; }

protected:
    explicit EventListener(Type type) : _type(type) {}
    friend class EventDispatcher;
    Type _type;
    bool _enabled = true;
    bool _registered = false;
    bool _paused = false;
    Node* _node = nullptr;
    int _fixedPriority = 0;
    unsigned long long _order = 0;
};

class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    // A touch is delivered to the listeners in priority order until one claims it by returning
    // true from onTouchBegan; that listener then gets the touch's moves and its end. When it
    // swallows, listeners after it never see the touch.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;
    void setSwallowTouches(bool swallow) { _swallow = swallow; }
    bool isSwallowTouches() const { return _swallow; }
    bool hasClaimed(const Touch* touch) const;

private:
    EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}
    friend class EventDispatcher;
    bool _swallow = false;
    std::vector<Touch*> _claimed;  // not retained; the dispatcher owns the touches
};

class EventListenerTouchAllAtOnce : public EventListener {
public:
    static EventListenerTouchAllAtOnce* create();
    // Every touch of an event that no one-by-one listener swallowed.
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesBegan;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesMoved;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesEnded;
    std::function<void(const std::vector<Touch*>&, Event*)> onTouchesCancelled;

private:
    EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}
};

class EventListenerKeyboard : public EventListener {
public:
    static EventListenerKeyboard* create();
    std::function<void(KeyCode, Event*)> onKeyPressed;
    std::function<void(KeyCode, Event*)> onKeyReleased;

private:
    EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& eventName, std::function<void(EventCustom*)> callback);
    const std::string& getEventName() const { return _eventName; }

private:
    EventListenerCustom() : EventListener(Type::CUSTOM) {}
    friend class EventDispatcher;
    std::string _eventName;
    std::function<void(EventCustom*)> _callback;
};

}  // namespace engine

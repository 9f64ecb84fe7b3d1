#pragma once
// The scene graph's node: children ordered by local z then arrival, identity (tag, name, user
// data and object), geometry (position, anchor, content size, scale, rotation), visibility,
// opacity and colour with cascade, space conversions, lifecycle hooks, actions and scheduling.
//
// Transform convention: a node's point p maps into its parent as
//   position + R(rotation) * S(scaleX, scaleY) * (p - anchorInPoints)   (+ anchorInPoints when the
// anchor is ignored for position); positive rotation turns clockwise, negative scales mirror.
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Geometry.h"
#include "engine/Name.h"
#include "engine/Ref.h"
#include "engine/Scheduler.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class GLProgram;
class Renderer;
class Scene;
class Touch;

// Two-phase construction: new T, T::init(args...), then autorelease. Returns nullptr (and frees
// the object) when init fails.
template <typename T, typename... Args>
T* createObject(Args&&... args) {
    T* obj = new T();
    if (obj->init(std::forward<Args>(args)...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

// Declares `static T* create()` through createObject.
#define ENGINE_CREATE_FUNC(T) \
    static T* create() { return ::engine::createObject<T>(); }

// Flags passed down by visit.
enum : uint32_t {
    FLAGS_TRANSFORM_DIRTY = 1u << 0,
    FLAGS_CONTENT_SIZE_DIRTY = 1u << 1,
};

class Node : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    Node();
    static Node* create();
    virtual bool init();
    ~Node() override;

    // ---- children ----
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    virtual void removeFromParent();
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    virtual void removeChildByTag(int tag, bool cleanup = true);
    virtual void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren();
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    // Orders the children by local z, then arrival (done lazily before drawing and dispatch).
    virtual void sortAllChildren();
    // The scene this node is in (the root when it is a scene), or nullptr.
    Scene* getScene() const;

    // ---- identity ----
    int getTag() const { return _tag; }
    virtual void setTag(int tag) { _tag = tag; }
    const std::string& getName() const { return _name.str(); }
    virtual void setName(const std::string& name) { _name = Name(name); }
    // The name as an interned handle (what the draw record keeps).
    Name getNameHandle() const { return _name; }
    void* getUserData() const { return _userData; }
    void setUserData(void* data) { _userData = data; }
    Ref* getUserObject() const { return _userObject; }
    // Retained until replaced or the node is destroyed.
    void setUserObject(Ref* object);

    // ---- geometry ----
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void getPosition(float* x, float* y) const { *x = _position.x; *y = _position.y; }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    Vec2 getAnchorPointInPoints() const { return _anchorPointInPoints; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    virtual void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void setScale(float scale);
    virtual void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }
    virtual void setVisible(bool visible) { _visible = visible; }
    bool isVisible() const { return _visible; }
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    unsigned long long getOrderOfArrival() const { return _orderOfArrival; }

    // ---- opacity and colour ----
    virtual void setOpacity(uint8_t opacity) { _realOpacity = opacity; }
    uint8_t getOpacity() const { return _realOpacity; }
    // Own opacity times the displayed opacity of a parent that cascades its opacity.
    uint8_t getDisplayedOpacity() const;
    virtual void setColor(const Color3B& color) { _realColor = color; }
    const Color3B& getColor() const { return _realColor; }
    Color3B getDisplayedColor() const;
    void setCascadeOpacityEnabled(bool enabled) { _cascadeOpacityEnabled = enabled; }
    bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    void setCascadeColorEnabled(bool enabled) { _cascadeColorEnabled = enabled; }
    bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    // Whether the children's displayed opacity or colour depends on this node's.
    bool cascadesToChildren() const { return _cascadeOpacityEnabled || _cascadeColorEnabled; }

    // ---- transforms and spaces ----
    const AffineTransform& getNodeToParentTransform() const {
        return _transformDirty ? updateTransform() : _transform;
    }
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().invert(); }
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().invert(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, with node points measured from the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;
    Vec2 convertTouchToNodeSpaceAR(const Touch* touch) const;
    // The content rectangle in the parent's space (axis-aligned around a rotated node).
    virtual Rect getBoundingBox() const;

    // The shader program the node draws with, as recorded in the draw record ("" = the default).
    void setGLProgramName(const std::string& name) { _glProgramName = Name(name); }
    const std::string& getGLProgramName() const { return _glProgramName.str(); }
    Name getGLProgramHandle() const { return _glProgramName; }
    // The program object itself (retained by the node); setting one also sets the name above to
    // the program's name (its key in the program cache). Defined with GLProgram.
    void setGLProgram(GLProgram* program);
    GLProgram* getGLProgram() const;

    // ---- lifecycle ----
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops the node's actions and scheduled callbacks, and its children's.
    virtual void cleanup();
    bool isRunning() const { return _running; }

    // ---- drawing ----
    // Draws the children with z < 0, the node itself, then the other children.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags);
    // Visits with the director's renderer and the parent's world transform.
    void visit();
    virtual void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {}

    // ---- actions ----
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // ---- scheduling (paused while the node is not running) ----
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    // Every frame.
    void schedule(const SchedulerFunc& callback, const std::string& key);
    void schedule(const SchedulerFunc& callback, float interval, const std::string& key);
    void schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Member-function forms (the key is derived from the member function).
    template <typename T>
    void schedule(void (T::*selector)(float), float interval = 0, unsigned int repeat = Scheduler::kRepeatForever,
                  float delay = 0) {
        T* self = static_cast<T*>(this);
        schedule([self, selector](float dt) { (self->*selector)(dt); }, interval, repeat, delay, selectorKey(selector));
    }
    template <typename T>
    void scheduleOnce(void (T::*selector)(float), float delay) {
        T* self = static_cast<T*>(this);
        scheduleOnce([self, selector](float dt) { (self->*selector)(dt); }, delay, selectorKey(selector));
    }
    template <typename T>
    void unschedule(void (T::*selector)(float)) { unschedule(selectorKey(selector)); }
    template <typename T>
    bool isScheduled(void (T::*selector)(float)) const { return isScheduled(selectorKey(selector)); }
    template <typename T>
    static std::string selectorKey(void (T::*selector)(float)) {
        unsigned char bytes[sizeof selector];
        std::memcpy(bytes, &selector, sizeof selector);
        static const char* hex = "0123456789abcdef";
        std::string key = "selector:";
        for (unsigned char b : bytes) { key += hex[b >> 4]; key += hex[b & 15]; }
        return key;
    }

    // Pauses / resumes the node's scheduled callbacks, actions and event listeners.
    void pause();
    void resume();

    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }

protected:
    void addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTag);
    void detachChild(Node* child, bool cleanup);
    // Calls fn on each current child that is still a child when its turn comes.
    void forEachChildSafely(const std::function<void(Node*)>& fn);
    void markTransformDirty() { _transformDirty = true; }
    // The part of visit for a node with children: sorts them, then visits them around draw.
    void visitChildren(Renderer* renderer, const AffineTransform& world, uint32_t flags);
    // Computes the transform from position, anchor, scale and rotation.
    const AffineTransform& updateTransform() const;
    // Computes the displayed opacity and colour from the parent's (what visit does before drawing).
    void updateDisplayedForVisit() {
        if (_parent && _parent->cascadesToChildren()) {
            uint8_t parentOpacity = 255;
            Color3B parentColor = Color3B::WHITE;
            if (_parent->_cascadeOpacityEnabled) parentOpacity = _parent->_displayedOpacity;
            if (_parent->_cascadeColorEnabled) parentColor = _parent->_displayedColor;
            _displayedOpacity = static_cast<uint8_t>(unsigned(_realOpacity) * parentOpacity / 255);
            _displayedColor = Color3B(static_cast<uint8_t>(unsigned(_realColor.r) * parentColor.r / 255),
                                      static_cast<uint8_t>(unsigned(_realColor.g) * parentColor.g / 255),
                                      static_cast<uint8_t>(unsigned(_realColor.b) * parentColor.b / 255));
        } else {
            takeOwnOpacityAndColor();
        }
    }
    // The displayed opacity and colour under a parent that cascades neither.
    void takeOwnOpacityAndColor() {
        _displayedOpacity = _realOpacity;
        _displayedColor = _realColor;
    }
    // Opacity and colour computed by the last visit (for draw).
    uint8_t displayedOpacityForDraw() const { return _displayedOpacity; }
    const Color3B& displayedColorForDraw() const { return _displayedColor; }

    // What every visit reads comes first, within the node's first two cache lines; a sprite's
    // drawing fields follow the node's.
    bool _visible = true;
    mutable bool _transformDirty = true;
    bool _reorderChildDirty = false;
    bool _cascadeOpacityEnabled = false;
    bool _cascadeColorEnabled = false;
    // A Sprite (not of a derived class): its parent visits it in line while it has no children.
    bool _plainSprite = false;
    uint8_t _realOpacity = 255;
    uint8_t _displayedOpacity = 255;
    Color3B _realColor = Color3B::WHITE;
    Color3B _displayedColor = Color3B::WHITE;
    int _localZOrder = 0;
    int _tag = INVALID_TAG;
    mutable AffineTransform _transform;
    Node* _parent = nullptr;
    std::vector<Node*> _children;
    Name _name;
    Name _glProgramName;

    Vec2 _position;
    Vec2 _anchorPoint;
    Vec2 _anchorPointInPoints;
    Size _contentSize;
    bool _ignoreAnchorPointForPosition = false;
    float _scaleX = 1, _scaleY = 1;
    float _rotation = 0;
    unsigned long long _orderOfArrival = 0;

    void* _userData = nullptr;
    Ref* _userObject = nullptr;
    RefPtr<Ref> _glProgram;

    bool _running = false;
    bool _isTransitionFinished = false;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
};

}  // namespace engine

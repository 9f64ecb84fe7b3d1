/*
 * Keeps a tree of reference-counted nodes and carries entering, leaving, cleanup and drawing down
 * it. A parent holds one reference to each child, while the child's pointer back is not counted.
 * Adding to a running node makes the child enter at once; detaching runs the exit hooks and
 * cleanup while the child is still attached. Drawing combines each node's cached local transform
 * with its parent's and visits children in sorted order, which additions and reorders only mark as
 * stale. Actions, timers and listeners live in shared services that use the node as their target,
 * and are paused while it is not running.
 */
#include "engine/Node.h"

#include <algorithm>

#include "engine/Action.h"
#include "engine/ActionManager.h"
#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

namespace engine {

namespace {
// One counter serves all nodes: each add or reorder takes the next value, so the latest comer
// sorts last among siblings of equal z.
unsigned long long g_orderOfArrival = 1;
}

// The three services are kept as plain pointers and are used again in the destructor, so they must
// outlive every node.
Node::Node() {
    Director* d = Director::getInstance();
    _scheduler = d->getScheduler();
    _actionManager = d->getActionManager();
    _eventDispatcher = d->getEventDispatcher();
}

Node* Node::create() { return createObject<Node>(); }

bool Node::init() { return true; }

// Children get no exit hooks or cleanup here; they only lose their parent and its reference. A
// child that someone else retains lives on without a parent.
Node::~Node() {
    for (Node* child : _children) {
        child->_parent = nullptr;
        child->release();
    }
    _children.clear();
    if (_userObject) _userObject->release();
    _actionManager->targetDestroyed(this);
    // Scheduled lambdas capture this node as a bare pointer, so they must go before its memory
    // does.
    _scheduler->unscheduleAllForTarget(this);
    _eventDispatcher->removeEventListenersForTarget(this);
}

// ---- children ----

void Node::addChild(Node* child) { addChildHelper(child, child ? child->_localZOrder : 0, INVALID_TAG, "", false); }
void Node::addChild(Node* child, int localZOrder) { addChildHelper(child, localZOrder, INVALID_TAG, "", false); }
// This overload alone writes the tag, even when it is INVALID_TAG; the others leave the child's
// existing tag as it was.
void Node::addChild(Node* child, int localZOrder, int tag) { addChildHelper(child, localZOrder, tag, "", true); }
void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    addChildHelper(child, localZOrder, INVALID_TAG, name, false);
}

void Node::addChildHelper(Node* child, int localZOrder, int tag, const std::string& name, bool setTagToo) {
    if (!child) {
        log("Node::addChild: null child ignored");
        return;
    }
    if (child->_parent) {
        log("Node::addChild: the child already has a parent; ignored");
        return;
    }
    if (child == this) {
        log("Node::addChild: a node cannot be its own child; ignored");
        return;
    }
    // This reference is given back by detachChild or by the parent's destructor.
    child->retain();
    _children.push_back(child);
    _reorderChildDirty = true;
    child->_localZOrder = localZOrder;
    child->_orderOfArrival = g_orderOfArrival++;
    if (setTagToo) child->setTag(tag);
    if (!name.empty()) child->setName(name);
    // The parent is set before the enter hooks run, so that they can already use getParent and
    // getScene.
    child->_parent = this;
    if (_running) {
        child->onEnter();
        // A child added while the transition is still going on is told of its end later, when this
        // node passes the call on.
        if (_isTransitionFinished) child->onEnterTransitionDidFinish();
    }
}

Node* Node::getChildByTag(int tag) const {
    // Untagged nodes all carry INVALID_TAG, so a search for it would return an arbitrary one of
    // them.
    if (tag == INVALID_TAG) return nullptr;
    for (Node* c : _children)
        if (c->_tag == tag) return c;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    if (name.empty()) return nullptr;
    for (Node* c : _children)
        if (c->_name.str() == name) return c;
    return nullptr;
}

void Node::removeFromParent() { removeFromParentAndCleanup(true); }

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (_parent) _parent->removeChild(this, cleanup);
}

// Exit hooks come first, then cleanup, then removal from the list, so the hooks still see the
// parent. The list is searched only afterwards, because the hooks may have changed it.
void Node::detachChild(Node* child, bool doCleanup) {
    // The child stays retained by this call until it is fully detached.
    child->retain();
    if (_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (doCleanup) child->cleanup();
    auto it = std::find(_children.begin(), _children.end(), child);
    // If a hook has already removed the child, the parent's reference is gone too, and a second
    // release would be one too many.
    if (it != _children.end() && child->_parent == this) {
        _children.erase(it);
        child->_parent = nullptr;
        child->release();
    }
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->_parent != this) return;
    detachChild(child, cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren() { removeAllChildrenWithCleanup(true); }

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Works on a retained copy, since detaching erases from _children and hooks may remove
    // siblings; those no longer attached here are skipped.
    std::vector<Node*> snapshot = _children;
    for (Node* c : snapshot) c->retain();
    for (Node* c : snapshot)
        if (c->_parent == this) detachChild(c, cleanup);
    for (Node* c : snapshot) c->release();
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!child || child->_parent != this) return;
    child->_localZOrder = localZOrder;
    // A fresh arrival number is taken even when z stays the same, which moves the child behind its
    // equals.
    child->_orderOfArrival = g_orderOfArrival++;
    _reorderChildDirty = true;
}

void Node::setLocalZOrder(int z) {
    // With a parent the change goes through reorderChild, so that the parent knows it has to sort
    // again.
    if (_parent) {
        _parent->reorderChild(this, z);
    } else {
        _localZOrder = z;
    }
}

void Node::sortAllChildren() {
    if (!_reorderChildDirty) return;
    // Children given as (z, arrival) in the order (0, 5), (-1, 9), (0, 3) become (-1, 9), (0, 3),
    // (0, 5).
    std::stable_sort(_children.begin(), _children.end(), [](const Node* a, const Node* b) {
        if (a->_localZOrder != b->_localZOrder) return a->_localZOrder < b->_localZOrder;
        return a->_orderOfArrival < b->_orderOfArrival;
    });
    _reorderChildDirty = false;
}

Scene* Node::getScene() const {
    const Node* n = this;
    while (n->_parent) n = n->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

void Node::forEachChildSafely(const std::function<void(Node*)>& fn) {
    if (_children.empty()) return;
    // The retained copy lets fn add or remove children freely; one added during the loop is not
    // called in this pass.
    std::vector<Node*> snapshot = _children;
    for (Node* c : snapshot) c->retain();
    for (Node* c : snapshot)
        if (c->_parent == this) fn(c);
    for (Node* c : snapshot) c->release();
}

// ---- identity ----

void Node::setUserObject(Ref* object) {
    // Retaining before releasing keeps the object alive when the same one is set again.
    if (object) object->retain();
    if (_userObject) _userObject->release();
    _userObject = object;
}

// ---- geometry ----

void Node::setPosition(const Vec2& position) {
    _position = position;
    _transformDirty = true;
}

void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
    // The anchor in points depends on both anchor and size, so setContentSize recomputes it as
    // well: anchor (0.5, 0.5) on a 200 by 100 node gives (100, 50).
    _anchorPointInPoints = Vec2(_contentSize.width * anchor.x, _contentSize.height * anchor.y);
    _transformDirty = true;
}

void Node::setContentSize(const Size& size) {
    _contentSize = size;
    _anchorPointInPoints = Vec2(size.width * _anchorPoint.x, size.height * _anchorPoint.y);
    _transformDirty = true;
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    _ignoreAnchorPointForPosition = ignore;
    _transformDirty = true;
}

void Node::setScale(float scale) { setScale(scale, scale); }

void Node::setScale(float scaleX, float scaleY) {
    _scaleX = scaleX;
    _scaleY = scaleY;
    _transformDirty = true;
}

void Node::setScaleX(float scaleX) {
    _scaleX = scaleX;
    _transformDirty = true;
}

void Node::setScaleY(float scaleY) {
    _scaleY = scaleY;
    _transformDirty = true;
}

void Node::setRotation(float degrees) {
    _rotation = degrees;
    _transformDirty = true;
}

// ---- opacity and colour ----

uint8_t Node::getDisplayedOpacity() const {
    unsigned value = _realOpacity;
    // The walk stops at the first ancestor that does not cascade, even if nodes above it do.
    // Opacity 128 under a cascading parent of 128 gives 128 * 128 / 255 = 64, rounded down. It
    // reads current values, not those stored by the last visit.
    for (const Node* p = _parent; p && p->_cascadeOpacityEnabled; p = p->_parent) value = value * p->_realOpacity / 255;
    return static_cast<uint8_t>(value);
}

Color3B Node::getDisplayedColor() const {
    unsigned r = _realColor.r, g = _realColor.g, b = _realColor.b;
    for (const Node* p = _parent; p && p->_cascadeColorEnabled; p = p->_parent) {
        r = r * p->_realColor.r / 255;
        g = g * p->_realColor.g / 255;
        b = b * p->_realColor.b / 255;
    }
    return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

// ---- transforms ----

const AffineTransform& Node::updateTransform() const {
    float cs = 1, sn = 0;
    if (_rotation != 0) {
        float r = degreesToRadians(_rotation);
        cs = std::cos(r);
        sn = std::sin(r);
    }
    AffineTransform t;
    // At 90 degrees and scale 1 this gives a = 0, b = -1, c = 1, d = 0, so (1, 0) maps to (0, -1),
    // a clockwise turn with y pointing up.
    t.a = cs * _scaleX;
    t.b = -sn * _scaleX;
    t.c = sn * _scaleY;
    t.d = cs * _scaleY;
    Vec2 anchor = _anchorPointInPoints;
    Vec2 origin = _position;
    if (_ignoreAnchorPointForPosition) origin += anchor;
    // The translation is chosen so that the anchor lands on origin. With position (100, 50),
    // anchor (10, 20), scale 2 and no rotation it is (80, 10), and the anchor maps to (80 + 20, 10
    // + 40) = (100, 50).
    t.tx = origin.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = origin.y - (t.b * anchor.x + t.d * anchor.y);
    _transform = t;
    _transformDirty = false;
    return _transform;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    // Concatenation runs from the node outwards, its own transform applied first. The product is
    // not cached, so each call climbs to the root.
    for (const Node* p = _parent; p; p = p->_parent) t = t.concat(p->getNodeToParentTransform());
    return t;
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    // Subtracting the anchor after the conversion makes the anchor itself come out as (0, 0).
    return convertToNodeSpace(worldPoint) - _anchorPointInPoints;
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + _anchorPointInPoints);
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

Vec2 Node::convertTouchToNodeSpaceAR(const Touch* touch) const { return convertToNodeSpaceAR(touch->getLocation()); }

Rect Node::getBoundingBox() const {
    // Only this node's own content size counts; children that reach beyond it do not enlarge the
    // box.
    return getNodeToParentTransform().applyToRect(Rect(0, 0, _contentSize.width, _contentSize.height));
}

// ---- lifecycle ----

void Node::onEnter() {
    _isTransitionFinished = false;
    // Children enter before this node resumes and counts as running. What was scheduled or run on
    // it until then was added paused, and resume starts it.
    forEachChildSafely([](Node* c) { c->onEnter(); });
    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish() {
    _isTransitionFinished = true;
    forEachChildSafely([](Node* c) { c->onEnterTransitionDidFinish(); });
}

void Node::onExitTransitionDidStart() {
    forEachChildSafely([](Node* c) { c->onExitTransitionDidStart(); });
}

void Node::onExit() {
    // The node itself is paused and marked as not running before its children leave.
    pause();
    _running = false;
    forEachChildSafely([](Node* c) { c->onExit(); });
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    forEachChildSafely([](Node* c) { c->cleanup(); });
}

// ---- drawing ----

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    // A hidden node skips its whole subtree, and the displayed opacity and colour stored there
    // keep their earlier values.
    if (!_visible) return;
    AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    // Has to come before drawing and before the children, which read this node's stored displayed
    // values to compute their own.
    updateDisplayedForVisit();

    // Most nodes drawn are leaves: they skip the children's loop, kept apart so that their visit stays small.
    if (_children.empty())
        draw(renderer, world, parentFlags);
    else
        visitChildren(renderer, world, parentFlags);
}

void Node::visitChildren(Renderer* renderer, const AffineTransform& world, uint32_t flags) {
    // Sorting must happen before the raw pointer into the list is taken below.
    if (_reorderChildDirty) sortAllChildren();
    // The children with z < 0, the node itself, then the others. The children are separate
    // allocations: the memory is asked for the one after next while one is visited (inline here:
    // the compiler drops prefetches that stand in a function of their own).
    // The children that are plain sprites are visited in line; they only record their quads, so
    // the list of children (and the copy of the transform) stays in registers for them, and is
    // read again only after a call that could change it.
    const AffineTransform inLine = world;
    const bool cascades = cascadesToChildren();
    Node* const* children = _children.data();
    size_t count = _children.size();
    bool drawn = false;
    for (size_t i = 0; i < count; ++i) {
        Node* child = children[i];
        // The first child with z of 0 or more triggers this node's own drawing: with children at
        // -1, 0 and 2 the order is -1, the node, 0, 2.
        if (!drawn && child->_localZOrder >= 0) {
            draw(renderer, world, flags);
            drawn = true;
            children = _children.data();
            count = _children.size();
        }
        // The bound keeps the look-ahead inside the list, so the last two children trigger no
        // prefetch.
        if (i + 2 < count) {
            const char* next = reinterpret_cast<const char*>(children[i + 2]);
            __builtin_prefetch(next);
            __builtin_prefetch(next + 64);
            __builtin_prefetch(next + 128);
            __builtin_prefetch(next + 192);
            __builtin_prefetch(next + 256);
        }
        // The cast relies on _plainSprite being set on nothing but a Sprite; a sprite with
        // children takes the general path so that they are visited too.
        if (child->_plainSprite && child->_children.empty()) {
            static_cast<Sprite*>(child)->visitLeaf(renderer, inLine, cascades);
        } else {
            child->visit(renderer, world, flags);
            children = _children.data();
            count = _children.size();
        }
    }
    // Reached undrawn when every child has a negative z.
    if (!drawn) draw(renderer, world, flags);
}

void Node::visit() {
    Renderer* renderer = Director::getInstance()->getRenderer();
    // Inside a render texture's begin/end the stand-alone traversal starts in the texture's space.
    AffineTransform parent = (_parent && !renderer->isCapturing()) ? _parent->getNodeToWorldTransform()
                                                                    : AffineTransform::identity();
    visit(renderer, parent, 0);
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // On a node that is not running the action is added paused and waits for resume in onEnter.
    _actionManager->addAction(action, this, !_running);
    return action;
}

void Node::stopAction(Action* action) { _actionManager->removeAction(action); }
void Node::stopActionByTag(int tag) { _actionManager->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { _actionManager->removeAllActionsByTag(tag, this); }
void Node::stopAllActions() { _actionManager->removeAllActionsFromTarget(this); }
Action* Node::getActionByTag(int tag) const { return _actionManager->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return _actionManager->getNumberOfRunningActionsInTarget(this); }

// ---- scheduling ----

void Node::scheduleUpdateWithPriority(int priority) {
    // The lambda calls the virtual update, so a subclass's override is what runs.
    _scheduler->scheduleUpdate([this](float dt) { update(dt); }, this, priority, !_running, this);
}

void Node::unscheduleUpdate() { _scheduler->unscheduleUpdate(this); }

void Node::schedule(const SchedulerFunc& callback, const std::string& key) {
    _scheduler->schedule(callback, this, 0.0f, !_running, key, this);
}

void Node::schedule(const SchedulerFunc& callback, float interval, const std::string& key) {
    _scheduler->schedule(callback, this, interval, !_running, key, this);
}

void Node::schedule(const SchedulerFunc& callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    _scheduler->schedule(callback, this, interval, repeat, delay, !_running, key, this);
}

void Node::scheduleOnce(const SchedulerFunc& callback, float delay, const std::string& key) {
    _scheduler->scheduleOnce(callback, this, delay, !_running, key, this);
}

void Node::unschedule(const std::string& key) { _scheduler->unschedule(key, this); }
bool Node::isScheduled(const std::string& key) const { return _scheduler->isScheduled(key, this); }
void Node::unscheduleAllCallbacks() { _scheduler->unscheduleAllForTarget(this); }

// Affects this node alone; a whole subtree is paused or resumed because onExit and onEnter visit
// each child.
void Node::pause() {
    _scheduler->pauseTarget(this);
    _actionManager->pauseTarget(this);
    _eventDispatcher->pauseEventListenersForTarget(this);
}

// Does not check _running, so calling it on a node outside a running tree resumes its callbacks
// and actions there too.
void Node::resume() {
    _scheduler->resumeTarget(this);
    _actionManager->resumeTarget(this);
    _eventDispatcher->resumeEventListenersForTarget(this);
}

}  // namespace engine

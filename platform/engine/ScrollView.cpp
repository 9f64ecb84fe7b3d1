/*
 * Scrolls a container node inside a clipped view by changing the container's position, which is
 * the content offset. A claimed touch drags it; the release starts either a fling or a slide back
 * within the bounds. Fling and timed slide exclude each other and share one scheduled callback,
 * step, which runs only while one of them is active. stopMotion ends both and comes before any new
 * touch or slide. Apart from the reset in setContainer, offsets change through moveContainer,
 * which informs the delegate.
 */
#include "engine/ScrollView.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/Renderer.h"

namespace engine {

namespace {
const char* const kMotionKey = "ScrollView.motion";
// Finger moves within this many seconds before the release give the fling's speed.
constexpr double kVelocityWindow = 0.1;
// Extra slow-down (per 1/60 s) while a fling runs past a bound.
constexpr float kOutOfBoundsDeceleration = 0.6f;

double now() { return Director::getInstance()->getTotalTime(); }

// One axis of a drag: past a bound a move counts half when bouncing, and not at all otherwise.
float dragAxis(float current, float delta, float lo, float hi, bool bounce) {
    float target = current + delta;
    if (!bounce) return clampf(target, lo, hi);
    if (delta > 0 && target > hi) {
        // Only the part past the bound is halved. With hi 0, current -10 and delta 30 the target
        // is 20, and the result 10: ten points in full, then half of twenty. From current 10 the
        // base is 10, so what was already pulled is not halved again.
        float base = std::max(current, hi);
        return base + (target - base) * 0.5f;
    }
    if (delta < 0 && target < lo) {
        float base = std::min(current, lo);
        return base + (target - base) * 0.5f;
    }
    // A move back towards the bounds counts in full, even from outside them.
    return target;
}
}  // namespace

ScrollView* ScrollView::create() { return createObject<ScrollView>(); }

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* sv = new ScrollView();
    if (sv->initWithViewSize(viewSize, container)) {
        sv->autorelease();
        return sv;
    }
    delete sv;
    return nullptr;
}

bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    setIgnoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2::ZERO);
    setViewSize(viewSize);
    setContainer(container);
    setTouchMode(TouchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

ScrollView::~ScrollView() = default;

void ScrollView::setViewSize(const Size& size) {
    // Negative sizes become 0. The call below names Node because this class's own setContentSize
    // would resize the container instead. The offset is not adjusted to the new view here.
    _viewSize = Size(std::max(0.0f, size.width), std::max(0.0f, size.height));
    Node::setContentSize(_viewSize);
}

void ScrollView::setContainer(Node* container) {
    if (!container) container = Node::create();
    // Setting the same container again changes nothing, not even the offset.
    if (container == _container) return;
    if (container->getParent()) {
        // The old parent may hold the only reference, so the node is retained across the removal.
        // The autorelease gives that reference back later, after addChild below has made the node
        // a child here.
        container->retain();
        container->removeFromParentAndCleanup(false);
        container->autorelease();
    }
    stopMotion();
    if (_container) Node::removeChild(_container, true);
    _container = container;
    _container->setIgnoreAnchorPointForPosition(false);
    _container->setAnchorPoint(Vec2::ZERO);
    // Set directly rather than through moveContainer, so the delegate hears nothing of this reset.
    _container->setPosition(Vec2::ZERO);
    Node::addChild(_container, 0);
}

void ScrollView::setContentSize(const Size& size) {
    // Layer::init sizes the layer before the container exists.
    if (!_container) {
        Node::setContentSize(size);
        return;
    }
    _container->setContentSize(size);
}

Size ScrollView::getContainerSize() const { return _container ? _container->getContentSize() : Size::ZERO; }

// ---- offsets ----

Vec2 ScrollView::getContentOffset() const { return _container ? _container->getPosition() : Vec2::ZERO; }

Vec2 ScrollView::minContainerOffset() const {
    if (!_container) return Vec2::ZERO;
    const Size& c = _container->getContentSize();
    // A view 467 wide on a container 934 wide gives -467 at scale 1 and -1401 at scale 2. A
    // positive value means the container is smaller than the view.
    return Vec2(_viewSize.width - c.width * _container->getScaleX(), _viewSize.height - c.height * _container->getScaleY());
}

// The allowed offsets on each axis, with lo never above hi, as clampf needs. A view 464 high with
// a container 300 high gives 164 for both, which pins the container to the top; on the x axis a
// small container is pinned at 0.
void ScrollView::bounds(Vec2* lo, Vec2* hi) const {
    Vec2 m = minContainerOffset();
    // A container smaller than the view rests at the left, and with its top at the view's top.
    *lo = Vec2(m.x >= 0 ? 0 : m.x, m.y);
    *hi = Vec2(0, m.y >= 0 ? m.y : 0);
}

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    Vec2 lo, hi;
    bounds(&lo, &hi);
    return Vec2(clampf(offset.x, lo.x, hi.x), clampf(offset.y, lo.y, hi.y));
}

Vec2 ScrollView::restrict(const Vec2& delta) const {
    switch (_direction) {
        case Direction::NONE: return Vec2::ZERO;
        case Direction::HORIZONTAL: return Vec2(delta.x, 0);
        case Direction::VERTICAL: return Vec2(0, delta.y);
        case Direction::BOTH: break;
    }
    return delta;
}

void ScrollView::moveContainer(const Vec2& offset) {
    // The exact comparison keeps the delegate from being called when nothing moved. When it is
    // called, the new position is already set.
    if (!_container || offset == _container->getPosition()) return;
    _container->setPosition(offset);
    if (_delegate) _delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    stopMotion();
    moveContainer(_bounceable ? offset : clampOffset(offset));
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    Vec2 target = _bounceable ? offset : clampOffset(offset);
    if (duration <= 0) {
        // This does not loop: without animation setContentOffset does not come back here.
        setContentOffset(target, false);
        return;
    }
    // Must come before the fields are set, since it clears _animating. It leaves the container
    // where it is, so the slide starts from wherever an interrupted motion had got to.
    stopMotion();
    _animating = true;
    _animFrom = getContentOffset();
    _animTo = target;
    _animDuration = duration;
    _animElapsed = 0;
    startMotion();
}

// ---- motion ----

void ScrollView::startMotion() {
    if (_motionScheduled) return;
    _motionScheduled = true;
    schedule([this](float dt) { step(dt); }, kMotionKey);
}

// Halts the container on the spot, even past a bound. Bringing it back is left to a later
// relocate, such as the one at the end of a touch.
void ScrollView::stopMotion() {
    _flinging = false;
    _animating = false;
    _velocity = Vec2::ZERO;
    if (_motionScheduled) {
        _motionScheduled = false;
        unschedule(kMotionKey);
    }
}

void ScrollView::relocate() {
    Vec2 current = getContentOffset();
    Vec2 target = clampOffset(current);
    // A tiny rounding difference is corrected at once; anything larger slides back over
    // kBounceDuration.
    if (target.fuzzyEquals(current, 1e-4f)) {
        moveContainer(target);
        return;
    }
    setContentOffsetInDuration(target, kBounceDuration);
}

void ScrollView::step(float dt) {
    if (_animating) {
        _animElapsed += dt;
        float t = _animDuration > 0 ? std::min(1.0f, _animElapsed / _animDuration) : 1.0f;
        // Fast at first, then slowing: at half the time (t 0.5) the container has covered 0.75 of
        // the way.
        float eased = 1 - (1 - t) * (1 - t);
        if (t >= 1) {
            // Cleared before the move so that a slide the delegate starts from its callback is not
            // cancelled on return.
            _animating = false;
            moveContainer(_animTo);
        } else {
            moveContainer(_animFrom.lerp(_animTo, eased));
        }
    } else if (_flinging) {
        Vec2 lo, hi;
        bounds(&lo, &hi);
        Vec2 next = getContentOffset() + _velocity * dt;
        // Raising to dt * 60 makes the slow-down independent of the frame rate: one step of 1/30 s
        // multiplies by 0.95 squared, the same as two steps of 1/60 s.
        float factor = std::pow(kDeceleration, dt * 60);
        float outFactor = std::pow(kOutOfBoundsDeceleration, dt * 60);
        // The pointers let one loop treat both axes; writes through p and v land in next and
        // _velocity.
        float* pos[2] = {&next.x, &next.y};
        float* vel[2] = {&_velocity.x, &_velocity.y};
        const float los[2] = {lo.x, lo.y};
        const float his[2] = {hi.x, hi.y};
        const float extent[2] = {_viewSize.width, _viewSize.height};
        for (int k = 0; k < 2; ++k) {
            float& p = *pos[k];
            float& v = *vel[k];
            // An axis without speed is left alone even if it lies past a bound. The relocate at
            // the end of the fling brings it back.
            if (v == 0) continue;
            if (!_bounceable) {
                if (p < los[k] || p > his[k]) {
                    p = clampf(p, los[k], his[k]);
                    v = 0;
                }
                v *= factor;
                continue;
            }
            // In a view 467 wide the container may go 93.4 points past a bound. There it stops
            // dead; short of that it slows by the stronger factor.
            float limit = kMaxOvershoot * extent[k];
            if (p < los[k] - limit || p > his[k] + limit) {
                p = clampf(p, los[k] - limit, his[k] + limit);
                v = 0;
            } else if (p < los[k] || p > his[k]) {
                v *= outFactor;
            } else {
                v *= factor;
            }
        }
        moveContainer(next);
        // The speed of both axes together decides, so an axis resting past its bound waits until
        // the other has slowed down too. A fling at 300 points per second within the bounds ends
        // after 45 steps of 1/60 s.
        if (_velocity.length() < kMinFlingSpeed) {
            _flinging = false;
            _velocity = Vec2::ZERO;
            relocate();
        }
    }
    // Tested last, because relocate or the delegate may have started a new motion during this
    // step, which still needs the callback.
    if (!_flinging && !_animating && _motionScheduled) {
        _motionScheduled = false;
        unschedule(kMotionKey);
    }
}

// ---- touches ----

bool ScrollView::isTouchInside(const Vec2& worldPoint) const {
    Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0, 0, _viewSize.width, _viewSize.height).containsPoint(local);
}

bool ScrollView::isShownOnScreen() const {
    if (!_running) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    // A second finger is refused while the first is held. Accepting a touch also catches a
    // container in motion, and the release then settles it.
    if (_touch || !isShownOnScreen() || !isTouchInside(touch->getLocation())) return false;
    stopMotion();
    _touch = touch;
    _dragging = true;
    _touchMoved = false;
    _touchStart = touch->getLocation();
    _samples.clear();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    if (touch != _touch || !_container) return;
    Vec2 delta;
    // Until the threshold is passed, the distance is measured from the start of the touch and only
    // along the scroll direction. Moves of 3, 3 and 3 do nothing twice, then move the container by
    // all 9 at once, so it catches up with the finger. Sideways movement never starts a vertical
    // drag.
    if (!_touchMoved) {
        Vec2 moved = restrict(touch->getLocation() - _touchStart);
        if (moved.length() < kMoveThreshold) return;
        _touchMoved = true;
        delta = moved;
    } else {
        delta = restrict(touch->getDelta());
    }
    Vec2 lo, hi;
    bounds(&lo, &hi);
    Vec2 current = getContentOffset();
    Vec2 next(dragAxis(current.x, delta.x, lo.x, hi.x, _bounceable),
              dragAxis(current.y, delta.y, lo.y, hi.y, _bounceable));
    moveContainer(next);
    double t = now();
    // The finger's own delta is kept, not the halved or clamped movement, so the fling takes up
    // the finger's speed.
    _samples.push_back({t, delta});
    while (!_samples.empty() && _samples.front().time < t - kVelocityWindow) _samples.erase(_samples.begin());
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    if (touch != _touch) return;
    _touch = nullptr;
    _dragging = false;
    Vec2 velocity;
    double t = now();
    Vec2 sum;
    double first = t;
    for (const Sample& s : _samples) {
        // Old samples are otherwise dropped only when a new move arrives. A finger that rested
        // longer than the window before lifting therefore gives no speed and no fling.
        if (s.time < t - kVelocityWindow) continue;
        sum += s.delta;
        first = std::min(first, s.time);
    }
    _samples.clear();
    if (_touchMoved) {
        // Moves are stamped with the frame they came in; each stands for one frame's motion.
        double span = (t - first) + Director::getInstance()->getAnimationInterval();
        // Six moves of 10 points in successive frames at 60 per second, the last in the frame of
        // the release, span 5/60 + 1/60 = 0.1 s and give 600 points per second. A single move
        // counts as one frame's motion instead of being divided by zero time.
        velocity = sum / static_cast<float>(span);
    }
    _touchMoved = false;
    if (velocity.length() >= kMinFlingSpeed) {
        _flinging = true;
        _velocity = velocity;
        startMotion();
    } else {
        relocate();
    }
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    if (touch != _touch) return;
    _touch = nullptr;
    _dragging = false;
    _touchMoved = false;
    _samples.clear();
    // A cancelled touch never flings, but a container pulled past a bound still has to return.
    relocate();
}

void ScrollView::onExit() {
    // The touch is not retained, so the pointer must not outlive the view's time on stage. A fling
    // or slide keeps its state here; cleanup ends it.
    _touch = nullptr;
    _dragging = false;
    _touchMoved = false;
    _samples.clear();
    Layer::onExit();
}

void ScrollView::cleanup() {
    // Keeps _motionScheduled in step with the scheduler. If it stayed true with the callback gone,
    // startMotion would return early and later flings would not move.
    stopMotion();
    Layer::cleanup();
}

// ---- children ----

void ScrollView::addChild(Node* child) { addChild(child, child ? child->getLocalZOrder() : 0); }

void ScrollView::addChild(Node* child, int localZOrder) {
    // The container itself, and anything added before it exists, becomes a direct child of the
    // view. The overloads below follow the same rule.
    if (_container && child != _container)
        _container->addChild(child, localZOrder);
    else
        Node::addChild(child, localZOrder);
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    if (_container && child != _container)
        _container->addChild(child, localZOrder, tag);
    else
        Node::addChild(child, localZOrder, tag);
}

void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
    if (_container && child != _container)
        _container->addChild(child, localZOrder, name);
    else
        Node::addChild(child, localZOrder, name);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // The parent decides: only a direct child of the container is removed there. Other nodes, the
    // container included, go to the layer's own removal.
    if (child && _container && child != _container && child->getParent() == _container)
        _container->removeChild(child, cleanup);
    else
        Layer::removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    // The container itself stays, along with its size and offset.
    if (_container) _container->removeAllChildrenWithCleanup(cleanup);
}

// ---- drawing ----

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!_visible) return;
    if (!_clippingToBounds) {
        Layer::visit(renderer, parentTransform, parentFlags);
        return;
    }
    // The clip needs the view's own transform included, while Layer::visit is still given the
    // parent's. The clip must be popped after the children are drawn, or it would also cut
    // whatever is drawn next.
    AffineTransform world = getNodeToParentTransform().concat(parentTransform);
    renderer->pushClipRect(this, world.applyToRect(Rect(0, 0, _viewSize.width, _viewSize.height)));
    Layer::visit(renderer, parentTransform, parentFlags);
    renderer->popClip();
}

}  // namespace engine

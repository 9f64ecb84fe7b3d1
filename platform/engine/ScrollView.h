#pragma once
// A window (the view, of view size) onto a larger container node that the finger drags.
//
//   auto* sv = ScrollView::create(Size(467, 464));   // the view
//   sv->setDirection(ScrollView::Direction::HORIZONTAL);
//   sv->setContentSize(Size(934, 464));              // the container's size
//   sv->addChild(cell);                              // children go into the container
//
// The content offset is the container's position in the view: (0, 0) puts the container's lower
// left corner at the view's lower left corner (where it starts); the offsets run from
// minContainerOffset() (view size minus container size, scaled) to maxContainerOffset() (0, 0).
// Dragging moves the container along the scroll direction; on release it keeps the finger's speed
// and slows down (a fling). Without bounce the container never leaves its bounds; with bounce a
// drag or fling may pull it past them (a drag past a bound counts half) and it springs back to the
// bound it passed once released or slowed down. Either way it comes to rest within its bounds.
// The view clips what it draws to its rectangle (a rectangular clip in the draw record).
//
// Unlike other layers, a scroll view is placed by its anchor point (default (0, 0)), and its
// node content size is the view size: setContentSize sets the container's size, read back with
// getContainerSize(). Touches are taken one at a time, only inside the view's rectangle while the
// view and its ancestors are visible; a claimed touch is swallowed. A menu in the container is
// above the view and takes the touches that start on its items.
#include <vector>

#include "engine/Layer.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // The content offset changed (by a drag, a fling, a bounce or setContentOffset).
    virtual void scrollViewDidScroll(ScrollView* view) {}
    virtual void scrollViewDidZoom(ScrollView* view) {}
};

class ScrollView : public Layer {
public:
    enum class Direction { NONE, HORIZONTAL, VERTICAL, BOTH };

    // Distance a touch must move before it drags (shorter moves leave it a tap).
    static constexpr float kMoveThreshold = 7;
    // Fling speed is multiplied by this every 1/60 s.
    static constexpr float kDeceleration = 0.95f;
    // Below this speed (points per second) a fling stops.
    static constexpr float kMinFlingSpeed = 30;
    // Seconds of the spring back to a bound, and of an animated setContentOffset.
    static constexpr float kBounceDuration = 0.15f;
    // How far past a bound a fling may carry the container, as a share of the view size.
    static constexpr float kMaxOvershoot = 0.2f;

    // A 200 x 200 view until setViewSize.
    static ScrollView* create();
    // container: the node to scroll (a new empty node when null).
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool init() override;
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return _viewSize; }
    // Replaces the container (a new empty node when null); the offset goes back to (0, 0).
    void setContainer(Node* container);
    Node* getContainer() const { return _container; }
    // The container's size (not the view's).
    void setContentSize(const Size& size) override;
    Size getContainerSize() const;

    void setDirection(Direction direction) { _direction = direction; }
    Direction getDirection() const { return _direction; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    bool isBounceable() const { return _bounceable; }
    void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
    bool isClippingToBounds() const { return _clippingToBounds; }
    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return _delegate; }

    // Without animation the container jumps there, with animation it slides there over
    // kBounceDuration; unless bouncing is on the offset is kept within the bounds.
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const { return Vec2::ZERO; }
    // Whether a finger is on the view, whether it has dragged, and whether the container is still
    // moving by itself (a fling, a bounce or an animated offset).
    bool isDragging() const { return _dragging; }
    bool isTouchMoved() const { return _touchMoved; }
    bool isMoving() const { return _flinging || _animating; }
    // Whether a world point lies inside the view's rectangle.
    bool isTouchInside(const Vec2& worldPoint) const;

    // Children go into the container (find them there: getContainer()->getChildByTag).
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    // A child of the container is removed from it; removing all children empties the container.
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void onExit() override;
    void cleanup() override;

    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

private:
    struct Sample {
        double time;
        Vec2 delta;
    };
    void bounds(Vec2* lo, Vec2* hi) const;
    Vec2 clampOffset(const Vec2& offset) const;
    Vec2 restrict(const Vec2& delta) const;
    void moveContainer(const Vec2& offset);
    void step(float dt);
    void startMotion();
    void stopMotion();
    void relocate();
    bool isShownOnScreen() const;

    Size _viewSize;
    Node* _container = nullptr;  // a child
    Direction _direction = Direction::BOTH;
    bool _bounceable = true;
    bool _clippingToBounds = true;
    ScrollViewDelegate* _delegate = nullptr;

    Touch* _touch = nullptr;  // the claimed touch (not retained; the dispatcher owns it)
    bool _dragging = false;
    bool _touchMoved = false;
    Vec2 _touchStart;
    std::vector<Sample> _samples;

    bool _flinging = false;
    Vec2 _velocity;
    bool _animating = false;
    Vec2 _animFrom, _animTo;
    float _animDuration = 0, _animElapsed = 0;
    bool _motionScheduled = false;
};

}  // namespace engine

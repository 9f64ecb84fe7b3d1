/*
 * Connects a node to the event dispatcher. A layer holds at most one touch listener and one
 * keyboard listener, registered at its place in the scene graph, whose callbacks forward to the
 * layer's virtual handlers. The setters store the new flag first and then build, replace or drop
 * the listener to match. The colour layer adds a colour and a size of its own and hands the
 * renderer one quad per draw.
 */
#include "engine/Layer.h"

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Renderer.h"

namespace engine {

Layer* Layer::create() { return createObject<Layer>(); }

// Uses the window size at the time of the call; nothing in the layer follows a later change of
// that size.
bool Layer::init() {
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

// The listeners' lambdas capture a bare this, so both listeners must leave the dispatcher before
// the layer is gone.
Layer::~Layer() {
    removeTouchListener();
    if (_keyboardListener) {
        _eventDispatcher->removeEventListener(_keyboardListener);
        _keyboardListener->release();
        _keyboardListener = nullptr;
    }
}

// Clearing the pointer makes a second call do nothing, which the destructor and
// installTouchListener rely on.
void Layer::removeTouchListener() {
    if (!_touchListener) return;
    _eventDispatcher->removeEventListener(_touchListener);
    _touchListener->release();
    _touchListener = nullptr;
}

// Drops the old listener first, so a call on a layer that already has one replaces it instead of
// leaving two that would both deliver the same touch.
void Layer::installTouchListener() {
    removeTouchListener();
    if (_touchMode == TouchMode::ALL_AT_ONCE) {
        auto* l = EventListenerTouchAllAtOnce::create();
        l->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
        l->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
        l->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
        l->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) { onTouchesCancelled(t, e); };
        _touchListener = l;
    } else {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(_swallowsTouches);
        l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        _touchListener = l;
    }
    // This reference is balanced by the release in removeTouchListener and keeps the pointer valid
    // for setSwallowsTouches.
    _touchListener->retain();
    _eventDispatcher->addEventListenerWithSceneGraphPriority(_touchListener, this);
}

void Layer::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled) return;
    _touchEnabled = enabled;
    if (enabled)
        installTouchListener();
    else
        removeTouchListener();
}

// The mode decides the listener's class, so a live listener has to be replaced. While touches are
// off the mode is just stored for the next setTouchEnabled(true).
void Layer::setTouchMode(TouchMode mode) {
    if (_touchMode == mode) return;
    _touchMode = mode;
    if (_touchEnabled) installTouchListener();
}

void Layer::setSwallowsTouches(bool swallows) {
    if (_swallowsTouches == swallows) return;
    _swallowsTouches = swallows;
    // The cast holds because touches being enabled in ONE_BY_ONE mode means installTouchListener
    // built this class. In the other cases the stored flag is applied when such a listener is next
    // built.
    if (_touchEnabled && _touchMode == TouchMode::ONE_BY_ONE)
        static_cast<EventListenerTouchOneByOne*>(_touchListener)->setSwallowTouches(swallows);
}

void Layer::setKeyboardEnabled(bool enabled) {
    if (_keyboardEnabled == enabled) return;
    _keyboardEnabled = enabled;
    if (_keyboardListener) {
        _eventDispatcher->removeEventListener(_keyboardListener);
        _keyboardListener->release();
        _keyboardListener = nullptr;
    }
    if (enabled) {
        _keyboardListener = EventListenerKeyboard::create();
        _keyboardListener->onKeyPressed = [this](KeyCode k, Event* e) { onKeyPressed(k, e); };
        _keyboardListener->onKeyReleased = [this](KeyCode k, Event* e) { onKeyReleased(k, e); };
        _keyboardListener->retain();
        _eventDispatcher->addEventListenerWithSceneGraphPriority(_keyboardListener, this);
    }
}

// ---- LayerColor ----

LayerColor* LayerColor::create() { return createObject<LayerColor>(); }

// The result is autoreleased, so a caller that keeps it must retain it or add it to a parent.
LayerColor* LayerColor::create(const Color4B& color) {
    auto* l = new LayerColor();
    if (l->initWithColor(color)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* l = new LayerColor();
    if (l->initWithColor(color, width, height)) {
        l->autorelease();
        return l;
    }
    delete l;
    return nullptr;
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

// Layer::init is called by its qualified name because the virtual init() leads back here and would
// recurse without end. It also sets the window size, so the requested size has to be set after it.
// The colour is split: (255, 0, 0, 128) becomes pure red with an opacity of 128.
bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) {
    Renderer::Quad q;
    // The rectangle is in the layer's own coordinates; the transform places it.
    q.localRect = Rect(0, 0, _contentSize.width, _contentSize.height);
    q.color = displayedColorForDraw();
    q.opacity = displayedOpacityForDraw();
    q.blend = _blendFunc;
    renderer->addQuad(this, "LayerColor", transform, q);
}

}  // namespace engine

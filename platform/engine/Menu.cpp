/*
 * Follows one touch at a time through two states: onTouchBegan goes from WAITING to TRACKING with
 * an item selected, onTouchMoved shifts the selection between items, and onTouchEnded or
 * clearSelection goes back to WAITING. The selected item is retained while _selectedItem points at
 * it, so code that clears the pointer must also release the item. A timer on the menu runs
 * alongside and sets _heldFired when it fires, which suppresses the tap at the end of that touch.
 */
#include "engine/Menu.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Event.h"
#include "engine/Log.h"

namespace engine {

namespace {
const char* kHeldTimerKey = "engine.menu.held";
}

Menu* Menu::create() { return createWithArray(std::vector<MenuItem*>()); }

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* m = new Menu();
    if (m->initWithArray(items)) {
        m->autorelease();
        return m;
    }
    delete m;
    return nullptr;
}

Menu* Menu::createWithItem(MenuItem* item) { return createWithArray(std::vector<MenuItem*>{item}); }

bool Menu::init() { return initWithArray({}); }

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    _enabled = true;
    Size win = Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(win);
    setPosition(Vec2(win.width / 2, win.height / 2));
    int z = 0;
    for (MenuItem* item : items) addChild(item, z++);
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    // Mode and swallowing are set before touches are enabled, so the listener is built once with
    // its final settings.
    setTouchMode(TouchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    _state = State::WAITING;
    return true;
}

Menu::~Menu() {
    if (_selectedItem) _selectedItem->release();
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    // Starting at -padding cancels the one gap too many that the loop adds. Two unscaled items 40
    // high with a padding of 5 give -5 + 45 + 45 = 85, which puts their centres at 42.5 - 20 =
    // 22.5 and at -22.5.
    float height = -padding;
    for (Node* child : _children) height += child->getContentSize().height * child->getScaleY() + padding;
    float y = height / 2;
    for (Node* child : _children) {
        float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0, y - h / 2));
        y -= h + padding;
    }
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    float width = -padding;
    for (Node* child : _children) width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2;
    for (Node* child : _children) {
        float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w / 2, 0));
        x += w + padding;
    }
}

MenuItem* Menu::getItemAtPoint(const Vec2& worldPoint) const {
    // Sorting brings the children into z-order, so the reverse walk below meets the topmost item
    // first.
    const_cast<Menu*>(this)->sortAllChildren();
    for (auto it = _children.rbegin(); it != _children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (!item || !item->isVisible() || !item->isEnabled()) continue;
        Vec2 local = item->convertToNodeSpace(worldPoint);
        Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local)) return item;
    }
    return nullptr;
}

MenuItem* Menu::getItemForTouch(const Touch* touch) const { return getItemAtPoint(touch->getLocation()); }

// The new item is retained before the old one is released, so selecting the same item again cannot
// destroy it. Null just leaves nothing selected.
void Menu::select(MenuItem* item) {
    if (item) item->retain();
    if (_selectedItem) _selectedItem->release();
    _selectedItem = item;
    if (item) item->selected();
}

void Menu::clearSelection() {
    stopHeldTimer();
    if (_selectedItem) {
        MenuItem* item = _selectedItem;
        // Cleared before the virtual unselected() runs, so a removeChild call from inside it finds
        // no match and does not release the item a second time.
        _selectedItem = nullptr;
        item->unselected();
        item->release();
    }
    _state = State::WAITING;
}

void Menu::startHeldTimer() {
    stopHeldTimer();
    _heldTime = 0;
    _heldFired = false;
    if (!_selectedItem || !_selectedItem->hasHeldPressCallback()) return;
    schedule(
        [this](float dt) {
            if (_state != State::TRACKING || !_selectedItem || _heldFired) {
                stopHeldTimer();
                return;
            }
            _heldTime += dt;
            if (_heldTime > MenuItem::kHeldPressDuration + kTimeEpsilon) {
                _heldFired = true;
                stopHeldTimer();
                // The callback may take the item out of the menu, which drops the menu's
                // reference; this one keeps it alive until the call returns.
                RefPtr<MenuItem> item(_selectedItem);
                item->activateHeldPress();
            }
        },
        0.0f, kHeldTimerKey);
}

void Menu::stopHeldTimer() { unschedule(kHeldTimerKey); }

// Refusing a touch outside WAITING is what limits the menu to a single finger.
bool Menu::onTouchBegan(Touch* touch, Event* event) {
    if (_state != State::WAITING || !_enabled || !_visible) return false;
    for (Node* p = _parent; p; p = p->getParent())
        if (!p->isVisible()) return false;
    MenuItem* item = getItemForTouch(touch);
    if (!item) return false;
    _state = State::TRACKING;
    _heldFired = false;
    select(item);
    startHeldTimer();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event* event) {
    if (_state != State::TRACKING) return;
    MenuItem* item = getItemForTouch(touch);
    if (item == _selectedItem) return;
    stopHeldTimer();
    if (_selectedItem) {
        MenuItem* old = _selectedItem;
        _selectedItem = nullptr;
        old->unselected();
        old->release();
    }
    select(item);
    // After a held press has fired, the timer stays off for the rest of the touch: startHeldTimer
    // would reset _heldFired and so allow a tap again.
    if (!_heldFired) startHeldTimer();
}

void Menu::onTouchEnded(Touch* touch, Event* event) {
    if (_state != State::TRACKING) return;
    stopHeldTimer();
    // The tap callback may drop the last other reference to the menu. The selection and the state
    // are reset before it runs, so it finds an idle menu.
    RefPtr<Menu> self(this);
    MenuItem* item = _selectedItem;
    _selectedItem = nullptr;
    _state = State::WAITING;
    if (item) {
        item->unselected();
        // An item taken out of the menu while the finger was on it is not tapped.
        if (!_heldFired && item->getParent() == this) item->activate();
        item->release();
    }
}

void Menu::onTouchCancelled(Touch* touch, Event* event) {
    if (_state != State::TRACKING) return;
    clearSelection();
}

// Ends the tracking, so a menu that is put back into a scene starts in WAITING and can take
// touches again.
void Menu::onExit() {
    if (_state == State::TRACKING) clearSelection();
    Layer::onExit();
}

// The touch stays tracked without an item: ending it taps nothing, while moving it onto another
// item selects that one.
void Menu::removeChild(Node* child, bool cleanup) {
    if (child && child == _selectedItem) {
        stopHeldTimer();
        _selectedItem = nullptr;
        child->release();
    }
    Layer::removeChild(child, cleanup);
}

}  // namespace engine

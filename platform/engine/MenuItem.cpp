/*
 * Implements items that keep an enabled flag, a selected flag and a callback, and show the flags
 * in different ways: a label by scale and colour, a sprite by which of its child images is
 * visible, a toggle by passing them on to its sub-items. Subclasses override the flag setters and
 * call the base version to store the value; the order of that call matters wherever old and new
 * values are compared or the display is worked out from the flag. Tapping ends in activate, which
 * runs the callback.
 */
#include "engine/MenuItem.h"

#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace engine {

namespace {
constexpr int kNormalTag = 0x1;
constexpr int kSelectedTag = 0x2;
constexpr int kDisabledTag = 0x3;
// MenuItemToggle finds the sub-item it is showing by this tag, so no other child of a toggle may
// carry it.
constexpr int kCurrentItemTag = 0x7ae00001;

// Runs the given init on a new T and returns the item autoreleased, or deletes it and returns null
// when init fails. Passing init as a callable lets each type take its own arguments.
template <typename T, typename Init>
T* make(Init&& init) {
    T* item = new T();
    if (init(item)) {
        item->autorelease();
        return item;
    }
    delete item;
    return nullptr;
}
}  // namespace

// ---- MenuItem ----

MenuItem* MenuItem::create(const MenuCallback& callback) {
    return make<MenuItem>([&](MenuItem* m) { return m->initWithCallback(callback); });
}

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);
    _callback = callback;
    _enabled = true;
    _selected = false;
    return true;
}

void MenuItem::activate() {
    if (!_enabled || !_callback) return;
    // The callback may remove the item; it stays valid until the callback returns.
    RefPtr<MenuItem> hold(this);
    // Called through a copy, so changing _callback during the call cannot destroy the function
    // that is running.
    MenuCallback cb = _callback;
    cb(this);
}

// Holds the item and copies the callback as activate does. It does not look at _callback, so an
// item may have a held press without a tap.
void MenuItem::activateHeldPress() {
    if (!_enabled || !_heldPressCallback) return;
    RefPtr<MenuItem> hold(this);
    MenuCallback cb = _heldPressCallback;
    cb(this);
}

void MenuItem::selected() { _selected = true; }
void MenuItem::unselected() { _selected = false; }
void MenuItem::setEnabled(bool enabled) { _enabled = enabled; }

// ---- MenuItemLabel ----

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback) {
    return make<MenuItemLabel>([&](MenuItemLabel* m) { return m->initWithLabel(label, callback); });
}

bool MenuItemLabel::initWithLabel(Node* label, const MenuCallback& callback) {
    if (!initWithCallback(callback)) return false;
    _originalScale = 1.0f;
    _colorBackup = Color3B::WHITE;
    setLabel(label);
    return true;
}

MenuItemLabel::~MenuItemLabel() {
    // Gives back the reference taken in setLabel, which is separate from the label's place in the
    // child list.
    if (_label) _label->release();
}

// Null removes the current label and leaves the content size as it was.
void MenuItemLabel::setLabel(Node* label) {
    if (label == _label) return;
    if (_label) {
        removeChild(_label, true);
        _label->release();
        _label = nullptr;
    }
    if (!label) return;
    if (label->getParent()) {
        log("MenuItemLabel: the label already has a parent; ignored");
        return;
    }
    label->retain();
    _label = label;
    // With a zero anchor and position the label starts at the item's origin, so the content size
    // copied below, which Menu uses for hit tests, covers the label.
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2::ZERO);
    addChild(label);
    setContentSize(label->getContentSize());
}

// Does nothing unless the node is a Label. The size is copied again because new text can change
// it, and touches are tested against the item's size.
void MenuItemLabel::setString(const std::string& text) {
    if (auto* l = dynamic_cast<Label*>(_label)) {
        l->setString(text);
        setContentSize(l->getContentSize());
    }
}

void MenuItemLabel::selected() {
    if (!_enabled) return;
    // The scale is saved just on the change to selected. Without this check a second call would
    // save 1.2 as the original and enlarge the item to 1.44.
    if (!_selected) _originalScale = getScale();
    MenuItem::selected();
    setScale(_originalScale * 1.2f);
}

void MenuItemLabel::unselected() {
    if (!_enabled) return;
    // Must come before the base call clears _selected. An item that was not selected keeps its
    // scale, since _originalScale may be out of date.
    if (_selected) setScale(_originalScale);
    MenuItem::unselected();
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Compared before the base call stores the new flag. Acting on real changes alone matters:
    // disabling twice would otherwise save the disabled colour as the backup and lose the real
    // one.
    if (_enabled != enabled && _label) {
        if (!enabled) {
            _colorBackup = _label->getColor();
            _label->setColor(_disabledColor);
        } else {
            _label->setColor(_colorBackup);
        }
    }
    MenuItem::setEnabled(enabled);
}

// ---- MenuItemSprite ----

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, const MenuCallback& callback) {
    return create(normal, selected, nullptr, callback);
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
    return make<MenuItemSprite>(
        [&](MenuItemSprite* m) { return m->initWithNormalSprite(normal, selected, disabled, callback); });
}

// The content size, and with it the touch area, follows the normal image; the sizes of the other
// two have no effect on it.
bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback) {
    if (!initWithCallback(callback)) return false;
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    if (_normal) setContentSize(_normal->getContentSize());
    return true;
}

// The slot is a reference to one of the image members, so it is updated in place. It takes no
// reference of its own: the image is held as a child, and a replaced one must not be used
// afterwards unless someone else retains it. Null empties the slot.
void MenuItemSprite::replaceImage(Node*& slot, Node* image, int tag) {
    if (image == slot) return;
    if (image && image->getParent()) {
        log("MenuItemSprite: the image already has a parent; ignored");
        return;
    }
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        image->setAnchorPoint(Vec2::ZERO);
        addChild(image, 0, tag);
    }
    // A new image may belong to a state that is not current, so visibility is worked out again for
    // all three.
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(_normal, image, kNormalTag);
    if (_normal) setContentSize(_normal->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) { replaceImage(_selectedImage, image, kSelectedTag); }
void MenuItemSprite::setDisabledImage(Node* image) { replaceImage(_disabled, image, kDisabledTag); }

// Picks one image and hides the others. The normal image stands in for a missing selected or
// disabled one, and a disabled item does not show its selected image even while _selected is set.
void MenuItemSprite::updateImagesVisibility() {
    Node* shown = _normal;
    if (!_enabled) {
        if (_disabled) shown = _disabled;
    } else if (_selected && _selectedImage) {
        shown = _selectedImage;
    }
    for (Node* image : {_normal, _selectedImage, _disabled})
        if (image) image->setVisible(image == shown);
}

void MenuItemSprite::selected() {
    // The base call stores the flag first, because updateImagesVisibility reads it.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

// ---- MenuItemImage ----

MenuItemImage* MenuItemImage::create() {
    return make<MenuItemImage>([](MenuItemImage* m) { return m->initWithNormalImage("", "", "", nullptr); });
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const MenuCallback& callback) {
    return create(normalImage, selectedImage, "", callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const MenuCallback& callback) {
    return make<MenuItemImage>([&](MenuItemImage* m) {
        return m->initWithNormalImage(normalImage, selectedImage, disabledImage, callback);
    });
}

// An empty name leaves its slot null, and updateImagesVisibility then falls back to the normal
// image for that state.
bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const MenuCallback& callback) {
    Node* normal = normalImage.empty() ? nullptr : Sprite::create(normalImage);
    Node* selected = selectedImage.empty() ? nullptr : Sprite::create(selectedImage);
    Node* disabled = disabledImage.empty() ? nullptr : Sprite::create(disabledImage);
    return initWithNormalSprite(normal, selected, disabled, callback);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame) { setNormalImage(Sprite::createWithSpriteFrame(frame)); }
void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame) {
    setSelectedImage(Sprite::createWithSpriteFrame(frame));
}
void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame) {
    setDisabledImage(Sprite::createWithSpriteFrame(frame));
}

// ---- MenuItemToggle ----

MenuItemToggle* MenuItemToggle::createWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items) {
    return make<MenuItemToggle>([&](MenuItemToggle* m) { return m->initWithCallback(callback, items); });
}

MenuItemToggle* MenuItemToggle::create(MenuItem* item) { return createWithCallback(nullptr, {item}); }

bool MenuItemToggle::initWithCallback(const MenuCallback& callback, const std::vector<MenuItem*>& items) {
    if (!MenuItem::initWithCallback(callback)) return false;
    for (MenuItem* item : items) addSubItem(item);
    // setSelectedIndex ignores the index that is already current, so the start value must differ
    // from 0 or the first item would not be added as a child. With no items the index stays out of
    // range and getSelectedItem returns null.
    _selectedIndex = 0xffffffff;
    setSelectedIndex(0);
    return true;
}

// Covers the sub-items that are not shown as well, since addSubItem retained each of them.
MenuItemToggle::~MenuItemToggle() {
    for (MenuItem* item : _subItems) item->release();
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    // Just the current sub-item is a child of the toggle, so the others depend on this reference
    // to stay alive.
    item->retain();
    _subItems.push_back(item);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return _selectedIndex < _subItems.size() ? _subItems[_selectedIndex] : nullptr;
}

void MenuItemToggle::setSelectedIndex(unsigned int index) {
    if (index >= _subItems.size() || index == _selectedIndex) return;
    _selectedIndex = index;
    // Removed without cleanup, because the item stays in _subItems and may be shown again.
    if (Node* current = getChildByTag(kCurrentItemTag)) removeChild(current, false);
    MenuItem* item = _subItems[index];
    addChild(item, 0, kCurrentItemTag);
    Size s = item->getContentSize();
    setContentSize(s);
    // Centring relies on the anchor of (0.5, 0.5) that MenuItem::initWithCallback sets; the
    // sub-item then fills the toggle exactly.
    item->setPosition(Vec2(s.width / 2, s.height / 2));
}

// The index moves on before the callback runs, so the callback reads the new choice. With three
// items, index 2 goes to (2 + 1) % 3 = 0; with a single item it stays put and the callback still
// runs.
void MenuItemToggle::activate() {
    if (!_enabled) return;
    if (!_subItems.empty()) setSelectedIndex((_selectedIndex + 1) % static_cast<unsigned int>(_subItems.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    if (_enabled == enabled) return;
    MenuItem::setEnabled(enabled);
    // Reaches the hidden sub-items too, so one that is shown later already has the toggle's state.
    for (MenuItem* item : _subItems) item->setEnabled(enabled);
}

}  // namespace engine

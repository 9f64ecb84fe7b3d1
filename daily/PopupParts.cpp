/*
 * Creates the small building blocks of the popups: each add function makes an object, places it in
 * its parent's coordinates, attaches it and returns it for further adjustment. Positions on a card
 * usually come from at(), so a layout follows the size of the card's picture. Tappable pieces go
 * through addMenu, which gives every item a menu of its own. The effect helpers share one
 * convention, an id of -1 for no effect.
 */
#include "daily/PopupParts.h"

#include <algorithm>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/AudioEngine.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace engine;

namespace popupparts {

// The result is in the node's own coordinates, ready for its children: on a 400 by 300 node, (0.5,
// 0.25) gives (200, 75). Fractions below 0 or above 1 are allowed and land outside the node.
Vec2 at(const Node* node, float fx, float fy) {
    const Size s = node->getContentSize();
    return Vec2(fx * s.width, fy * s.height);
}

namespace {

Sprite* windowDimmer() { return Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height)); }

// With the menu at zero, an item's position reads directly as a point in the parent. The nullptr
// ends the item list that Menu::create takes.
Menu* addMenu(Node* parent, MenuItem* item) {
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(Vec2::ZERO);
    parent->addChild(menu);
    return menu;
}

}  // namespace

MenuItemSprite* addBackdropItem(Node* parent, const MenuCallback& callback) {
    MenuItemSprite* item = MenuItemSprite::create(windowDimmer(), nullptr, callback);
    item->setPosition(winSize.width / 2, winSize.height / 2);
    addMenu(parent, item);
    return item;
}

Sprite* addBackdropPicture(Node* parent) {
    Sprite* picture = windowDimmer();
    picture->setPosition(winSize.width / 2, winSize.height / 2);
    parent->addChild(picture);
    return picture;
}

Label* addText(Node* parent, const std::string& text, float size, const Vec2& point, const Color3B& colour,
               bool centreAligned) {
    Label* label = Label::createWithTTF(text, kFont, size, Size::ZERO,
                                        centreAligned ? TextHAlignment::CENTER : TextHAlignment::LEFT);
    label->setPosition(point);
    label->setColor(colour);
    parent->addChild(label);
    return label;
}

MenuItemSprite* addButton(Node* parent, Sprite* normal, Sprite* pressed, const Vec2& point,
                          const MenuCallback& callback, const std::string& caption, float captionSize,
                          const Color3B& captionColour) {
    MenuItemSprite* item = MenuItemSprite::create(normal, pressed, callback);
    item->setPosition(point);
    if (!caption.empty()) {
        Label* label = Label::createWithTTF(caption, kFont, captionSize, Size::ZERO, TextHAlignment::CENTER);
        label->setColor(captionColour);
        label->setPosition(item->getContentSize().width / 2, item->getContentSize().height / 2);
        // As a child of the item, the caption follows it when a caller moves or scales the button
        // afterwards.
        item->addChild(label, 1);
    }
    addMenu(parent, item);
    return item;
}

MenuItemSprite* addButton(Node* parent, const std::string& normal, const std::string& pressed, const Vec2& point,
                          const MenuCallback& callback, const std::string& caption, float captionSize,
                          const Color3B& captionColour) {
    // An empty pressed name becomes a null sprite, so no picture is loaded for it.
    return addButton(parent, Sprite::create(normal), pressed.empty() ? nullptr : Sprite::create(pressed), point,
                     callback, caption, captionSize, captionColour);
}

MenuItemSprite* addCornerButton(Node* parent, const std::string& normal, const std::string& pressed,
                                const Vec2& topRight, const MenuCallback& callback, float scale) {
    MenuItemSprite* item = addButton(parent, normal, pressed, topRight, callback);
    // The anchor turns the position set by addButton from the centre into the top-right corner;
    // the scale then shrinks or grows the button from that corner, which stays in place.
    item->setAnchorPoint(Vec2(1, 1));
    item->setScale(scale);
    return item;
}

Sprite* addCard(Node* layer, const std::string& picture) {
    Sprite* card = Sprite::create(picture);
    card->setPosition(winSize.width / 2, winSize.height / 2);
    layer->addChild(card, 2);
    return card;
}

Sprite* addPicture(Node* parent, const std::string& picture, const Vec2& point) {
    Sprite* sprite = Sprite::create(picture);
    sprite->setPosition(point);
    parent->addChild(sprite);
    return sprite;
}

Label* addCountdown(Node* card, const std::string& panelPicture, float y, double secondsLeft) {
    Sprite* panel = addPicture(card, panelPicture, at(card, 0.5f, y));
    return addText(panel, eventCountdownText(secondsLeft), 25, at(panel, 0.5f, 0.5f), kCyan, true);
}

// The failure value arrives as the largest unsigned int, 4294967295 with 32 bits, and is mapped to
// -1 explicitly.
int effectId(unsigned int played) { return played == static_cast<unsigned int>(-1) ? -1 : static_cast<int>(played); }

// The id is taken by reference and reset, so a second call does nothing.
void stopEffect(int& id) {
    if (id == -1) return;
    AudioEngine::getInstance()->stopEffect(static_cast<unsigned int>(id));
    id = -1;
}

std::string eventCountdownText(double secondsLeft) { return formatCountdown(std::max(0.0, secondsLeft), ":"); }

}  // namespace popupparts

/*
 * Builds the widgets that the progression popups are put together from, and closes those popups.
 * The sprite and label builders turn fractions into points with the parent's content size at the
 * moment of the call, so the parent needs its final size first. closePanelThen handles the
 * animation, and reportCloseAndLeave the report and removal that can follow it.
 */
#include "daily/DailyWidgets.h"

#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "engine/Actions.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"

using namespace engine;

namespace daily {

MenuItemSprite* addTouchShield(Node* parent, const std::string& picture, int z, const MenuCallback& callback) {
    const Rect window(0, 0, winSize.width, winSize.height);
    // The normal and pressed faces are two sprites because a node can have only one parent.
    MenuItemSprite* item = MenuItemSprite::create(Sprite::create(picture, window), Sprite::create(picture, window),
                                                  callback);
    item->setAnchorPoint(Vec2::ZERO);
    item->setPosition(Vec2::ZERO);
    addMenuWith(parent, item, z);
    return item;
}

Menu* addMenuWith(Node* parent, MenuItem* item, int z) {
    Menu* menu = Menu::create(item, nullptr);
    menu->setPosition(Vec2::ZERO);
    parent->addChild(menu, z);
    return menu;
}

Sprite* addSpriteAt(Node* parent, const std::string& picture, const Vec2& fraction, int z) {
    Sprite* sprite = Sprite::create(picture);
    const Size size = parent->getContentSize();
    sprite->setPosition(Vec2(size.width * fraction.x, size.height * fraction.y));
    parent->addChild(sprite, z);
    return sprite;
}

Label* addLabelAt(Node* parent, const std::string& text, const std::string& font, float size, const Vec2& fraction,
                  const Vec2& anchor) {
    Label* label = Label::createWithTTF(text, font, size);
    label->setColor(Color3B::WHITE);
    label->setAnchorPoint(anchor);
    // Only an anchor x of exactly 0 aligns left; 0.5 and 1 both give centred lines.
    label->setAlignment(anchor.x == 0 ? TextHAlignment::LEFT : TextHAlignment::CENTER);
    const Size s = parent->getContentSize();
    label->setPosition(Vec2(s.width * fraction.x, s.height * fraction.y));
    parent->addChild(label, 1);
    return label;
}

MenuItemImage* makeCloseButton(const MenuCallback& callback) {
    MenuItemImage* close =
        MenuItemImage::create("bonus_common/yellow_x_normal.png", "bonus_common/yellow_x_pressed.png", callback);
    close->setAnchorPoint(Vec2(0.5f, 0.5f));
    return close;
}

void closePanelThen(Node* panel, const std::function<void()>& then) {
    if (panel && panel->getParent()) {
        CommonUtiles::animatePopupClose(panel, 0, CallFunc::create(then));
    } else {
        then();
    }
}

void reportCloseAndLeave(Node* popup, ActionDelegate* owner) {
    // The owner may drop the popup inside onAction, and the removal may release the last
    // reference, so one is held until both are over.
    popup->retain();
    if (owner) owner->onAction(popup, kActionClose, nullptr);
    popup->removeFromParentAndCleanup(true);
    popup->release();
}

}  // namespace daily

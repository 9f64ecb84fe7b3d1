#include "app/player/PlayerTaps.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TestHarness.h"
#include "engine/Texture2D.h"

using namespace engine;

namespace {

// Asked in this order; an area adds its tapper here. The store's popups come before the slot
// screen's: over the slot screen they stand at the z-order of its tutorial windows.
bool (*const kWaitingPopupTappers[])(std::string*) = {
    tapOfferWaitingPopup,
    tapBonusWaitingPopup,
    tapStoreWaitingPopup,
    tapSlotWaitingPopup,
    tapLuckyWaitingPopup,
    tapStoreWaitingPopup,
    tapDailyWaitingPopup,
    tapWheelWaitingPopup,
    tapGiftWaitingPopup,
};

constexpr int kPlayerTouchId = 0;

// The menu item of a menu in the subtree that is tracking a touch, or nullptr.
MenuItem* trackedItemIn(Node* node) {
    if (!node) return nullptr;
    if (auto* menu = dynamic_cast<Menu*>(node); menu && menu->getSelectedItem()) return menu->getSelectedItem();
    for (Node* child : node->getChildren())
        if (MenuItem* found = trackedItemIn(child)) return found;
    return nullptr;
}

// What a node shows, for messages: a sprite's frame or picture, a button's normal picture, a
// label's text, else its name or class.
std::string pictureOf(const Node* node) {
    if (!node) return "nothing";
    if (auto* item = dynamic_cast<const MenuItemSprite*>(node); item && item->getNormalImage())
        return pictureOf(item->getNormalImage());
    if (auto* sprite = dynamic_cast<const Sprite*>(node)) {
        SpriteFrame* frame = const_cast<Sprite*>(sprite)->getSpriteFrame();
        if (frame && !frame->getName().empty()) return "\"" + frame->getName() + "\"";
        if (sprite->getTexture() && !sprite->getTexture()->getPath().empty())
            return "\"" + sprite->getTexture()->getPath() + "\"";
    }
    if (auto* label = dynamic_cast<const Label*>(node)) return "label \"" + label->getString() + "\"";
    if (!node->getName().empty()) return "\"" + node->getName() + "\"";
    int status = 0;
    char* readable = abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status);
    const std::string kind = status == 0 && readable ? readable : typeid(*node).name();
    std::free(readable);
    return "a " + kind;
}

// The picture drawn on top at a window point in the last frame (what a player sees there).
std::string pictureDrawnAt(const Vec2& point) {
    const DrawRecord& record = Director::getInstance()->getRenderer()->getRecord();
    for (size_t i = record.size(); i-- > 0;) {
        const DrawCommand& c = record[i];
        if (c.type != DrawCommand::Type::Quad || c.opacity == 0 || c.stencil || c.target != 0) continue;
        bool inside = true;
        for (int k = 0; k < 4 && inside; ++k) {
            const Vec2& a = c.corners[k];
            const Vec2& b = c.corners[(k + 1) % 4];
            inside = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x) >= 0;
        }
        if (!inside) continue;
        if (!c.frame.empty()) return "\"" + c.frameName() + "\"";
        if (!c.texture.empty()) return "\"" + c.textureName() + "\"";
        if (!c.text.empty()) return "label \"" + c.text + "\"";
        return c.kind;
    }
    return "nothing drawn";
}

std::string tapText(const Vec2& p, const std::string& meant) {
    char at[48];
    std::snprintf(at, sizeof at, "(%.0f, %.0f)", p.x, p.y);
    return std::string("a tap at ") + at + " meant for " + meant + " landed on ";
}

}  // namespace

bool tapMenuItem(MenuItem* item, std::string* miss) {
    auto missed = [&](const std::string& why) {
        if (miss) *miss = why;
        return false;
    };
    if (!TestHarness::isShown(item)) return missed("the button " + pictureOf(item) + " is not on the screen");
    const Vec2 point = TestHarness::centerOf(item);
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->touchesBegan({{kPlayerTouchId, point}});
    MenuItem* took = trackedItemIn(Director::getInstance()->getRunningScene());
    if (took != item) {
        // Nothing is tapped: the touch is called off.
        dispatcher->touchesCancelled({{kPlayerTouchId, point}});
        return missed(tapText(point, "the button " + pictureOf(item)) +
                      (took ? "the button " + pictureOf(took) : pictureDrawnAt(point)));
    }
    dispatcher->touchesEnded({{kPlayerTouchId, point}});
    return true;
}

void tapAt(const Vec2& point) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    dispatcher->touchesBegan({{kPlayerTouchId, point}});
    dispatcher->touchesEnded({{kPlayerTouchId, point}});
}

std::string missedTap(const Vec2& point, const std::string& meant) { return tapText(point, meant) + pictureDrawnAt(point); }

MenuItem* actionItemIn(Node* node) {
    if (!node || !node->isVisible()) return nullptr;
    if (auto* item = dynamic_cast<MenuItem*>(node); item && item->isEnabled() && item->hasCallback()) return item;
    for (Node* child : node->getChildren())
        if (MenuItem* found = actionItemIn(child)) return found;
    return nullptr;
}

namespace {

// Whether the subtree holds a shown, enabled menu item, with an action or without one (a popup's
// dimming backdrop, which swallows the taps meant for what lies under it).
bool takesTaps(const Node* node) {
    if (!node || !node->isVisible()) return false;
    if (auto* item = dynamic_cast<const MenuItem*>(node); item && item->isEnabled()) return true;
    for (const Node* child : node->getChildren())
        if (takesTaps(child)) return true;
    return false;
}

}  // namespace

bool standsOnTop(const Node* popup) {
    const Node* parent = popup ? popup->getParent() : nullptr;
    if (!parent) return false;
    for (Node* child : parent->getChildren()) {
        if (child == popup || !takesTaps(child)) continue;
        if (child->getLocalZOrder() > popup->getLocalZOrder() ||
            (child->getLocalZOrder() == popup->getLocalZOrder() && child->getOrderOfArrival() > popup->getOrderOfArrival()))
            return false;
    }
    return true;
}

bool tapWaitingPopup(std::string* miss) {
    // What stands on top is tapped first: a progression popup over the others waits for its own tap.
    if (dailyPopupOnTop()) return tapDailyWaitingPopup(miss);
    for (bool (*tap)(std::string*) : kWaitingPopupTappers)
        if (tap(miss)) return true;
    return false;
}

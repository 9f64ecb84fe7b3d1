#pragma once
// Small building blocks that the progression popups (achievements, river, level-up) share.
#include <functional>
#include <string>

#include "catalogue/ActionDelegate.h"
#include "engine/Geometry.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"

namespace engine {
class Menu;
class Node;
class Sprite;
}  // namespace engine

namespace daily {

constexpr const char* kArialBlack = "fonts/arial-black.ttf";
constexpr const char* kEbrima = "fonts/ebrimabd.ttf";

// A menu item of the window's size showing the picture cut to the window, at the window's
// origin, in a menu of its own added to the parent at z: it takes every touch that reaches it, so
// nothing behind it is tapped. The callback, when given, runs on such a tap (without one the
// item has no action: it only keeps the touches).
engine::MenuItemSprite* addTouchShield(engine::Node* parent, const std::string& picture, int z,
                                       const engine::MenuCallback& callback = nullptr);

// A menu at the parent's origin holding the item (and adding it to the parent at z).
engine::Menu* addMenuWith(engine::Node* parent, engine::MenuItem* item, int z = 0);

// A sprite of the picture at a point given as fractions of the parent's content size.
engine::Sprite* addSpriteAt(engine::Node* parent, const std::string& picture, const engine::Vec2& fraction,
                            int z = 0);

// A white TTF label at a point given as fractions of the parent's content size, anchored by
// `anchor` (centred unless said).
engine::Label* addLabelAt(engine::Node* parent, const std::string& text, const std::string& font, float size,
                          const engine::Vec2& fraction, const engine::Vec2& anchor = engine::Vec2(0.5f, 0.5f));

// The yellow close button of the popups (its normal and pressed pictures), anchored at its centre.
engine::MenuItemImage* makeCloseButton(const engine::MenuCallback& callback);

// Runs `then` once the panel's close animation has run; at once when there is no panel on the
// screen.
void closePanelThen(engine::Node* panel, const std::function<void()>& then);
// Tells the owner (when there is one) kActionClose with the popup as the sender, then removes the
// popup.
void reportCloseAndLeave(engine::Node* popup, ActionDelegate* owner);

}  // namespace daily

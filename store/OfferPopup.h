#pragma once
// What the store's popups (the offers, the VIP store and the VIP overview, benefits and promotion
// popups) share: the dimming backdrop that takes the touches behind a popup, the background sprite
// that carries every element, texts and buttons on it, the credits display of the open screen
// after a purchase, the purchase a buy tap starts, and the close animation.
#include <functional>
#include <string>

#include "engine/Geometry.h"
#include "engine/MenuItem.h"
#include "store/PendingPurchase.h"

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine

namespace offerpopup {

constexpr const char* kFont = "fonts/arial-black.ttf";
inline constexpr engine::Color4B kTitleColour{255, 250, 80, 255};
inline constexpr engine::Color4B kYellow{255, 255, 0, 255};
inline constexpr engine::Color4B kWhite{255, 255, 255, 255};
inline constexpr engine::Vec2 kMiddle{0.5f, 0.5f};
inline constexpr engine::Vec2 kMiddleLeft{0.0f, 0.5f};
inline constexpr engine::Vec2 kMiddleRight{1.0f, 0.5f};

// The window-size "temno.png" in a menu item without a callback, at the window's centre, so that
// the touches behind the popup are taken.
void addBackdrop(engine::Node* layer);

// The background picture scaled to `widthShare` x the window's width, at the window's centre of
// the layer at the z-order.
engine::Sprite* addBackground(engine::Node* layer, const char* file, float widthShare = 0.9f, int z = 0);

// A picture on the parent at a point of the parent's own coordinates.
engine::Sprite* addPicture(engine::Node* parent, const std::string& file, const engine::Vec2& at, int z = 0);

// A text in the store's font.
engine::Label* addText(engine::Node* parent, const std::string& text, float size, const engine::Vec2& at,
                       const engine::Color4B& colour = kWhite, const engine::Vec2& anchor = kMiddle);

// A button of two pictures.
engine::MenuItemSprite* imageButton(const char* normal, const char* pressed, const engine::MenuCallback& callback);

// The credits after a purchase: on the slot screen's credits label when a slot screen exists,
// otherwise on the lobby's (its VIP level and points first, when asked, in the VIP room).
void showCredits(bool lobbyVipToo = false);

// Starts the pack's purchase through the purchase handling; the record number it was given, or 0
// when nothing was started.
long long startPurchase(const PendingPurchase& purchase);

// What a popup hears of the purchase it started, *number being its record (0: none): the record
// granted, or failed. Another record of its screen kind is not its own.
PurchaseScreenCalls ownPurchaseCalls(const long long* number, std::function<void()> purchased,
                                     std::function<void()> failed);

// The popup close animation on the background, then `end` (at once when the layer is not on the
// stage).
void closeThen(engine::Node* layer, engine::Node* background, std::function<void()> end);
// closeThen, whose end runs `then` (if any) with the layer kept alive, after which the layer
// removes itself (with cleanup).
void closeThenRemove(engine::Node* layer, engine::Node* background, std::function<void()> then = nullptr);

}  // namespace offerpopup

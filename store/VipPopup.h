#pragma once
// What the VIP store and the VIP overview, benefits and promotion popups share: the dimming
// backdrop that takes the touches behind a popup, the background sprite that carries every
// element, texts in the VIP screens' font, and buttons of two pictures.
#include <functional>
#include <string>

#include "engine/Geometry.h"
#include "engine/MenuItem.h"

namespace engine {
class Label;
class Node;
class Sprite;
}  // namespace engine

namespace vippopup {

constexpr const char* kFont = "fonts/arial-black.ttf";
inline constexpr engine::Color4B kWhite{255, 255, 255, 255};
inline constexpr engine::Vec2 kMiddle{0.5f, 0.5f};
inline constexpr engine::Vec2 kMiddleLeft{0.0f, 0.5f};

// The window-size "temno.png" in a menu item without a callback, at the window's centre, in a menu
// at (0, 0) of the layer: the touches behind the popup are taken.
void addBackdrop(engine::Node* layer);

// The background picture, scaled to `widthShare` x the window's width, at the window's centre of
// the layer at the z-order.
engine::Sprite* addBackground(engine::Node* layer, const char* file, float widthShare, int z);

// A picture on the parent at a point of the parent's own coordinates.
engine::Sprite* addPicture(engine::Node* parent, const std::string& file, const engine::Vec2& at, int z = 0);

// A text in the VIP screens' font.
engine::Label* addText(engine::Node* parent, const std::string& text, float size, const engine::Vec2& at,
                       const engine::Color4B& colour = kWhite, const engine::Vec2& anchor = kMiddle);

// A button of two pictures.
engine::MenuItemSprite* imageButton(const char* normal, const char* pressed, const engine::MenuCallback& callback);

// The popup's close animation on its background; when it ends, `then` runs with the layer kept
// alive, and the layer removes itself (with cleanup).
void closeThen(engine::Node* layer, engine::Node* background, std::function<void()> then);

}  // namespace vippopup

#pragma once
// Pieces the reward popups of the slot screen and the lobby build themselves from: the dimming
// backdrop, labels and picture buttons placed at fractions of a card, and the countdown text of
// the event popups.
#include <string>

#include "engine/Geometry.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"

namespace engine {
class Menu;
class Node;
class Sprite;
}  // namespace engine

namespace popupparts {

inline constexpr const char* kFont = "fonts/arial-black.ttf";
inline constexpr engine::Color3B kCyan{0, 253, 251};

// The point at fractions of a node's content size.
engine::Vec2 at(const engine::Node* node, float fx, float fy);

// The window-size dimming picture "temno.png" at the window's centre, as a menu item in a menu at
// (0, 0) of the parent, so that it takes every touch no button above it takes; a tap on it calls
// the callback (none: the tap is swallowed without effect).
engine::MenuItemSprite* addBackdropItem(engine::Node* parent, const engine::MenuCallback& callback = nullptr);
// The same picture alone, taking no touch.
engine::Sprite* addBackdropPicture(engine::Node* parent);

// A label in the popups' font, centred at the point; centre-aligned lines when asked.
engine::Label* addText(engine::Node* parent, const std::string& text, float size, const engine::Vec2& at,
                       const engine::Color3B& colour = engine::Color3B::WHITE, bool centreAligned = false);

// A button of two pictures (a null pressed picture: the normal one is shown pressed too) centred
// at the point, in a menu of its own at (0, 0) of the parent, with an optional caption centred on
// it; the pictures are files (the names) or sprites made by the caller.
engine::MenuItemSprite* addButton(engine::Node* parent, engine::Sprite* normal, engine::Sprite* pressed,
                                  const engine::Vec2& at, const engine::MenuCallback& callback,
                                  const std::string& caption = "", float captionSize = 0,
                                  const engine::Color3B& captionColour = engine::Color3B::WHITE);
engine::MenuItemSprite* addButton(engine::Node* parent, const std::string& normal, const std::string& pressed,
                                  const engine::Vec2& at, const engine::MenuCallback& callback,
                                  const std::string& caption = "", float captionSize = 0,
                                  const engine::Color3B& captionColour = engine::Color3B::WHITE);
// A picture button of files with its top-right corner at the point, at the scale.
engine::MenuItemSprite* addCornerButton(engine::Node* parent, const std::string& normal, const std::string& pressed,
                                        const engine::Vec2& topRight, const engine::MenuCallback& callback,
                                        float scale = 1.0f);

// The card of a popup at the window's centre, z-order 2 on the layer.
engine::Sprite* addCard(engine::Node* layer, const std::string& picture);
// A picture centred at the point on the parent.
engine::Sprite* addPicture(engine::Node* parent, const std::string& picture, const engine::Vec2& at);
// The time panel of an event card at (0.5, y) of the card, with the countdown label (25, cyan)
// centred on it showing the seconds left; returns the label.
engine::Label* addCountdown(engine::Node* card, const std::string& panelPicture, float y, double secondsLeft);

// The id of an effect playEffect started, as the popups keep it: -1 when none plays (effects off).
int effectId(unsigned int played);
// Stops the effect when one plays and sets the id to -1.
void stopEffect(int& id);

// The text of an event countdown: formatCountdown of the seconds left with ":"; once the event
// day has ended (no seconds left, -1.0 from the weekday test) it reads "0:00:00".
std::string eventCountdownText(double secondsLeft);

}  // namespace popupparts

#pragma once
// The taps of the headless player, handed to the engine as its touch dispatch hands them over.
// The screen tests use them too, without the rest of the player.
//
// Each area of the game that shows popups waiting for the player has a tapper of its own file
// (SlotTaps.cpp for the slot screen), declared below and listed in PlayerTaps.cpp, where
// tapWaitingPopup asks them in turn.
namespace engine {
class MenuItem;
class Node;
}  // namespace engine

// A tap on a menu item, handed to the item's menu as the touch dispatcher hands over a touch that
// starts on it (the menu selects the item and activates it when the touch ends, if it is enabled).
// The headless screen has no art: missing pictures stand in at 64 x 64 points and the panels that
// scale their picture to the window width then cover the whole window, so a touch dispatched by
// its window point would land on whatever placeholder lies on top. False when the item is not
// shown or its menu does not take the touch.
bool pressMenuItem(engine::MenuItem* item);

// The first shown, enabled menu item with an action in the subtree (the node itself included).
engine::MenuItem* actionItemIn(engine::Node* node);

// Taps what a player taps on a popup that waits for the player, asking each area's tapper in
// turn. False when no such popup waits (or it does not take the tap yet).
bool tapWaitingPopup();

// ---- the areas' tappers: each taps a waiting popup of its area and says whether it did ----

// The slot screen: the results popup's button, the free-spins banner, the jackpot win show's
// collect button, a tutorial window.
bool tapSlotWaitingPopup();

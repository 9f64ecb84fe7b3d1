#pragma once
// The world picker the lobby opens from its teleport sign and its globe button: a board with a
// scrolling list of the four worlds (titleStr), a marker on the world the player is in
// (GameData::worldMode) and a play button on each of the others. Choosing a world stores it in
// GameData::worldMode and cross-fades into that world's lobby: at once when its art is built in,
// else through the transition scene in its world mode, which downloads the world's zip first. The
// close button shrinks the board away and removes the popup.
//
// Positions on the board are in the board's own points; the board is scaled to the window's width.
#include "engine/Layer.h"

namespace engine {
class Ref;
class ScrollView;
class Sprite;
}  // namespace engine

// The worlds' titles, by world index.
extern const char* const titleStr[4];

class TeleportPopup : public engine::Layer {
public:
    static constexpr int kWorldCount = 4;

    static TeleportPopup* create();
    bool init() override;

    // Its buttons: a world's play button (tagged with the world) and the close button.
    void onClickPlay(engine::Ref* sender);
    void onClickClose(engine::Ref* sender);

    // The board that opens and closes with the popup animations.
    engine::Sprite* board = nullptr;

private:
    // A button was taken: later taps do nothing.
    bool done = false;
};

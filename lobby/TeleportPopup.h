#pragma once
// The world picker the lobby opens from its teleport sign and its globe button.
// Until the popup itself is built it closes on its first frame (ClosingPopupLayer): nothing is
// shown and the world stays as it is.
#include "catalogue/ClosingPopupLayer.h"

namespace engine {
class Ref;
class Sprite;
}  // namespace engine

class TeleportPopup : public ClosingPopupLayer {
public:
    static TeleportPopup* create();
    bool init() override;

    // Its buttons: a world's play button (tagged with the world) and the close button.
    void onClickPlay(engine::Ref* sender);
    void onClickClose(engine::Ref* sender);

    engine::Sprite* board = nullptr;
};

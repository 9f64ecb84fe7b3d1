#pragma once
// The VIP promotion popup, which the level-up view opens on reaching every tenth level: it shows
// the VIP store level of the player's level (GameData::level / 10 + 1). Its play button opens the
// VIP store in its place (same parent, z 100), its close button closes it.
#include "engine/Layer.h"
#include "state/NetworkLayer.h"

namespace engine {
class Label;
class MenuItem;
class Sprite;
}  // namespace engine

class VipPopLayer : public engine::Layer, public NetworkLayer {
public:
    static VipPopLayer* create();
    bool init() override;

    // The play button: the VIP store opens on the parent at z 100 and this popup removes itself at
    // once; GameData::iapOpenTimes + 1, the window name, the profile saved.
    void onClickPlay(engine::Ref* sender);
    // The close button.
    void onClickClose(engine::Ref* sender);

    // The background; every element hangs on it.
    engine::Sprite* popup = nullptr;
    // The store level shown.
    engine::Label* levelLabel = nullptr;
    engine::MenuItem* playButton = nullptr;
    engine::MenuItem* closeButton = nullptr;
    // It has been played or its close animation has started.
    bool closing = false;
};

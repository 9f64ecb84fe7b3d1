#pragma once
// The short bridge from the start-up to the lobby: one dark full-window picture which, as soon as
// it enters the stage, cross-fades in 1 second into the world map.
#include "engine/Layer.h"

namespace engine {
class Scene;
}

class IntroLayer : public engine::Layer {
public:
    // A new scene holding one intro layer.
    static engine::Scene* scene();
    static IntroLayer* create();
    // The layer and its picture "temno.png" over the window, at the window's centre.
    bool init() override;
    void onEnter() override;
    // The normal world map (GameData::worldMode 0), reached by a 1-second cross-fade into
    // WorldLayer::scene(false).
    void getDailyBonus();

    static constexpr float kCrossFadeSeconds = 1.0f;
};

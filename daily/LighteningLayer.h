#pragma once
// The lightening-day announcement of the lobby (bonus experience on every spin), with its
// countdown to the end of the day. GET SPINNING, and a tap anywhere on the dimmed backdrop, close
// it and report kActionPlay. The whole layer is scaled by fScaleN (the lobby sets its scale again
// after creation); the card opens with its animation when the layer enters the scene.
#include "daily/EventPopupLayer.h"

class LighteningLayer : public EventPopupLayer {
public:
    static LighteningLayer* createLighteningLayer();
    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    // GET SPINNING and the backdrop: close, then kActionPlay.
    void onBackTouch(engine::Ref* sender);

    engine::Label* countdownLabel = nullptr;

private:
    bool opened = false;
};

#pragma once
// The "LUCKY 7" level promotion with its countdown to the end of the wheel day. No screen opens it;
// PLAY NOW, and a tap anywhere on the dimmed backdrop, close it without a report.
#include "daily/EventPopupLayer.h"

class LuckyLevelLayer : public EventPopupLayer {
public:
    static LuckyLevelLayer* createLuckyLevelLayer();
    bool init() override;
    void onEnter() override;
    void update(float dt) override;

    // PLAY NOW and the backdrop: close.
    void onGetTouch(engine::Ref* sender);
    void onBackTouch(engine::Ref* sender);

    engine::Label* countdownLabel = nullptr;

private:
    bool entered = false;
};

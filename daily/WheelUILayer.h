#pragma once
// The wheel-event popup: type 0 its how-to face, type 1 the wheel-bonus congratulation ("PLAY NOW", which reports kActionPlay).
// Until the popup itself is built it closes on its first frame (ClosingPopupLayer): the
// congratulation face (type 1), whose one button is "PLAY NOW", reports kActionPlay as that button
// does; the other faces report kActionClose. Nothing is shown, paid or booked.
#include "catalogue/ClosingPopupLayer.h"

class WheelUILayer : public ClosingPopupLayer {
public:
    static WheelUILayer* createWheelUILayer(int type);
    using ClosingPopupLayer::init;
    bool init(int type);

    int type = 0;

protected:
    void closeAtOnce() override;
};

#pragma once
// The multiplier-wheel popup. After a run whose win reaches the promotion ratio the slot screen
// opens it with kWheelPopupFromSpin and the run's win; its close books GameData::totalWin as a spin
// win (extra 1.0), uploads the profile and returns the slot screen to idle
// (GameControllerView::switchToStageZero(true)): the spin road relies on that close to credit the
// win.
//
// Until the wheel itself is built the popup closes on its first frame as after a spin of the
// wheel's "x1" segment: the run's win is booked as it stands, nothing is added to it.
#include "catalogue/ClosingPopupLayer.h"

enum WheelPopupType : int {
    kWheelPopupFromSpin = 0,
    kWheelPopupRespin = 1,
    kWheelPopupFromOffer = 2,
};

class WheelPopup : public ClosingPopupLayer {
public:
    static WheelPopup* create(WheelPopupType type, double win, bool flag);
    using ClosingPopupLayer::init;
    bool init(WheelPopupType type, double win, bool flag);

    WheelPopupType type = kWheelPopupFromSpin;
    double win = 0;
    bool flag = false;

protected:
    void closeAtOnce() override;
};

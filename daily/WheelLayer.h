#pragma once
// The prize wheel the slot screen opens from the wheel-event popup (stake -1.0 for its free spin).
// Until the popup itself is built it closes on its first frame and reports kActionClose to its
// owner (ClosingPopupLayer): nothing is shown, paid or booked.
#include "catalogue/ClosingPopupLayer.h"

class WheelLayer : public ClosingPopupLayer {
public:
    static WheelLayer* createWheel(double stake);
    using ClosingPopupLayer::init;
    bool init(double stake);

    double stake = 0;
};

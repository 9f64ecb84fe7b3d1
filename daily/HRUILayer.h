#pragma once
// The high-roller room popup; type 3 follows the unlock of a room row (its button for the next room machine reports kActionSecondary).
// Until the popup itself is built it closes on its first frame and reports kActionClose to its
// owner (ClosingPopupLayer): nothing is shown, paid or booked.
#include "catalogue/ClosingPopupLayer.h"

class HRUILayer : public ClosingPopupLayer {
public:
    static HRUILayer* createHRUILayer(int type);
    using ClosingPopupLayer::init;
    bool init(int type);

    int type = 0;
};

#pragma once
// The VIP overview popup (the player's tier, points and the tiers' benefits).
// Until the popup itself is built it closes on its first frame and reports kActionClose to its
// owner (ClosingPopupLayer): nothing is shown, paid or booked.
#include "catalogue/ClosingPopupLayer.h"

class VipOverviewLayer : public ClosingPopupLayer {
public:
    static VipOverviewLayer* create();
    bool init() override;
};

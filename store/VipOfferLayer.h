#pragma once
// The VIP store popup.
// Until the popup itself is built it closes on its first frame and reports kActionClose to its
// owner (ClosingPopupLayer): nothing is shown, paid or booked.
#include "catalogue/ClosingPopupLayer.h"

class VipOfferLayer : public ClosingPopupLayer {
public:
    static VipOfferLayer* create();
    bool init() override;
};

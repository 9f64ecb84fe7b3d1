#pragma once
// The VIP promotion popup, shown after the level-up of every tenth level.
// Until the popup itself is built it closes on its first frame and reports kActionClose to its
// owner (ClosingPopupLayer): nothing is shown, paid or booked.
#include "catalogue/ClosingPopupLayer.h"

class VipPopLayer : public ClosingPopupLayer {
public:
    static VipPopLayer* create();
    bool init() override;
};

#pragma once
// The store popup.
// Until the popup itself is built it closes on its first frame and reports kActionClose to its
// owner (ClosingPopupLayer): nothing is shown, paid or booked.
#include "catalogue/ClosingPopupLayer.h"

class ShopLayer : public ClosingPopupLayer {
public:
    static ShopLayer* create();
    bool init() override;
};

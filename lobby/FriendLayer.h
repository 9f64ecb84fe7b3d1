#pragma once
// The friends popup.
// Until the popup itself is built it closes on its first frame and reports kActionClose to its
// owner (ClosingPopupLayer): nothing is shown, paid or booked.
#include "catalogue/ClosingPopupLayer.h"

class FriendLayer : public ClosingPopupLayer {
public:
    static FriendLayer* createLayer();
    bool init() override;
};

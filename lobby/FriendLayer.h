#pragma once
// The friends popup.
// When it leaves it gives the slot screen (when there is one) its buttons back. Until the popup
// itself is built it closes on its first frame, reporting kActionClose to its owner
// (ClosingPopupLayer): nothing is shown, paid or booked.
#include "catalogue/ClosingPopupLayer.h"

class FriendLayer : public ClosingPopupLayer {
public:
    static FriendLayer* createLayer();
    bool init() override;

protected:
    void closeAtOnce() override;
};

#pragma once
// The three-pack offer popup; the slot screen opens kind 0.
// Until the popup itself is built it closes on its first frame and reports kActionClose to its
// owner (ClosingPopupLayer): nothing is shown, paid or booked.
#include "catalogue/ClosingPopupLayer.h"

class TrioOfferLayer : public ClosingPopupLayer {
public:
    static TrioOfferLayer* create(int kind);
    using ClosingPopupLayer::init;
    bool init(int kind);

    int kind = 0;
};

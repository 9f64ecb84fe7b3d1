#pragma once
// The scratch-card game, opened from the lobby (value -1.0) and from the gift-box pick.
// Until the game itself is built it closes on its first frame: it reports kActionClose to its
// owner when it has one (ClosingPopupLayer), and when it was opened over the lobby the lobby gets
// its touches and its buttons back, as the game's close does. Nothing is shown, paid or booked.
#include "catalogue/ClosingPopupLayer.h"

class ScratchLayer : public ClosingPopupLayer {
public:
    static ScratchLayer* createScratch(double value);
    using ClosingPopupLayer::init;
    bool init(double value);

    double value = 0;

protected:
    void closeAtOnce() override;
};

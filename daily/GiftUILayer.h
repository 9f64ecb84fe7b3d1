#pragma once
// The mystery-gift popup: type 0 its how-to face, 1 the congratulation ("PLAY NOW"), 3 the gift game, 4 its end.
// Until the popup itself is built it closes on its first frame (ClosingPopupLayer): the
// congratulation face (type 1), whose one button is "PLAY NOW", reports kActionPlay as that button
// does; the other faces report kActionClose. Nothing is shown, paid or booked.
#include "catalogue/ClosingPopupLayer.h"

class GiftUILayer : public ClosingPopupLayer {
public:
    static GiftUILayer* createGiftUILayer(int type);
    using ClosingPopupLayer::init;
    bool init(int type);

    int type = 0;

protected:
    void closeAtOnce() override;
};

#pragma once
// The settings popup.
// Until the popup itself is built it closes on its first frame and reports kActionClose to its
// owner (ClosingPopupLayer): nothing is shown, paid or booked.
#include "catalogue/ClosingPopupLayer.h"

class SettingLayer : public ClosingPopupLayer {
public:
    static SettingLayer* createLayer();
    bool init() override;
};

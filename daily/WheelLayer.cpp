#include "daily/WheelLayer.h"

WheelLayer* WheelLayer::createWheel(double stake) { return engine::createObject<WheelLayer>(stake); }

bool WheelLayer::init(double stake) {
    if (!ClosingPopupLayer::init()) return false;
    this->stake = stake;
    return true;
}

#include "daily/WheelUILayer.h"

WheelUILayer* WheelUILayer::createWheelUILayer(int type) { return engine::createObject<WheelUILayer>(type); }

bool WheelUILayer::init(int type) {
    if (!ClosingPopupLayer::init()) return false;
    this->type = type;
    return true;
}

void WheelUILayer::closeAtOnce() {
    if (type != 1) {
        ClosingPopupLayer::closeAtOnce();
        return;
    }
    retain();
    reportToOwner(kActionPlay);
    removeFromParentAndCleanup(true);
    release();
}

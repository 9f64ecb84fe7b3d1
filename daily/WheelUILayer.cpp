#include "daily/WheelUILayer.h"

WheelUILayer* WheelUILayer::createWheelUILayer(int type) { return engine::createObject<WheelUILayer>(type); }

bool WheelUILayer::init(int type) {
    if (!ClosingPopupLayer::init()) return false;
    this->type = type;
    return true;
}

void WheelUILayer::closeAtOnce() { closeReporting(type == 1 ? kActionPlay : kActionClose); }

#include "daily/HRUILayer.h"

HRUILayer* HRUILayer::createHRUILayer(int type) { return engine::createObject<HRUILayer>(type); }

bool HRUILayer::init(int type) {
    if (!ClosingPopupLayer::init()) return false;
    this->type = type;
    return true;
}

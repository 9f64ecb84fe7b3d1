#include "store/SettingLayer.h"

SettingLayer* SettingLayer::createLayer() { return engine::createObject<SettingLayer>(); }

bool SettingLayer::init() {
    if (!ClosingPopupLayer::init()) return false;
    return true;
}

#include "store/SettingLayer.h"

#include "slot/GameControllerView.h"

SettingLayer* SettingLayer::createLayer() { return engine::createObject<SettingLayer>(); }

bool SettingLayer::init() {
    if (!ClosingPopupLayer::init()) return false;
    return true;
}

void SettingLayer::closeAtOnce() {
    retain();
    ClosingPopupLayer::closeAtOnce();
    if (GameControllerView* screen = GameControllerView::getInstance()) screen->enableAllButtons();
    release();
}

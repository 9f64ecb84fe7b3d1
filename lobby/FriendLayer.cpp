#include "lobby/FriendLayer.h"

#include "slot/GameControllerView.h"

FriendLayer* FriendLayer::createLayer() { return engine::createObject<FriendLayer>(); }

bool FriendLayer::init() {
    if (!ClosingPopupLayer::init()) return false;
    return true;
}

void FriendLayer::closeAtOnce() {
    retain();
    ClosingPopupLayer::closeAtOnce();
    if (GameControllerView* screen = GameControllerView::getInstance()) screen->enableAllButtons();
    release();
}

#include "lobby/FriendLayer.h"

FriendLayer* FriendLayer::createLayer() { return engine::createObject<FriendLayer>(); }

bool FriendLayer::init() {
    if (!ClosingPopupLayer::init()) return false;
    return true;
}

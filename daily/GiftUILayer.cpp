#include "daily/GiftUILayer.h"

GiftUILayer* GiftUILayer::createGiftUILayer(int type) { return engine::createObject<GiftUILayer>(type); }

bool GiftUILayer::init(int type) {
    if (!ClosingPopupLayer::init()) return false;
    this->type = type;
    return true;
}

void GiftUILayer::closeAtOnce() {
    if (type != 1) {
        ClosingPopupLayer::closeAtOnce();
        return;
    }
    retain();
    reportToOwner(kActionPlay);
    removeFromParentAndCleanup(true);
    release();
}

#include "daily/GiftUILayer.h"

GiftUILayer* GiftUILayer::createGiftUILayer(int type) { return engine::createObject<GiftUILayer>(type); }

bool GiftUILayer::init(int type) {
    if (!ClosingPopupLayer::init()) return false;
    this->type = type;
    return true;
}

void GiftUILayer::closeAtOnce() { closeReporting(type == 1 ? kActionPlay : kActionClose); }

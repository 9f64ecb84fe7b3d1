#include "daily/ScratchLayer.h"

#include "lobby/WorldLayer.h"

ScratchLayer* ScratchLayer::createScratch(double value) { return engine::createObject<ScratchLayer>(value); }

bool ScratchLayer::init(double v) {
    if (!ClosingPopupLayer::init()) return false;
    value = v;
    return true;
}

void ScratchLayer::closeAtOnce() {
    WorldLayer* lobby = WorldLayer::getInstance();
    const bool overLobby = lobby != nullptr && getParent() == lobby;
    ClosingPopupLayer::closeAtOnce();
    if (overLobby) {
        lobby->setTouchEnabled(true);
        lobby->enableButtons();
    }
}

#include "daily/ReturnBonusLayer.h"

#include "engine/UserDefault.h"
#include "lobby/LobbyFlowRules.h"
#include "lobby/WorldLayer.h"

ReturnBonusLayer* ReturnBonusLayer::create() { return engine::createObject<ReturnBonusLayer>(); }

bool ReturnBonusLayer::init() { return ClosingPopupLayer::init(); }

void ReturnBonusLayer::closeAtOnce() {
    engine::UserDefault* prefs = engine::UserDefault::getInstance();
    const bool tutorial = prefs->getIntegerForKey(kTutorKey, 0) == kTutorStep1Done;
    auto* lobby = dynamic_cast<WorldLayer*>(getParent());
    if (tutorial) {
        // Its two steps, taken at once.
        prefs->setIntegerForKey(kTutorKey, kTutorStep1Done + 1);
        prefs->setIntegerForKey(kTutorKey, kTutorReturnBonusDone);
    }
    ClosingPopupLayer::closeAtOnce();
    if (tutorial && lobby && lobby == WorldLayer::getInstance()) lobby->showWorld();
}

void ReturnBonusLayer::onExit() {
    // Only the live lobby that opened the popup: a lobby leaving the stage takes the popup with it
    // and has nothing more to offer.
    auto* lobby = dynamic_cast<WorldLayer*>(getParent());
    const bool schedule = fromLobby && !offerScheduled && lobby && lobby == WorldLayer::getInstance();
    ClosingPopupLayer::onExit();
    if (schedule) {
        offerScheduled = true;
        lobby->checkFBStatus(0);
    }
}

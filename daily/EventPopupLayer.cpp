/*
 * Closes a popup once: both entry points set the closing flag before anything else runs, then end
 * in finish.
 */
#include "daily/EventPopupLayer.h"

#include "catalogue/CommonUtiles.h"
#include "engine/Actions.h"
#include "engine/Sprite.h"

using namespace engine;

EventPopupLayer::~EventPopupLayer() { cleanNetworkRequests(); }

void EventPopupLayer::closeWith(int code) {
    if (closing) return;
    closing = true;
    if (!popup || !popup->getParent() || !isRunning()) {
        finish(code);
        return;
    }
    CommonUtiles::animatePopupClose(popup, 0, CallFunc::create([this, code] { finish(code); }));
}

void EventPopupLayer::reportAtOnce(int code) {
    if (closing) return;
    closing = true;
    finish(code);
}

void EventPopupLayer::finish(int code) {
    // Keeps the layer alive if the owner removes it while handling the report.
    retain();
    if (owner && code != kNoReport) owner->onAction(this, code, nullptr);
    removeFromParentAndCleanup(true);
    release();
}

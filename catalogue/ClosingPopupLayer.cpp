/*
 * Closes the popup once, by the next-frame call or a direct close(), and reports before it
 * detaches.
 */
#include "catalogue/ClosingPopupLayer.h"

bool ClosingPopupLayer::init() { return engine::Layer::init(); }

void ClosingPopupLayer::onEnter() {
    engine::Layer::onEnter();
    if (_closed) return;
    scheduleOnce([this](float) { close(); }, 0.0f, "closeAtOnce");
}

void ClosingPopupLayer::close() {
    if (_closed) return;
    _closed = true;
    closeAtOnce();
}

void ClosingPopupLayer::reportToOwner(int code, void* data) {
    if (_owner) _owner->onAction(this, code, data);
}

void ClosingPopupLayer::closeAtOnce() { closeReporting(kActionClose); }

void ClosingPopupLayer::closeReporting(int code) {
    // The owner's handler or the removal may drop the last other reference; this one keeps the
    // layer valid until release().
    retain();
    reportToOwner(code);
    removeFromParentAndCleanup(true);
    release();
}

#include "store/SpecialOfferLayer.h"

SpecialOfferLayer* SpecialOfferLayer::instance = nullptr;

SpecialOfferLayer* SpecialOfferLayer::create(kOfferKind kind, int origin) {
    return engine::createObject<SpecialOfferLayer>(kind, origin);
}

bool SpecialOfferLayer::init(kOfferKind k, int o) {
    if (!ClosingPopupLayer::init()) return false;
    kind = k;
    origin = o;
    instance = this;
    return true;
}

SpecialOfferLayer::~SpecialOfferLayer() {
    if (instance == this) instance = nullptr;
}

void SpecialOfferLayer::onExit() {
    if (instance == this) instance = nullptr;
    ClosingPopupLayer::onExit();
}

SpecialOfferLayer* SpecialOfferLayer::getInstance() { return instance; }

void SpecialOfferLayer::closeAction(engine::Ref*) {
    if (instance == this) instance = nullptr;
    close();
}

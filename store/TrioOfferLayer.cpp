#include "store/TrioOfferLayer.h"

TrioOfferLayer* TrioOfferLayer::create(int kind) { return engine::createObject<TrioOfferLayer>(kind); }

bool TrioOfferLayer::init(int kind) {
    if (!ClosingPopupLayer::init()) return false;
    this->kind = kind;
    return true;
}

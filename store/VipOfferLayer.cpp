#include "store/VipOfferLayer.h"

VipOfferLayer* VipOfferLayer::create() { return engine::createObject<VipOfferLayer>(); }

bool VipOfferLayer::init() { return ClosingPopupLayer::init(); }

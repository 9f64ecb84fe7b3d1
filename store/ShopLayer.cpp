#include "store/ShopLayer.h"

ShopLayer* ShopLayer::create() { return engine::createObject<ShopLayer>(); }

bool ShopLayer::init() {
    if (!ClosingPopupLayer::init()) return false;
    return true;
}

#include "store/VipPopLayer.h"

VipPopLayer* VipPopLayer::create() { return engine::createObject<VipPopLayer>(); }

bool VipPopLayer::init() { return ClosingPopupLayer::init(); }

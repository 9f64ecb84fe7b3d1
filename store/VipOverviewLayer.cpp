#include "store/VipOverviewLayer.h"

VipOverviewLayer* VipOverviewLayer::create() { return engine::createObject<VipOverviewLayer>(); }

bool VipOverviewLayer::init() { return ClosingPopupLayer::init(); }

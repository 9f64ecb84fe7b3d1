#include "app/player/PlayerTaps.h"

#include "engine/Event.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/TestHarness.h"

using namespace engine;

namespace {

// Asked in this order; an area adds its tapper here.
bool (*const kWaitingPopupTappers[])() = {
    tapSlotWaitingPopup,
};

}  // namespace

bool pressMenuItem(MenuItem* item) {
    if (!TestHarness::isShown(item)) return false;
    auto* menu = dynamic_cast<Menu*>(item->getParent());
    if (!menu) return false;
    RefPtr<Touch> touch(Touch::create(0, TestHarness::centerOf(item)));
    if (!menu->onTouchBegan(touch.get(), nullptr)) return false;
    menu->onTouchEnded(touch.get(), nullptr);
    return true;
}

MenuItem* actionItemIn(Node* node) {
    if (!node || !node->isVisible()) return nullptr;
    if (auto* item = dynamic_cast<MenuItem*>(node); item && item->isEnabled() && item->hasCallback()) return item;
    for (Node* child : node->getChildren())
        if (MenuItem* found = actionItemIn(child)) return found;
    return nullptr;
}

bool tapWaitingPopup() {
    for (bool (*tap)() : kWaitingPopupTappers)
        if (tap()) return true;
    return false;
}

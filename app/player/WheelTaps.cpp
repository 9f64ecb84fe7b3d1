// What waits for the player's tap among the wheels and the event popups, on whatever screen runs:
// the wheel bonus's congratulation (PLAY NOW), the prize wheel's SPIN (once), the how-to and the
// wheel-day cards' GET SPINNING, the lightening card's GET SPINNING, the lucky-7 card's PLAY NOW,
// the room cards' OK (the level-up card's close, so the player stays on the machine), and the
// multiplier wheel as the plan says.
#include <vector>

#include "app/player/PlayerTaps.h"
#include "daily/EventPopupLayer.h"
#include "daily/HRUILayer.h"
#include "daily/LighteningLayer.h"
#include "daily/LuckyLevelLayer.h"
#include "daily/WheelLayer.h"
#include "daily/WheelPopup.h"
#include "daily/WheelUILayer.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "store/LStoreManager.h"

using namespace engine;

namespace {

struct PlanState {
    WheelTapPlan plan;
    bool videoUsed = false;                 // the plan's one video has been asked for
    engine::RefPtr<WheelPopup> boughtOn;    // the offer whose buy button was tapped
};

// Lives as long as the process and is never destroyed: the popup it may hold would otherwise be
// released during static destruction, after the ads' tables it unregisters from are gone.
PlanState& state() {
    static PlanState* s = new PlanState;
    return *s;
}

// The shown, enabled buttons with an action in the subtree, in the order they were made.
void actionItems(Node* node, std::vector<MenuItem*>& out) {
    if (!node || !node->isVisible()) return;
    if (auto* item = dynamic_cast<MenuItem*>(node); item && item->isEnabled() && item->hasCallback()) out.push_back(item);
    for (Node* child : node->getChildren()) actionItems(child, out);
}

// The first running node of the type in the running scene (three levels down: the screens' layers
// and what they hold).
template <typename T>
T* findRunning(Node* node, int depth = 0) {
    if (!node) return nullptr;
    if (auto* found = dynamic_cast<T*>(node); found && found->isRunning()) return found;
    if (depth >= 3) return nullptr;
    for (Node* child : node->getChildren())
        if (T* found = findRunning<T>(child, depth + 1)) return found;
    return nullptr;
}

bool tapEventPopup(EventPopupLayer* popup, std::string* miss) {
    std::vector<MenuItem*> items;
    // The card's buttons (the lightening and lucky-7 backdrops close them too, but a player taps the
    // button); the congratulation face has no card.
    actionItems(popup->popup ? static_cast<Node*>(popup->popup) : popup, items);
    if (items.empty()) return false;
    auto* room = dynamic_cast<HRUILayer*>(popup);
    MenuItem* button = room && room->type == kHRUINextLevel ? items.back() : items.front();
    return tapMenuItem(button, miss);
}

bool tapMultiplierWheel(WheelPopup* popup, std::string* miss) {
    PlanState& s = state();
    const bool counted = popup->countUp() == WheelPopup::CountUp::None;
    auto enabled = [](MenuItem* item) { return item && item->isEnabled(); };
    switch (popup->type) {
        case kWheelPopupFromSpin:
            if (!counted) return false;
            if (s.plan.videoOnce && !s.videoUsed && enabled(popup->doubleButton)) {
                s.videoUsed = true;
                return tapMenuItem(popup->doubleButton, miss);
            }
            if (s.plan.buy && enabled(popup->spinButton)) return tapMenuItem(popup->spinButton, miss);
            return enabled(popup->closeButton) && tapMenuItem(popup->closeButton, miss);
        case kWheelPopupRespin:
            if (s.plan.buy && s.boughtOn != popup && enabled(popup->buyButton)) {
                s.boughtOn = popup;
                return tapMenuItem(popup->buyButton, miss);
            }
            // A purchase under way is waited for; once it has ended (or never started) the offer
            // still open is closed.
            if (s.boughtOn == popup && LStoreManager::sharedInstance()->purchaseWaiting()) return false;
            return enabled(popup->closeButton) && tapMenuItem(popup->closeButton, miss);
        case kWheelPopupFromOffer:
            if (enabled(popup->spinButton)) return tapMenuItem(popup->spinButton, miss);
            return counted && !popup->isTurning() && enabled(popup->closeButton) && tapMenuItem(popup->closeButton, miss);
    }
    return false;
}

}  // namespace

void setWheelTapPlan(const WheelTapPlan& plan) {
    PlanState fresh;
    fresh.plan = plan;
    state() = fresh;
}

bool wheelPopupOpen() {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (WheelPopup* popup = WheelPopup::getInstance(); popup && !popup->isClosing()) return true;
    if (WheelLayer* wheel = findRunning<WheelLayer>(scene); wheel && !wheel->handedBack()) return true;
    EventPopupLayer* event = findRunning<EventPopupLayer>(scene);
    return event && !event->isClosing();
}

bool tapWheelWaitingPopup(std::string* miss) {
    if (WheelPopup* popup = WheelPopup::getInstance(); popup && popup->isRunning() && !popup->isClosing())
        return tapMultiplierWheel(popup, miss);
    Scene* scene = Director::getInstance()->getRunningScene();
    if (EventPopupLayer* event = findRunning<EventPopupLayer>(scene); event && !event->isClosing())
        return tapEventPopup(event, miss);
    WheelLayer* wheel = findRunning<WheelLayer>(scene);
    if (wheel && !wheel->spun() && wheel->spinButton && wheel->spinButton->isEnabled())
        return tapMenuItem(wheel->spinButton, miss);
    return false;
}

// What waits for the player's tap on the progression screens over the slot screen (the level-up
// view and the river challenge's popups) and on the lobby's return bonus.
#include "app/player/PlayerTaps.h"
#include "catalogue/CommonUtiles.h"
#include "daily/LevelUpView.h"
#include "daily/ReturnBonusLayer.h"
#include "daily/RiverUILayer.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"
#include "engine/UserDefault.h"
#include "slot/GameControllerView.h"

using namespace engine;

namespace {

bool checkItNowChosen = false;

bool isDailyPopup(const Node* node) {
    return dynamic_cast<const LevelUpView*>(node) != nullptr || dynamic_cast<const RiverUILayer*>(node) != nullptr;
}

// The daily popup drawn on top among the node's children, or null.
Node* topDailyPopup(Node* parent) {
    Node* top = nullptr;
    if (!parent) return nullptr;
    for (Node* child : parent->getChildren()) {
        if (!isDailyPopup(child) || !child->isRunning()) continue;
        if (!top || child->getLocalZOrder() > top->getLocalZOrder() ||
            (child->getLocalZOrder() == top->getLocalZOrder() && child->getOrderOfArrival() > top->getOrderOfArrival()))
            top = child;
    }
    return top;
}

// An enabled button the player can see.
bool ready(const MenuItem* item) { return item && item->isEnabled() && TestHarness::isShown(item); }

bool tapLevelUpView(LevelUpView* view, std::string* miss) {
    if (view->paid()) return false;
    if (checkItNowChosen && ready(view->nextButton)) return tapMenuItem(view->nextButton, miss);
    // COLLECT once it shows (on the unlock level it comes back together with CHECK IT NOW).
    return ready(view->collectButton) && tapMenuItem(view->collectButton, miss);
}

bool tapRiverPopup(RiverUILayer* popup, std::string* miss) {
    if (popup->isClosing() || popup->hasClaimed()) return false;  // closing, or counting the coins down
    // Its panel opens first (it grows from nothing).
    if (popup->panel && popup->panel->getActionByTag(CommonUtiles::kPopupActionTag)) return false;
    MenuItem* button = popup->kind == kRiverMap ? popup->closeButton : popup->okButton;
    return ready(button) && tapMenuItem(button, miss);
}

}  // namespace

void setLevelUpChoosesCheckItNow(bool checkItNow) { checkItNowChosen = checkItNow; }

Node* topDailyPopupOn(Node* screen) { return topDailyPopup(screen); }

bool isDailyPopupNode(const Node* node) { return isDailyPopup(node); }

bool dailyPopupOnTop() {
    GameControllerView* screen = GameControllerView::getInstance();
    Node* daily = screen ? topDailyPopup(screen) : nullptr;
    return daily && standsOnTop(daily);
}

bool tapDailyWaitingPopup(std::string* miss) {
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene) return false;
    // The popups stand on the slot screen (the scene's layer) or on the scene itself.
    Node* top = nullptr;
    for (Node* layer : scene->getChildren())
        if (Node* found = topDailyPopup(layer)) top = found;
    if (!top) top = topDailyPopup(scene);
    if (auto* view = dynamic_cast<LevelUpView*>(top)) return tapLevelUpView(view, miss);
    if (auto* popup = dynamic_cast<RiverUILayer*>(top)) return tapRiverPopup(popup, miss);
    return false;
}

bool tapReturnBonus(ReturnBonusLayer* popup, std::string* miss) {
    if (!popup || !popup->isRunning()) return false;
    using Phase = ReturnBonusLayer::Phase;
    const int tutor = UserDefault::getInstance()->getIntegerForKey("Tutor", 0);
    auto* cover = dynamic_cast<MenuItem*>(popup->tutorialItem);
    const bool tutorial = cover && (tutor == 1 || tutor == 2);
    if (popup->phase == Phase::Idle) {
        if (tutorial) return tapMenuItem(cover, miss);
        MenuItem* button = popup->collectButton && popup->collectButton->getTag() == 1 ? popup->collectButton
                                                                                        : popup->closeButton;
        return ready(button) && tapMenuItem(button, miss);
    }
    // Collected under the tutorial: its second step waits for a tap.
    if (popup->phase == Phase::Done && tutorial && tutor == 2) return tapMenuItem(cover, miss);
    return false;
}

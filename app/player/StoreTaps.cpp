// What waits for the player's tap among the store's popups: the review prompt, which the player
// puts off, and the VIP store and the VIP overview, benefits and promotion popups, each closed by
// its close button (a player who buys nothing there; the session that buys taps the store's rows
// and BUY itself).
#include "app/player/PlayerTaps.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "slot/GameControllerView.h"
#include "store/AskReviewScene.h"
#include "store/VipBenefitLayer.h"
#include "store/VipOfferLayer.h"
#include "store/VipOverviewLayer.h"
#include "store/VipPopLayer.h"

using namespace engine;

AskReviewScene* reviewPromptOver(Node* screen) {
    if (!screen) return nullptr;
    for (Node* child : screen->getChildren())
        if (auto* prompt = dynamic_cast<AskReviewScene*>(child)) return prompt;
    return nullptr;
}

namespace {

// The close button of an open VIP screen in the subtree that has not begun to close, or null.
MenuItem* openVipScreenClose(Node* node) {
    if (!node || !node->isRunning()) return nullptr;
    // A screen still growing in waits: a tap there would land on what lies under its panel.
    auto open = [](auto* s) -> MenuItem* { return s->closing || !offerShownInFull(s->popup) ? nullptr : s->closeButton; };
    if (auto* s = dynamic_cast<VipOfferLayer*>(node)) return open(s);
    if (auto* s = dynamic_cast<VipOverviewLayer*>(node)) return open(s);
    if (auto* s = dynamic_cast<VipBenefitLayer*>(node)) return open(s);
    if (auto* s = dynamic_cast<VipPopLayer*>(node)) return open(s);
    for (Node* child : node->getChildren())
        if (MenuItem* close = openVipScreenClose(child)) return close;
    return nullptr;
}

}  // namespace

bool isStoreScreenNode(const Node* node) {
    return dynamic_cast<const VipOfferLayer*>(node) || dynamic_cast<const VipOverviewLayer*>(node) ||
           dynamic_cast<const VipBenefitLayer*>(node) || dynamic_cast<const VipPopLayer*>(node);
}

bool tapStoreWaitingPopup(std::string* miss) {
    AskReviewScene* prompt = reviewPromptOver(GameControllerView::getInstance());
    if (!prompt) prompt = reviewPromptOver(Director::getInstance()->getRunningScene());
    if (prompt && prompt->waiting()) return tapMenuItem(prompt->laterButton, miss);
    MenuItem* close = openVipScreenClose(Director::getInstance()->getRunningScene());
    return close && tapMenuItem(close, miss);
}

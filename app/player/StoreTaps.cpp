// What waits for the player's tap among the store's popups: the review prompt, which the player
// puts off, and the VIP store and the VIP overview, benefits and promotion popups, each closed by
// its close button (a player who buys nothing there; the session that buys taps the store's rows
// and BUY itself).
#include <optional>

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

// A VIP screen as the taps see it: whether it has begun to close, its panel and its close button.
struct VipScreen {
    bool closing = false;
    const Node* popup = nullptr;
    MenuItem* close = nullptr;
};

// The VIP screen the node is (the VIP store, overview, benefits table or promotion popup), or none.
std::optional<VipScreen> vipScreenOf(const Node* node) {
    auto of = [](auto* s) { return VipScreen{s->closing, s->popup, s->closeButton}; };
    if (auto* s = dynamic_cast<const VipOfferLayer*>(node)) return of(s);
    if (auto* s = dynamic_cast<const VipOverviewLayer*>(node)) return of(s);
    if (auto* s = dynamic_cast<const VipBenefitLayer*>(node)) return of(s);
    if (auto* s = dynamic_cast<const VipPopLayer*>(node)) return of(s);
    return std::nullopt;
}

// The close button of an open VIP screen in the subtree that has not begun to close, or null. A
// screen still growing in waits: a tap there would land on what lies under its panel.
MenuItem* openVipScreenClose(Node* node) {
    if (!node || !node->isRunning()) return nullptr;
    if (const std::optional<VipScreen> s = vipScreenOf(node))
        return s->closing || !offerShownInFull(s->popup) ? nullptr : s->close;
    for (Node* child : node->getChildren())
        if (MenuItem* close = openVipScreenClose(child)) return close;
    return nullptr;
}

}  // namespace

bool isStoreScreenNode(const Node* node) { return vipScreenOf(node).has_value(); }

bool tapStoreWaitingPopup(std::string* miss) {
    AskReviewScene* prompt = reviewPromptOver(GameControllerView::getInstance());
    if (!prompt) prompt = reviewPromptOver(Director::getInstance()->getRunningScene());
    if (prompt && prompt->waiting()) return tapMenuItem(prompt->laterButton, miss);
    MenuItem* close = openVipScreenClose(Director::getInstance()->getRunningScene());
    return close && tapMenuItem(close, miss);
}

// What waits for the player's tap on the slot screen, and when the screen takes a spin.
#include "app/player/PlayerTaps.h"
#include "catalogue/Globals.h"
#include "daily/EventPopupLayer.h"
#include "daily/WheelPopup.h"
#include "engine/Director.h"
#include "engine/Layer.h"
#include "engine/MenuItem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "lucky/LuckyChallenge.h"
#include "slot/GameControllerView.h"
#include "slot/features/DoubleGameLayer.h"
#include "slot/features/FreeSpinsWait.h"
#include "slot/features/ResultsShow.h"
#include "slot/reels/GameFieldView.h"
#include "state/GameData.h"
#include "store/SpecialOfferLayer.h"
#include "store/TrioOfferLayer.h"

using namespace engine;

namespace {

// The slot screen's backdrop behind the curtains of the bonus results, until they are collected.
constexpr int kBonusResultsBackdropTag = 98;

// The tutorial window on top: of the dark overlays at the tutorials' z-orders (100 for the
// first-play and leaderboard tutorials, 201 for the hint windows; not the drop-down menu's), the
// last drawn that waits for a tap (the lucky challenge, the offers, the progression popups, the VIP
// screens, the multiplier wheel and the wheel how-to card, at z-order 100 too, are none).
Node* topTutorialWindow(GameControllerView* screen) {
    Node* top = nullptr;
    for (Node* child : screen->getChildren()) {
        const int z = child->getLocalZOrder();
        if ((z != 100 && z != 201) || child == screen->menuPanel || dynamic_cast<LuckyChallenge*>(child) ||
            dynamic_cast<TrioOfferLayer*>(child) || dynamic_cast<SpecialOfferLayer*>(child) ||
            isDailyPopupNode(child) || isStoreScreenNode(child) || dynamic_cast<WheelPopup*>(child) ||
            dynamic_cast<EventPopupLayer*>(child) ||
            !actionItemIn(child))
            continue;
        if (!top || z > top->getLocalZOrder() ||
            (z == top->getLocalZOrder() && child->getOrderOfArrival() > top->getOrderOfArrival()))
            top = child;
    }
    // A progression popup drawn over it keeps it out of reach until the popup has gone, and so
    // does any other layer with buttons of its own drawn over it (the ticket game).
    if (Node* daily = top ? topDailyPopupOn(screen) : nullptr)
        if (daily->getLocalZOrder() > top->getLocalZOrder() ||
            (daily->getLocalZOrder() == top->getLocalZOrder() && daily->getOrderOfArrival() > top->getOrderOfArrival()))
            return nullptr;
    if (top)
        for (Node* child : screen->getChildren())
            if (child != top && child->isVisible() && child->getLocalZOrder() > top->getLocalZOrder() &&
                dynamic_cast<Layer*>(child) && actionItemIn(child))
                return nullptr;
    return top;
}

}  // namespace

bool tapSlotWaitingPopup(std::string* miss) {
    if (ResultsShow* results = ResultsShow::mInstance; results && !results->isClosing()) {
        MenuItem* button = results->collectButton ? results->collectButton : results->screenButton;
        return button && button->isEnabled() && tapMenuItem(button, miss);
    }
    GameControllerView* screen = GameControllerView::getInstance();
    if (!screen) return false;
    for (Node* child : screen->getChildren()) {
        auto* banner = dynamic_cast<FreeSpinsWait*>(child);
        if (banner && !banner->isTapped() && banner->isTouchEnabled() && banner->isRunning()) {
            // The banner closes on a tap anywhere.
            const Vec2 point(winSize.width / 2, winSize.height / 2);
            tapAt(point);
            if (banner->isTapped()) return true;
            if (miss) *miss = missedTap(point, "the free-spins banner");
            return false;
        }
    }
    if (MenuItem* collect = actionItemIn(screen->jackpotHelpLayer)) return tapMenuItem(collect, miss);
    // A tutorial window closes on a tap anywhere (its window-size button); the one on top first.
    if (MenuItem* tap = actionItemIn(topTutorialWindow(screen))) return tapMenuItem(tap, miss);
    return false;
}

bool slotScreenIdle() {
    GameControllerView* s = GameControllerView::getInstance();
    if (!s || !_cData || !GameControllerView::slotScreenActive || !s->isRunning()) return false;
    Director* director = Director::getInstance();
    if (director->getRunningScene() != s->getScene() || director->getNextScene()) return false;
    const GameData& d = *_cData;
    if (d.gameState != kGameStateIdle && d.gameState != kGameStateLowCredits) return false;
    if (s->spinInProgress || !s->spinButton || !s->spinButton->isEnabled()) return false;
    // A spin tap does nothing while the leaderboard tutorial is still to come.
    if (d.leaderboardTutorialPending) return false;
    if (s->gameFieldView && (s->gameFieldView->presentingLines || s->gameFieldView->isAnimating() > 0)) return false;
    // Nothing covers the screen: a player could not reach its buttons through a popup, the bonus
    // results' backdrop or an open menu, whatever the game state says.
    const bool gambleShown = DoubleGameLayer::mInstance && DoubleGameLayer::mInstance->getParent();
    for (Node* child : s->getChildren())
        if (isStoreScreenNode(child)) return false;
    return !ResultsShow::mInstance && !gambleShown && !s->getChildByTag(kBonusResultsBackdropTag) && !s->tutorialWindow &&
           !topTutorialWindow(s) && !s->jackpotHelpLayer && !s->menuPanel && !s->moneyMeterPopup &&
           !luckyChallengeOnSlotScreen() && !offerOpen() && !reviewPromptOver(s) && !topDailyPopupOn(s) &&
           !wheelPopupOpen();
}

// What waits for the player's tap in the lucky challenge over the slot screen: the money meter's
// PLAY NOW, then each round the left or the right object, as a seeded draw of the player's own
// picks it (the game's generators are left alone).
#include <random>

#include "app/player/PlayerTaps.h"
#include "engine/MenuItem.h"
#include "lucky/BetOfFaithLayer.h"
#include "lucky/LuckyChallenge.h"
#include "slot/GameControllerView.h"
#include "slot/panels/MoneyMeterUILayer.h"

using namespace engine;

namespace {

std::mt19937& pickSides() {
    static std::mt19937 sides(1);
    return sides;
}

// Whether the challenge, and each node that holds it on the screen (the ticket game's popup), stands
// on top among its siblings: a popup that came up over the run (the review prompt) takes the taps
// until it has gone.
bool challengeOnTop(const LuckyChallenge* lucky, const Node* screen) {
    for (const Node* node = lucky; node && node != screen; node = node->getParent())
        if (!standsOnTop(node)) return false;
    return true;
}

}  // namespace

void setLuckyPickSeed(uint32_t seed) { pickSides().seed(seed); }

LuckyChallenge* luckyChallengeOnSlotScreen() {
    GameControllerView* screen = GameControllerView::getInstance();
    if (!screen) return nullptr;
    for (Node* child : screen->getChildren()) {
        if (auto* lucky = dynamic_cast<LuckyChallenge*>(child); lucky && !lucky->hasEnded()) return lucky;
        // The ticket game's run, over its popup.
        if (auto* bof = dynamic_cast<BetOfFaithLayer*>(child); bof && bof->challenge && !bof->challenge->hasEnded())
            return bof->challenge;
    }
    return nullptr;
}

bool tapLuckyWaitingPopup(std::string* miss) {
    GameControllerView* screen = GameControllerView::getInstance();
    if (!screen) return false;
    // The money meter's win popup: PLAY NOW opens the challenge.
    if (MoneyMeterUILayer* meter = screen->moneyMeterPopup; meter && meter->type == 1 && meter->isRunning()) {
        MenuItem* play = actionItemIn(meter);
        return play && tapMenuItem(play, miss);
    }
    LuckyChallenge* lucky = luckyChallengeOnSlotScreen();
    if (!lucky || lucky->isPicking() || lucky->isEnding() || !challengeOnTop(lucky, screen)) return false;
    if (!lucky->leftObject || !lucky->rightObject || !lucky->leftObject->isEnabled() || !lucky->rightObject->isEnabled())
        return false;
    MenuItem* object = pickSides()() % 2 ? lucky->rightObject : lucky->leftObject;
    return tapMenuItem(object, miss);
}

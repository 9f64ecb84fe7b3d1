// The panels above the reels (the progressive jackpot panel or the side-feature panel), the
// tournament leaderboard panel, the pay-table window and the feature popups those panels open.
//
// These belong to the slot-screen features work (the panels), which fills them in. Until then no
// panel exists: every call finds none and does nothing, and the pay table closes at once.
#include "slot/GameControllerView.h"

using namespace engine;

void GameControllerView::addJackpotOrWheelPanel() {}
void GameControllerView::addLeaderboardPanel() {}
void GameControllerView::addBonusBetLayer() {}
void GameControllerView::setTopPanelButtonsEnabled(bool) {}
void GameControllerView::refreshTopPanelStatus() {}
void GameControllerView::removeTopPanels() {
    jackpotPanel = nullptr;
    bonusTopPanel = nullptr;
}
// The pay table closes at once: the buttons that opening it disabled come back.
void GameControllerView::openPayTable() { enableAllButtons(); }
bool GameControllerView::handlePanelPopupAction(Ref*, int, void*) { return false; }

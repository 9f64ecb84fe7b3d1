// The panels above the reels (the progressive jackpot panel or the side-feature panel), the
// tournament leaderboard panel, the pay-table window and the results of the feature popups those
// features open (the jackpot scratcher and the money meter).
#include "engine/Actions.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/Transition.h"
#include "catalogue/Globals.h"
#include "slot/GameControllerView.h"
#include "slot/panels/BonusTopPanel.h"
#include "slot/panels/JSUILayer.h"
#include "slot/panels/JackpotPanel.h"
#include "slot/panels/LeaderboardPanel.h"
#include "slot/panels/MoneyMeterUILayer.h"
#include "slot/panels/PayTable.h"
#include "state/MachineStats.h"

using namespace engine;

namespace {

constexpr int kTopPanelZ = 30;
constexpr int kLeaderboardZ = 31;
constexpr int kSidePopupZ = 32;  // and tag
constexpr int kPayTableZ = 301;

bool hasSidePanel(int feature) {
    return feature == kFeatureWheel || feature == kFeatureMysteryGift || feature == kFeatureJackpotScratch ||
           feature == kFeatureMoneyMeter || feature == kFeatureRiver;
}

}  // namespace

void GameControllerView::addJackpotOrWheelPanel() {
    Sprite* panel = nullptr;
    if (hasSidePanel(checkRiverState(locationIndex))) {
        bonusTopPanel = BonusTopPanel::createPanel();
        panel = bonusTopPanel;
    } else {
        jackpotPanel = JackpotPanel::createPanel();
        panel = jackpotPanel;
    }
    if (!panel) return;
    addChild(panel, kTopPanelZ);
    const float width = panel->getContentSize().width;
    if (width > 0) panel->setScale(winSize.width / width);
    // It slides down into the top edge.
    const float height = panel->getBoundingBox().size.height;
    panel->setPosition(winSize.width / 2, winSize.height + height);
    panel->runAction(MoveTo::create(0.5f, Vec2(winSize.width / 2, winSize.height - height / 2)));
}

void GameControllerView::addLeaderboardPanel() {
    if (leaderboardPanel) return;  // one board per screen
    LeaderboardPanel* panel = LeaderboardPanel::create();
    if (!panel) return;
    leaderboardPanel = panel;
    // Measured between the panel above the reels and the bottom interface.
    Node* top = jackpotPanel ? static_cast<Node*>(jackpotPanel) : static_cast<Node*>(bonusTopPanel);
    Node* bottom = interfacePanel ? static_cast<Node*>(interfacePanel) : freeSpinPanel;
    const float topHeight = top ? top->getBoundingBox().size.height : 0.0f;
    const float bottomHeight = bottom ? bottom->getBoundingBox().size.height : 0.0f;
    const float h = winSize.height - topHeight;
    const float band = h - bottomHeight;
    const float contentHeight = panel->getContentSize().height;
    if (contentHeight > 0 && band > 0) panel->setScale(band / contentHeight);
    addChild(panel, kLeaderboardZ);
    panel->setPosition(-0.28f * panel->getBoundingBox().size.width, (h + bottomHeight) / 2);
}

// The starting bet is chosen by setBonusBetIndex; no layer of its own is shown.
void GameControllerView::addBonusBetLayer() {}

void GameControllerView::setTopPanelButtonsEnabled(bool enabled) {
    if (jackpotPanel && jackpotPanel->infoButton) jackpotPanel->infoButton->setEnabled(enabled);
    if (bonusTopPanel) {
        if (bonusTopPanel->infoButton) bonusTopPanel->infoButton->setEnabled(enabled);
        if (bonusTopPanel->achievementsButton) bonusTopPanel->achievementsButton->setEnabled(enabled);
    }
}

void GameControllerView::refreshTopPanelStatus() {
    if (jackpotPanel) jackpotPanel->setActiveStatus();
    if (bonusTopPanel) bonusTopPanel->setActiveStatus();
}

void GameControllerView::removeTopPanels() {
    if (jackpotPanel) jackpotPanel->removeFromParentAndCleanup(true);
    if (bonusTopPanel) bonusTopPanel->removeFromParentAndCleanup(true);
    if (leaderboardPanel) leaderboardPanel->removeFromParentAndCleanup(true);
    jackpotPanel = nullptr;
    bonusTopPanel = nullptr;
    leaderboardPanel = nullptr;
}

void GameControllerView::openPayTable() {
    if (PayTable* table = PayTable::createTable(this)) {
        addChild(table, kPayTableZ);
        return;
    }
    enableAllButtons();
}

bool GameControllerView::handlePanelPopupAction(Ref* sender, int code, void*) {
    if (!sender) return false;
    if (jackpotScratchPopup && sender == static_cast<Ref*>(jackpotScratchPopup)) {
        if (code == kActionPlay) {
            jackpotScratchPopup = nullptr;
            Director::getInstance()->pushScene(TransitionCrossFade::create(1.0f, JSUILayer::scene()));
        }
        return true;
    }
    if (moneyMeterPopup && sender == static_cast<Ref*>(moneyMeterPopup)) {
        if (code == kActionCollect) {
            // PLAY NOW of the win popup: the hand-over to the lucky challenge takes its place.
            moneyMeterPopup = MoneyMeterUILayer::createLayer(2);
            if (moneyMeterPopup) {
                addChild(moneyMeterPopup, kSidePopupZ, kSidePopupZ);
                moneyMeterPopup->delegate = this;
            }
        } else if (code == kActionFinish) {
            // The challenge has ended and the hand-over layer removes itself: the meter can fire
            // again on this screen.
            moneyMeterPopup = nullptr;
        }
        return true;
    }
    return false;
}

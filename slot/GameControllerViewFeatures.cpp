// The slot screen's popups and offers, tutorials and bonus bet step, jackpot and wheel win shows,
// and its hand-overs to the results popup, the free-spins banner and the double-up gamble.
//
// These belong to the slot-screen features work, which fills them in. Until then each has the
// least body that lets the spin road go on: a popup that would close at once is not opened, its
// follow-up runs as after that close; no show runs; nothing is paid that the road does not pay.
#include "daily/LevelUpView.h"
#include "daily/WheelPopup.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "slot/GameControllerView.h"
#include "slot/SlotScreenGlobals.h"
#include "slot/math/BetTables.h"
#include "slot/reels/GameFieldView.h"
#include "slot/reels/ReelGlobals.h"
#include "catalogue/Globals.h"
#include "state/GameData.h"
#include "state/MachineStats.h"

using namespace engine;

// ---- popups and offers --------------------------------------------------------------------------

void GameControllerView::gotoShop(Ref*) {}

int GameControllerView::checkAndShowCreditsOver() {
    GameData& d = data();
    if (d.gameState != kGameStateLowCredits || d.credits >= d.currentBet) return 0;
    UserDefault* prefs = UserDefault::getInstance();
    if (!prefs->getBoolForKey("firstLowerBetOffer")) {
        prefs->setBoolForKey("firstLowerBetOffer", true);
        prefs->flush();
        showLowerBetTutorWindow();
    } else {
        gotoShop(nullptr);
    }
    return 1;
}

void GameControllerView::showWheelPopup(bool flag) {
    if (WheelPopup* popup = WheelPopup::create(kWheelPopupFromSpin, data().totalWin, flag)) addChild(popup, 100);
}

// The results popup's follow-up after a free-spin series runs on the next frame, as after a
// popup closed at once.
void GameControllerView::showFreeSpinsResult(double) {
    hideDoubleBtn();
    gameProgressCountsUp();
    scheduleOnce([this](float) { showFreeSpinsResultAction(); }, 2.0f, "showFreeSpinsResultAction");
    scheduleOnce(
        [this](float) {
            GameData& d = data();
            d.totalWin = 0;
            enableAllButtons();
            const double seriesWin = d.freeSpinsWin;
            d.totalWin = 0;
            d.bonusGameWin = 0;
            finalStage();
            d.freeSpinsWin = seriesWin;
            if (!showDoubleBtnIfNeeded()) hideDoubleBtn();
            d.freeSpinsWin = 0;
            showJackpotWin();
        },
        0.0f, "freeSpinsResultsClosed");
}

void GameControllerView::showFreeSpinsResultAction() {
    data().totalWin = 0;
    spinInProgress = false;
}

void GameControllerView::removeFreeSpinLayer() {
    if (freeSpinPanel) freeSpinPanel->removeFromParentAndCleanup(true);
    freeSpinPanel = nullptr;
    freeSpinButton = nullptr;
    freeSpinBetLabel = freeSpinCreditsLabel = freeSpinWinLabel = freeSpinProgressLabel = nullptr;
    freeSpinCounterLabel = nullptr;
    freeSpinProgressBar = nullptr;
}

void GameControllerView::checkStageAndShowLevelUpAction1() { checkStageAndShowLevelUpAction2(); }

void GameControllerView::checkStageAndShowLevelUpAction2() {
    GameData& d = data();
    d.creditsFromTrigger = 0;
    if (d.autoSpin) toggleAutoSpin();
    LevelUpView::initWithParameters(this);
}

void GameControllerView::showDownloadingBar(int) { LevelUpView::initWithParameters(this); }

void GameControllerView::on_downloadWorldCharacter_response(HttpClient* client, HttpResponse* response) {
    NetworkLayer::on_downloadWorldCharacter_response(client, response);
    if (downloadingBar) downloadingBar->removeFromParentAndCleanup(true);
    downloadingBar = nullptr;
    downloadingSpinner = nullptr;
    downloadingLabel = nullptr;
    LevelUpView::initWithParameters(this);
}

void GameControllerView::showMaxBet() {}
void GameControllerView::hideMaxBet() {}
void GameControllerView::hideCreditsOver(float) {}
void GameControllerView::lowOrbsFadeAndCleanUp() {}
void GameControllerView::checkAndShowLowCredits() {}
void GameControllerView::toNextLevel() {}

// ---- tutorials and the bonus bet step -------------------------------------------------------------

void GameControllerView::showNewTutor() {}
void GameControllerView::tutorAction(Ref*) {}
void GameControllerView::showLeaderboardTutorial() {}
// The hint is tapped at once: the level-up presentation goes on.
void GameControllerView::showNewLevelTutorWindow() { newLevelTutorAction(nullptr); }
void GameControllerView::showLowerBetTutorWindow() {}
void GameControllerView::showAutoSpinTutorWindow() {}

void GameControllerView::lowerBetTutorAction(Ref*) {
    if (tutorialWindow) tutorialWindow->removeFromParentAndCleanup(true);
    tutorialWindow = nullptr;
}

void GameControllerView::autoSpinTutorAction(Ref*) {
    if (tutorialWindow) tutorialWindow->removeFromParentAndCleanup(true);
    tutorialWindow = nullptr;
}

// The machine's lowest stake that the player's level allows.
void GameControllerView::setBonusBetIndex(int) {
    GameData& d = data();
    const int low = minBetStepForLocation(locationIndex);
    const int top = maxBetStepForLevel(d.level, d.sneakPreviewMode != 0);
    d.betIndex = low <= top ? low : top;
    const int feature = checkRiverState(locationIndex);
    d.jackpotBetLevel = (feature >= 1 && feature <= 3) ? 0 : jackpotBetLevelFor(locationIndex, d.betIndex);
    d.currentBet = d.selectedBet = betLadderStake(d.betIndex);
    updateBetLabel(d.currentBet);
    updateBetButtons();
    if (d.credits < d.currentBet) d.gameState = kGameStateLowCredits;
    if (jackpotHelpLayer) jackpotHelpLayer->removeFromParentAndCleanup(true);
    jackpotHelpLayer = nullptr;
    refreshTopPanelStatus();
}

// ---- jackpot and wheel win shows ------------------------------------------------------------------

void GameControllerView::showJackpotWin() {}
void GameControllerView::showWheelWin(double) {}
void GameControllerView::showJackpotWinAnim1(Node*) {}
void GameControllerView::showJackpotWinAnim2(Node*) {}
void GameControllerView::showJackpotWinAnim3(Node*) {}
void GameControllerView::showJackpotWinAnim4(Node*) {}
void GameControllerView::showJackpotWinAnim5(Node*) {}
void GameControllerView::showJackpotWinAnim6(Node*) {}
void GameControllerView::showJackpotWinAnim7(Node*) {}
void GameControllerView::showJackpotWinAnim8(Node*) {}
void GameControllerView::showJackpotWinAnimation() {}
void GameControllerView::collectJackpotReward(Ref*) {}
void GameControllerView::jackpotCollectTimer(float) {}
void GameControllerView::addJackpotHelpLayer() {}

void GameControllerView::removeJackpotHelp(Ref*) {
    if (jackpotHelpLayer) jackpotHelpLayer->removeFromParentAndCleanup(true);
    jackpotHelpLayer = nullptr;
}

void GameControllerView::changeJackpotNumber(std::string, int) {}

Animation* createJackpotWinAnimation() { return Animation::create(); }

// ---- hand-overs to the results popup, the free-spins banner and the double-up gamble --------------

// The results popup after a bonus game: its follow-up runs on the next frame, as after a popup
// closed at once (the backdrop of the bonus results, tag 98, goes with it).
void GameControllerView::showBonusGameResutsAction() {
    needShowLuckDelta = true;
    scheduleOnce(
        [this](float) {
            removeChildByTag(98, true);
            data().totalWin = 0;
            continueAfterBonusGame();
            showJackpotWin();
            needShowLuckDelta = true;
        },
        0.0f, "bonusResultsClosed");
}

// No gamble is played: the amount the reels view took off the credits goes back.
void GameControllerView::openDoubleGame(double) {
    GameData& d = data();
    d.credits += d.luckValue;
    d.luckValue = 0;
    enableAllButtons();
    updateTotalNow();
    fadeMusicToMain();
}

// The banner closes at once and the free spins begin.
void GameControllerView::openFreeSpinsBanner(int) {
    scheduleOnce(
        [this](float) {
            if (gameFieldView) gameFieldView->invokeBigSpinEndBlock();
        },
        0.0f, "freeSpinsBannerClosed");
}

bool GameControllerView::handleFeaturePopupAction(Ref*, int, void*) { return false; }

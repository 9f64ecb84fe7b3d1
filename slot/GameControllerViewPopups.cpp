// The slot screen's popups and offers: the shop or offer from the buy button and when the credits
// run short, the wheel popup after a run, the results popup after free spins and after a bonus
// game, the level-up popup with the wait for a new world's assets, and the hand-overs of the reels
// view to the double-up gamble and the free-spins banner.
#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "daily/LevelUpView.h"
#include "daily/WheelPopup.h"
#include "engine/Actions.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "slot/GameControllerView.h"
#include "slot/features/DoubleGameLayer.h"
#include "slot/features/FreeSpinsWait.h"
#include "slot/features/ResultsShow.h"
#include "slot/features/SlotFeatureRules.h"
#include "slot/reels/GameFieldView.h"
#include "slot/reels/ReelGlobals.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/WeekdayEvents.h"
#include "store/MixPanel.h"
#include "store/TrioOfferLayer.h"
#include "store/VipOfferLayer.h"

using namespace engine;

namespace {

// Serves as both the z-order and the tag of the gamble layer; at 200 it draws above the popups
// that this view adds at 100.
constexpr int kDoubleGameTag = 200;

}  // namespace

// ---- shop and offers ----------------------------------------------------------------------------------

void GameControllerView::gotoShop(Ref* sender) {
    GameData& d = data();
    clearWinLines();
    playEffect("sound/menubuttonclick.mp3");
    fadeOutCurrentMusic();
    disableAllButtons();
    // Counted on each call, before it is known whether a layer can be created.
    d.iapOpenTimes += 1;
    // Has to come before the offer is chosen, because the choice below reads the weekday from
    // d.localTime.
    updateLocalTime();

    Node* popup = nullptr;
    // A null sender means the call came from checkAndShowCreditsOver and not from a button, and
    // the rule gets that as its first argument. Once the trio offer is chosen, a failed create
    // does not fall back to the VIP layer: popup stays null and the exit below handles it.
    if (shopOfferFor(sender != nullptr, d.totalMoneySpent, d.localTime.tm_wday, d.sundaySlot) == ShopOffer::TrioOffer) {
        if (TrioOfferLayer* trio = TrioOfferLayer::create(0)) {
            trio->setOwner(this);
            popup = trio;
            MixPanel::sendIAPWindowOpen("in-game, TrioOfferLayer");
        }
    } else if (VipOfferLayer* store = VipOfferLayer::create()) {
        store->setOwner(this);
        popup = store;
        MixPanel::sendIAPWindowOpen("in-game ShopTypeVIP");
    }
    // With no layer on screen nothing would turn the buttons back on, so the disableAllButtons
    // above is undone here.
    if (!popup) {
        enableAllButtons();
        return;
    }
    addChild(popup, 100);
}

// Returns 1 when it has led the player to the lower-bet window or the shop, and 0 when there is
// nothing to do. Both conditions must hold: in the low-credits state, 50 credits against a bet of
// 100 go on, while 100 against 100 return 0.
int GameControllerView::checkAndShowCreditsOver() {
    GameData& d = data();
    if (d.gameState != kGameStateLowCredits || d.credits >= d.currentBet) return 0;
    UserDefault* prefs = UserDefault::getInstance();
    if (!prefs->getBoolForKey("firstLowerBetOffer")) {
        // Stored and flushed before the window opens, so the lower-bet hint comes up once per
        // install and later shortages go to the shop.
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

// ---- the results popup ----------------------------------------------------------------------------------

void GameControllerView::showFreeSpinsResult(double win) {
    hideDoubleBtn();
    gameProgressCountsUp();
    // The reset waits two seconds while the results popup is created at once. The popup gets the
    // win as its own argument, so clearing totalWin later does not change what was passed.
    scheduleOnce([this](float) { showFreeSpinsResultAction(); }, 2.0f, "showFreeSpinsResultAction");
    ResultsShow::initWithFreeSpinsOrBonusGame(true, win, this, data().XP, kResultsAfterFreeSpins, false);
}

void GameControllerView::showFreeSpinsResultAction() {
    data().totalWin = 0;
    // Until this runs, the free-spins result leaves the spin marked as in progress.
    spinInProgress = false;
}

void GameControllerView::showBonusGameResutsAction() {
    // The same popup as after free spins, but with the first argument false, the win taken from
    // bonusGameWin and 0 in place of the XP.
    ResultsShow::initWithFreeSpinsOrBonusGame(false, data().bonusGameWin, this, 0, kResultsAfterBonusGame, false);
    needShowLuckDelta = true;
}

void GameControllerView::removeFreeSpinLayer() {
    if (freeSpinPanel) freeSpinPanel->removeFromParentAndCleanup(true);
    // The pointers are cleared together with the panel so that null checks elsewhere stay valid;
    // addLeaderboardPanel, for example, measures freeSpinPanel when there is no interfacePanel.
    freeSpinPanel = nullptr;
    freeSpinButton = nullptr;
    freeSpinBetLabel = freeSpinCreditsLabel = freeSpinWinLabel = freeSpinProgressLabel = nullptr;
    freeSpinCounterLabel = nullptr;
    freeSpinProgressBar = nullptr;
}

// ---- level-up --------------------------------------------------------------------------------------------

void GameControllerView::checkStageAndShowLevelUpAction1() {
    if (interfacePanel) {
        // With a centred anchor, a panel 100 high ends at y = -50, which puts its top edge on the
        // bottom of the screen.
        const float down = -interfacePanel->getBoundingBox().size.height / 2;
        interfacePanel->runAction(MoveTo::create(0.3f, Vec2(interfacePanel->getPositionX(), down)));
    }
    // Slightly longer than the 0.3 second slide, so the second step starts after the panel has
    // come to rest. It also runs when there is no panel to move.
    runAction(Sequence::create(DelayTime::create(0.31f), CallFunc::create([this] { checkStageAndShowLevelUpAction2(); }),
                               nullptr));
}

void GameControllerView::checkStageAndShowLevelUpAction2() {
    GameData& d = data();
    playEffect("sound/otbivka.mp3");
    clearWinLines();
    updateBetIndex();
    if (spinButton) spinButton->setEnabled(false);
    if (payTableButton) payTableButton->setEnabled(false);
    if (homeButton) homeButton->setEnabled(false);
    d.creditsFromTrigger = 0;
    // Auto-spin must end here, or the reels could start again behind the popup; the button picture
    // is put back to match.
    if (d.autoSpin) {
        d.autoSpin = false;
        if (spinButton) spinButton->setNormalImage(Sprite::createWithSpriteFrameName("spin_normal.png"));
    }

    const LocationRecord* second = locationAt(5);
    const LocationRecord* third = locationAt(10);
    // A location without a record counts as unlock level 0. A result of 0 means that no world
    // needs its assets checked.
    const int world = levelUpWorldToCheck(d.level, second ? second->unlockLevel : 0, third ? third->unlockLevel : 0);
    // The popup opens at once if no world is concerned or its zip is already on disk. Otherwise
    // on_downloadWorldCharacter_response opens it when the download answers.
    if (world == 0 || FileUtils::getInstance()->isFileExist(getWorldAssetsZipFile(world))) {
        LevelUpView::initWithParameters(this);
        return;
    }
    showDownloadingBar(world);
}

void GameControllerView::showDownloadingBar(int world) {
    // One wait at a time: the answer of the download under way opens the popup.
    if (downloadingBar) return;
    Sprite* backdrop = Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height));
    backdrop->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
    addChild(backdrop, 100);
    // Set before the request starts, since this pointer is also the mark that a download is under
    // way.
    downloadingBar = backdrop;
    // The spinner and label are children of the backdrop, so they are placed in its coordinates:
    // at a height of 1000 the spinner sits at 450 and the label at 550.
    const Size size = backdrop->getContentSize();

    downloadingSpinner = Sprite::create("splash/Loading_object_rotate.png");
    downloadingSpinner->setPosition(Vec2(0.5f * size.width, 0.45f * size.height));
    downloadingSpinner->setScale(fScaleN * 0.5f);
    downloadingSpinner->runAction(RepeatForever::create(RotateBy::create(1.0f, 180)));
    backdrop->addChild(downloadingSpinner);

    downloadingLabel = Label::createWithBMFont("fonts/Gold_1.fnt", "Please wait, downloading assets...",
                                               TextHAlignment::CENTER);
    downloadingLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    downloadingLabel->setPosition(Vec2(0.5f * size.width, 0.55f * size.height));
    downloadingLabel->setScale(fScaleN * 0.5f);
    backdrop->addChild(downloadingLabel);

    downloadWorldCharacter(world);
}

void GameControllerView::on_downloadWorldCharacter_response(HttpClient* client, HttpResponse* response) {
    // The base class handles the answer first, before the popup opens.
    NetworkLayer::on_downloadWorldCharacter_response(client, response);
    // Removing the backdrop takes its spinner and label along, so all three pointers are cleared.
    // A null downloadingBar lets showDownloadingBar run again.
    if (downloadingBar) downloadingBar->removeFromParentAndCleanup(true);
    downloadingBar = nullptr;
    downloadingSpinner = nullptr;
    downloadingLabel = nullptr;
    LevelUpView::initWithParameters(this);
}

// ---- no effect on the screen -----------------------------------------------------------------------------

void GameControllerView::showMaxBet() {}
void GameControllerView::hideMaxBet() {}
void GameControllerView::hideCreditsOver(float) {}
void GameControllerView::lowOrbsFadeAndCleanUp() {}
void GameControllerView::checkAndShowLowCredits() {}
void GameControllerView::toNextLevel() {}

// ---- the reels view's hand-overs --------------------------------------------------------------------------

void GameControllerView::openDoubleGame(double amount) {
    DoubleGameLayer* gamble = DoubleGameLayer::createDoubleGameLayer(amount);
    if (!gamble) {
        // No gamble: the amount the reels view took goes back.
        GameData& d = data();
        // The refund is read from luckValue, not from the amount argument, and must be credited
        // before the field is zeroed. Zeroing it keeps the same sum from being paid back twice.
        addCredit(d.luckValue, kCreditAddFromCorrection, 0);
        d.luckValue = 0;
        enableAllButtons();
        updateTotalNow();
        return;
    }
    // Makes this view the receiver of the layer's actions, which handleFeaturePopupAction
    // recognises by the sender's type.
    gamble->delegate = this;
    addChild(gamble, kDoubleGameTag, kDoubleGameTag);
}

void GameControllerView::openFreeSpinsBanner(int spins) {
    // The banner goes beside the reels view, under the same parent; without a reels view or a
    // parent, this view takes it.
    Node* owner = gameFieldView && gameFieldView->getParent() ? gameFieldView->getParent() : this;
    FreeSpinsWait::initWithNumSpins(spins, owner, 1);
}

bool GameControllerView::handleFeaturePopupAction(Ref* sender, int code, void*) {
    // The cast also yields null for a null sender, so false covers both no sender and a sender of
    // another type.
    if (!dynamic_cast<DoubleGameLayer*>(sender)) return false;
    enableAllButtons();
    updateTotalNow();
    // Each code from the gamble restores the buttons and the total, but only closing it hides the
    // double button.
    if (code == kActionClose) hideDoubleBtn();
    return true;
}

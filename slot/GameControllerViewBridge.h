/*
 * Forwards calls from two sides into one screen object: the reels view calls through
 * GameFieldViewListener, the outcome rules through SlotHooks. Nearly every override is a direct,
 * synchronous call, so the screen's method has finished before the caller continues. The bridge
 * keeps no state besides the reference to its screen, and queries read the screen's current
 * fields. Both sides can reach the same method, as updateTotalNow and onUpdateTotalNow do, while
 * onComboAnimation carries a call from the rules through the screen to the view.
 */
#pragma once
// What the reels view and the outcome rules ask of the slot screen, answered by the screen
// (internal to the slot screen's sources). The view reaches the screen only through this
// listener, which the screen hands it when it builds it and takes back when it leaves.
#include "engine/Actions.h"
#include "engine/DrawNode.h"
#include "engine/MenuItem.h"
#include "slot/GameControllerView.h"
#include "slot/math/SlotRules.h"
#include "slot/reels/GameFieldView.h"
#include "slot/reels/GameFieldViewListener.h"
#include "store/AdsManager.h"

class GameControllerView::Bridge : public GameFieldViewListener, public SlotHooks {
public:
    // Stores a reference, so the screen must outlive the bridge; the screen owns the bridge
    // through a unique_ptr member, which keeps that order.
    explicit Bridge(GameControllerView& screen) : s(screen) {}

    // ---- the reels view ----
    void allReelsDidStops() override { s.allReelsDidStops(); }
    void continueDidStop() override { s.continueDidStop(); }
    void animateWonLines() override { s.animateWonLines(); }
    void animateWonLinesDo() override { s.animateWonLinesDo(); }
    void spinButtonPress() override { s.spinButtonPress(); }
    void checkJackpotWin() override { s.checkJackpotWin(); }
    double checkKillStreak(double win) override { return s.checkKillStreak(win); }
    // Writes the flag directly; no button or label changes as a result of this call.
    void setSpinInProgress(bool inProgress) override { s.spinInProgress = inProgress; }
    // Returns the screen's own list, not a copy, so a held reference sees later changes and is
    // valid only while the screen lives.
    const engine::ValueVector& wonLines() const override { return s.wonLines; }
    // Without a bet hand the answer is 0 lines instead of a null dereference.
    int playedLines() const override { return s.betHand ? s.betHand->number_of_played_lines() : 0; }
    double doubleUpAmount() const override { return s.doubleUpAmount; }
    void updateTotalNow() override { s.updateTotalNow(); }
    void countTotalLabelAdd(double amount, float seconds) override { s.countTotalLabelAdd(amount, seconds); }
    void setTargetCurrentWin(double target, float seconds) override { s.setTargetCurrentWin(target, seconds); }
    void setSpinButtonStatus(int status) override { s.setSpinButtonStatus(status); }
    void disableAllButtons() override { s.disableAllButtons(); }
    void enableAllButtons() override { s.enableAllButtons(); }
    // Touches just these two buttons, unlike enableAllButtons, and skips either one while its
    // pointer is null.
    void enableSpinAndPayTableButtons() override {
        if (s.spinButton) s.spinButton->setEnabled(true);
        if (s.payTableButton) s.payTableButton->setEnabled(true);
    }
    void hideDoubleBtn() override { s.hideDoubleBtn(); }
    void fadeMusicToMain() override { s.fadeMusicToMain(); }
    void fadeMusicToFreeSpins() override { s.fadeMusicToFreeSpins(); }
    void fadeMusicToLuckChallenge() override { s.fadeMusicToLuckChallenge(); }
    void xfadeBackgroundToNormal() override { s.xfadeBackgroundToNormal(); }
    void xfadeBackgroundToInversion() override { s.xfadeBackgroundToInversion(); }
    void switchToFreeSpinInterface() override { s.switchToFreeSpinInterface(); }
    void bonusSpinBegins() override { s.bonusSpinBegins(); }
    void showJackpotWin() override { s.showJackpotWin(); }
    void draw_win_line(const engine::Value& entry) override { s.draw_win_line(entry); }
    void fadeOutWinLine(float seconds) override {
        // The fade runs as an action after this call returns and changes only opacity;
        // clearWinLineDrawing is what removes the drawn shapes.
        if (s.winLineDrawNode) s.winLineDrawNode->runAction(engine::FadeTo::create(seconds, 0));
    }
    void clearWinLineDrawing() override { s.clearWinLines(); }
    void openDoubleGame(double amount) override { s.openDoubleGame(amount); }
    void openFreeSpinsBanner(int spins) override { s.openFreeSpinsBanner(spins); }

    // ---- the outcome rules ----
    void onUpdateBetIndex() override { s.updateBetIndex(); }
    void onUpdateTournament() override { s.updateTournament(); }
    void onUpdateTotalNow() override { s.updateTotalNow(); }
    void onGameProgressCountsUp() override { s.gameProgressCountsUp(); }
    // One hook covers both spin-button effects, so the rules need not know which of them is
    // running.
    void onStopWaitingAnimations() override {
        s.stopWaitingAnimation();
        s.stopSpinOfFaithAnimation();
    }
    void onRequestInterstitial() override { AdsManager::showChartboost(); }
    void onComboAnimation(int streak, double bonus, bool bigWin, int ratio) override {
        // With no reels view the combo animation is dropped silently, and the rules get no sign of
        // it.
        if (s.gameFieldView) s.gameFieldView->makeComboAnimationX(streak, bonus, bigWin, ratio);
    }

private:
    GameControllerView& s;
};

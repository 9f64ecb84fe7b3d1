#pragma once
// What the reels view asks of the slot screen. The slot screen implements it and hands itself to
// its view (GameFieldView::setListener) when it builds the view, and takes itself back
// (setListener(nullptr)) when it stops being the live slot screen, so that every step of the view
// that needs the slot screen finds none once it is gone (those steps are then skipped, as they are
// without a slot screen).
#include "engine/Value.h"

class GameFieldViewListener {
public:
    virtual ~GameFieldViewListener() = default;

    // ---- the spin road ----
    // Every reel has stopped (after an ordinary spin, and after the free-spin bookkeeping).
    virtual void allReelsDidStops() = 0;
    // The view has finished presenting a run.
    virtual void continueDidStop() = 0;
    // The big-win shake has ended: present the won lines.
    virtual void animateWonLines() = 0;
    // The pre-win step of the won lines has ended: start the line cycle.
    virtual void animateWonLinesDo() = 0;
    // The idle state was left for a spin.
    virtual void spinButtonPress() = 0;
    // The jackpot-winner check of a spin.
    virtual void checkJackpotWin() = 0;
    // The streak bonus factor of a finished free spin (the outcome rules' checkKillStreak).
    virtual double checkKillStreak(double win) = 0;
    // The slot screen's flag that a run or a presentation is in progress (spinInProgress).
    virtual void setSpinInProgress(bool inProgress) = 0;

    // ---- what the view reads ----
    // The won lines of the current run.
    virtual const engine::ValueVector& wonLines() const = 0;
    // The played lines of the machine's hand (bet_hand::number_of_played_lines).
    virtual int playedLines() const = 0;
    // The win offered to the double-up gamble.
    virtual double doubleUpAmount() const = 0;

    // ---- labels and buttons ----
    virtual void updateTotalNow() = 0;
    virtual void countTotalLabelAdd(double amount, float seconds) = 0;
    virtual void setTargetCurrentWin(double target, float seconds) = 0;
    virtual void setSpinButtonStatus(int status) = 0;
    virtual void disableAllButtons() = 0;
    virtual void enableAllButtons() = 0;
    // Enables the spin button and, when it exists, the pay-table button.
    virtual void enableSpinAndPayTableButtons() = 0;
    virtual void hideDoubleBtn() = 0;

    // ---- music, background, interface ----
    virtual void fadeMusicToMain() = 0;
    virtual void fadeMusicToFreeSpins() = 0;
    virtual void fadeMusicToLuckChallenge() = 0;
    virtual void xfadeBackgroundToNormal() = 0;
    virtual void xfadeBackgroundToInversion() = 0;
    virtual void switchToFreeSpinInterface() = 0;
    virtual void bonusSpinBegins() = 0;
    virtual void showJackpotWin() = 0;

    // ---- the win line drawing (winLineDrawNode) ----
    // Draws the line of a won-line entry over the reels.
    virtual void draw_win_line(const engine::Value& entry) = 0;
    // Fades the drawing out over the seconds.
    virtual void fadeOutWinLine(float seconds) = 0;
    // Clears the drawing.
    virtual void clearWinLineDrawing() = 0;

    // ---- popups the view opens on the slot screen ----
    // The double-up gamble for the amount, which the view has already taken off the credits through
    // the ledger (kCreditAddFromCorrection; DoubleGameLayer at z 200, tag 200, with the slot screen as its delegate).
    virtual void openDoubleGame(double amount) = 0;
    // The free-spins banner for the awarded spins (FreeSpinsWait, kind 1); it calls the view's
    // invokeBigSpinEndBlock when it closes.
    virtual void openFreeSpinsBanner(int spins) = 0;
};

// The spin road of the slot screen: from a press of the spin button through the prepared outcome,
// the spinning and stopping reels, the presentation of the win, the bonus game and the free-spin
// series, to the settlement of the run and the return to idle (with auto-spin restarting the next
// run); the bet buttons, the XP of runs, the stage and level-up check and the reel-rule switch.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/PlayerSnapshot.h"
#include "daily/AchievementsLayer.h"
#include "daily/HRUILayer.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/Clock.h"
#include "engine/MenuItem.h"
#include "engine/Numbers.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/UserDefault.h"
#include "slot/GameControllerView.h"
#include "slot/SlotScreenGlobals.h"
#include "slot/features/CoinRain.h"
#include "slot/math/SlotMath.h"
#include "slot/reels/GameFieldView.h"
#include "slot/reels/ReelGlobals.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"
#include "state/MachineStats.h"
#include "state/ProfileSync.h"
#include "store/MixPanel.h"
#include "store/TrioOfferLayer.h"

using namespace engine;

namespace {

// The highest stake of a level index (the table's level capped at 28).
double topStakeOfLevel(int level) { return betLadderStake(maxBetStepForLevel(level, false)); }

// A won-line entry's first value (the payout multiplier) and second (the symbol count).
double entryValue(const Value& entry, size_t i) {
    // An entry that is not a vector, or is too short for index i, reads as 0, so the sums over won
    // lines need no checks of their own.
    if (entry.getType() != Value::Type::VECTOR) return 0;
    const ValueVector& v = entry.asValueVector();
    return i < v.size() ? v[i].asDouble() : 0.0;
}

}  // namespace

// ---- buttons ---------------------------------------------------------------------------------------

void GameControllerView::spinAction(Ref*) {
    GameData& d = data();
    // A press during auto-spin switches it off and still falls through to spinStart, so the same
    // press is also handled as an ordinary one.
    if (d.autoSpin) {
        d.autoSpin = false;
        if (spinButton) spinButton->setNormalImage(Sprite::createWithSpriteFrameName("spin_normal.png"));
    }
    if (!d.leaderboardTutorialPending) spinStart();
}

void GameControllerView::autoSpinAction(Ref*) {
    toggleAutoSpin();
    spinStart();
}

void GameControllerView::bet_plusAction(Ref* sender) {
    playEffect("sound/menubuttonclick.mp3");
    GameData& d = data();
    const int top = maxBetStepForLevel(d.level, d.sneakPreviewMode != 0);
    if (d.betIndex < top) d.betIndex += 1;
    // This second test also pulls down an index that already stood above the limit, for example
    // after the limit itself has dropped. With a top of 12, index 11 goes to 12, 12 stays, and 15
    // becomes 12.
    if (d.betIndex > top) d.betIndex = top;
    betChanged(sender);
}

void GameControllerView::bet_minusAction(Ref* sender) {
    playEffect("sound/menubuttonclick.mp3");
    GameData& d = data();
    const int low = minBetStepForLocation(locationIndex);
    if (d.betIndex > low) d.betIndex -= 1;
    // The lower limit depends on the machine and not on the player's level. As with the plus
    // button, an index already outside the range is brought back to its edge.
    if (d.betIndex < low) d.betIndex = low;
    betChanged(sender);
}

void GameControllerView::betChanged(Ref* sender) {
    GameData& d = data();
    d.jackpotBetLevel = jackpotBetLevelFor(locationIndex, d.betIndex);
    updateBetButtons();
    d.selectedBet = d.currentBet = betLadderStake(d.betIndex);
    updateBetLabel(d.selectedBet);
    playEffect("sound/betpush.mp3");
    if (auto* button = dynamic_cast<Node*>(sender); button && button->getParent())
        addPS("Particles/PushBetButton.plist",
              convertToNodeSpace(button->getParent()->convertToWorldSpace(button->getPosition())));
    // States from kGameStatePrepared upwards are left alone, so a bet change cannot disturb a run.
    // Below it the balance is judged again, which lets a lower bet lead out of low credits: with
    // 80 credits, going from a stake of 100 to 50 gives kGameStateIdle.
    if (d.gameState < kGameStatePrepared) {
        d.currentBet = d.selectedBet;
        d.gameState = d.credits >= d.selectedBet ? kGameStateIdle : kGameStateLowCredits;
    }
    // The warning effect runs when the stake takes from 90% up to the whole of the balance. With
    // 1000 credits, stakes 900 to 1000 start it, while 899 and 1001 stop it.
    if (d.selectedBet >= 0.9 * d.credits && d.selectedBet <= d.credits) {
        startSpinOfFaithAnimation();
    } else {
        stopSpinOfFaithAnimation();
    }
    if (betPlusButton) betPlusButton->setEnabled(true);
    if (betMinusButton) betMinusButton->setEnabled(true);
    refreshTopPanelStatus();
}

void GameControllerView::doubleAction(Ref*) {
    clearWinLines();
    playEffect("sound/menubuttonclick.mp3");
    // Nothing is offered when a double game was already played for this run or there is no amount
    // to double. spinButtonPress clears wasDoubleGame when the next run starts.
    if (data().wasDoubleGame || doubleUpAmount == 0) return;
    disableAllButtons();
    if (gameFieldView) gameFieldView->stopIdleAnimation(2, nullptr, ValueVector());
}

void GameControllerView::newLevelTutorAction(Ref*) {
    if (tutorialWindow) tutorialWindow->removeFromParentAndCleanup(true);
    tutorialWindow = nullptr;
    tutorialButton = nullptr;
    presentLevelUp();
}

// ---- start of a run ----------------------------------------------------------------------------------

void GameControllerView::spinStart() {
    // An exit asked for earlier goes before a new run. allReelsDidStops makes the same test, so
    // the exit is taken at whichever of the two points comes first.
    if (pendingExit != 0) {
        exitGame(pendingExit == 1);
        return;
    }
    if (spinInProgress) return;
    clearWinLines();
    GameData& d = data();
    // A stake the balance cannot cover starts no run. The first time the player gets the hint to
    // lower the bet, and after that the shop.
    if (d.gameState == kGameStateLowCredits && d.currentBet > d.credits) {
        UserDefault* prefs = UserDefault::getInstance();
        if (prefs->getBoolForKey("firstLowerBetOffer")) {
            gotoShop(nullptr);
        } else {
            // The flag is written and flushed before the hint opens, so the hint is not repeated
            // even if the app closes while it is showing.
            prefs->setBoolForKey("firstLowerBetOffer", true);
            prefs->flush();
            showLowerBetTutorWindow();
        }
        return;
    }
    // The main generator is seeded once at start-up: re-seeding it here from the clock in whole
    // seconds would repeat the draws of two spins within one second.
    spinInProgress = true;
    setTargetCurrentWin(0, 0);
    if (gameFieldView) {
        gameFieldView->stopIdleAnimation(1, spinButton, ValueVector());
    } else {
        // Without a reels view there is no idle animation to stop, so the lock is released and the
        // press is handled at once.
        spinInProgress = false;
        spinButtonPress();
    }
}

// One press means one of three things, tested in this order: cut short a win presentation, stop
// the turning reels, or start a new run. checkNoMoney runs first because it may turn low credits
// back into idle, which the last case requires.
void GameControllerView::spinButtonPress() {
    clearWinLines();
    checkNoMoney();
    GameData& d = data();
    if (gameFieldView && gameFieldView->presentingLines) {
        if (gameFieldView->presentationAborted) return;
        gameFieldView->abortWinAnimation();
        // A skipped presentation jumps to its final amount. In a free-spin series the label shows
        // the series' win so far; otherwise it shows the balance with the win, so 500 credits and
        // a win of 40 give 540.
        totalLabelValue = d.bonusSpinStageOn ? d.freeSpinsWin : d.credits + d.totalWin;
        setWinLabelByCurrrentValue(0);
        return;
    }
    // The first press while the reels turn asks them to stop, and spinPressed remembers that the
    // view accepted it. A further press then fails this test and ends at the idle check below.
    if ((d.gameState == kGameStateSpinning || d.gameState == kGameStateFreeSpins) && !d.spinPressed) {
        if (gameFieldView && gameFieldView->stopAnimation()) {
            spinInProgress = true;
            d.spinPressed = true;
        }
        setSpinButtonStatus(1);
        return;
    }
    // A run starts from idle alone. Low credits that checkNoMoney could not clear end here too,
    // after its sound.
    if (d.gameState != kGameStateIdle || d.spinPressed) return;

    setSpinButtonStatus(2);
    // The clearing of the last series' win, still due when the player was quick, must not clear
    // the win of the run that starts now.
    unschedule("showFreeSpinsResultAction");
    d.wasDoubleGame = false;
    hideDoubleBtn();
    d.runMode = 0;
    d.currentBet = d.selectedBet;
    // A moving average in which the newest stake weighs 5%: an average of 100 and a stake of 200
    // give 95 + 10 = 105. The first stake is taken whole, since 0 stands for no average yet.
    d.wagerAverage = d.wagerAverage == 0 ? d.currentBet : 0.95 * d.wagerAverage + 0.05 * d.currentBet;
    if (d.worldMode != 4 && spinButton) orbFlightFromFieldPos(spinButton->getPosition(), 1, 0.7f);

    // Read before runPrepare, so the particle share below is measured against the balance the
    // player had at the press.
    const double creditsBefore = d.credits;
    if (!runPrepare()) return;

    // The count stops at 50. checkStageAndShowLevelUp compares it with 10 to decide whether the
    // player still needs the level-up hint.
    if (gameCount <= 49) gameCount += 1;
    if (ParticleSystemQuad* ps = makeParticle("Particles/SpinOfFaithUnder2.plist")) {
        const double bet = d.currentBet;
        // The number of particles is the stake's share of the balance in percent: 25 out of 200 is
        // 12.5, cut to 12. The clamp keeps at least one particle for tiny stakes and at most 100,
        // and an empty balance counts as 100 without dividing by zero.
        int percent = creditsBefore > 0 ? static_cast<int>(bet / creditsBefore * 100.0) : 100;
        percent = std::clamp(percent, 1, 100);
        ps->setTotalParticles(percent);
        ps->setScale(fScaleN);
        if (spinButton && interfacePanel) {
            ps->setPosition(spinButton->getPosition());
            interfacePanel->addChild(ps, 27);
        } else {
            addChild(ps, 27);
        }
        // The effect has been added to its parent by now, so this method gives up its own
        // reference and leaves the node to the scene.
        ps->release();
    }
    // Cleared before the reels start, because a value left at true would make the stop press of
    // this run fail its test in spinButtonPress.
    d.spinPressed = false;
    putDataAndAnimate();
}

void GameControllerView::checkNoMoney() {
    GameData& d = data();
    if (d.gameState != kGameStateLowCredits) return;
    // The balance may have grown since the state was set, for example through a purchase, so the
    // state is judged again before the press is refused.
    if (d.credits >= d.currentBet) {
        d.gameState = kGameStateIdle;
    } else {
        playEffect("sound/nomoneyatall.mp3");
    }
}

void GameControllerView::putDataAndAnimate() {
    GameData& d = data();
    d.gameState = kGameStateSpinning;
    // From here on an outcome exists that is not yet paid. finalizeRun and settleTriggeringLineWin
    // clear the flag, and settleRunOnLeave pays the run if the screen goes while it is still set.
    runToSettle = true;
    if (gameFieldView) gameFieldView->setGameField(&slotRules->currentField()[0][0], d.reelStrips, d.reelLengths, 0);
    playNomalRiskyOrFaith();
    const double bet = d.currentBet;
    // Extra XP for a bold run, beside the XP for won lines. At level index 4 risky mode gives 50.
    // Otherwise a stake above half of stake plus credits gives 25: a stake of 60 with 50 credits
    // left is more than 55.
    if (d.riskyMode) {
        addXPValue((d.level + 1) * 10);
    } else if (bet > 0.5 * (bet + d.credits)) {
        addXPValue((d.level + 1) * 5);
    }
    updateLevelLabel();
    if (gameFieldView) gameFieldView->beginAnimation(1);
    needShowLuckDelta = false;
}

void GameControllerView::playNomalRiskyOrFaith() {
    GameData& d = data();
    const double bet = d.currentBet;
    // The same more-than-half test as in putDataAndAnimate. Such a run has its two own sounds in
    // place of the reel sound, while risky mode keeps the reel sound.
    if (bet > 0.5 * (bet + d.credits) && !d.riskyMode) {
        playEffect("sound/riskyspin.mp3");
        playEffect("sound/spinoffaith.mp3");
    } else {
        startReelSound();
    }
}

// ---- reels stopped -------------------------------------------------------------------------------------

void GameControllerView::allReelsDidStops() {
    stopReelSound();
    if (pendingExit != 0) {
        exitGame(pendingExit == 1);
        return;
    }
    spinInProgress = false;
    GameData& d = data();
    // Jackpot XP and the streak check belong to paid spins, as free spins run in another state.
    // Three jackpot symbols give 498 units and four give 598; a pair gives 20. addXP then scales
    // the units by the stake.
    if (d.gameState == kGameStateSpinning) {
        const int jackpots = d.state.jackpotSymbolCount;
        if (jackpots > 2) {
            addXP(jackpots * 100 + 198);
        } else if (jackpots == 2) {
            addXP(20);
        }
        d.lastLinesResult = calcPaylinesResult(wonLines);
        checkKillStreak(d.lastLinesResult);
    }
    if (wonLines.empty()) {
        spinInProgress = true;
        // The view returns true when it has started an animation, and the run then waits with the
        // lock set. Otherwise nothing would carry the run on, so the lock is released and
        // continueDidStop is called directly.
        if (!gameFieldView || !gameFieldView->beginPreWinAnimation(ValueVector(), 1)) {
            spinInProgress = false;
            continueDidStop();
        }
        return;
    }
    // This must come before the big-win branch, which replaces the game state that the test reads.
    if (d.gameState == kGameStateSpinning || d.gameState == kGameStateFreeSpins) addXPForLines();
    // The big-win road needs a paid spin, a reels view and a win of at least five stakes: at a
    // stake of 100, 500 takes it and 499 does not. Everything else goes straight to the line
    // animation.
    if (d.totalWin < 5.0 * d.currentBet || d.gameState == kGameStateFreeSpins || !gameFieldView) {
        animateWonLines();
        return;
    }
    // kGameStateBigWin hides whether the run was a paid spin, so the real state is kept here.
    // continueDidStop does nothing in the big-win state and needs the earlier one back.
    tempGameState = d.gameState;
    d.gameState = kGameStateBigWin;
    spinInProgress = true;
    gameFieldView->flipAllWildsOnAnimaionFieldWithWonLines(wonLines);
    gameFieldView->winLinesAfterShake = 1;
    gameFieldView->beginShakeAnimationTime(0.8f, 2);
}

void GameControllerView::animateWonLines() {
    GameData& d = data();
    if (!wonLines.empty() && gameFieldView) gameFieldView->beginWinSparkUp();
    // The music is not faded between the spins of a series. The last free spin, with none left
    // after it, is treated like a paid one and fades from a win of two stakes.
    const bool seriesRunning = d.gameState == kGameStateFreeSpins && d.freeSpinsLeft > 0;
    if (!seriesRunning && d.totalWin >= 2.0 * d.currentBet) fadeMusicToPayouts();
    spinInProgress = true;
    if (!gameFieldView || !gameFieldView->beginPreWinAnimation(wonLines, 2)) animateWonLinesDo();
}

void GameControllerView::animateWonLinesDo() {
    GameData& d = data();
    runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { animateWonLinesDoAction1(); }), nullptr));
    CoinRain* rain = nullptr;
    const double bet = d.currentBet;
    if (d.bonusSpinStageOn) {
        // Inside a series the ratio comes from this spin's lines alone. Outside it comes from
        // totalWin and is tripled for the rain, so a win of 200 on a stake of 100 gives 6. Below
        // one stake there is no rain, and a null pointer goes to the reels view.
        const double r = bet > 0 ? calcPaylinesResult(wonLines) / bet : 0.0;
        if (r >= 1) {
            rain = CoinRain::initWithRatio(r);
            if (rain) {
                addChild(rain, 40);
                rain->setRunning(true);
            }
        }
    } else {
        const double r = bet > 0 ? d.totalWin / bet : 0.0;
        if (r >= 1) {
            rain = CoinRain::initWithRatio(3 * r);
            if (rain) addChild(rain, 40);
        }
    }
    if (gameFieldView) {
        gameFieldView->stopIdleAnimation(4, rain, wonLines);
    } else {
        continueDidStop();
    }
}

double GameControllerView::calcPaylinesResult(const ValueVector& lines) const {
    double sum = 0;
    for (const Value& entry : lines) sum += entryValue(entry, 0);
    return sum;
}

void GameControllerView::addXPForLines() {
    double units = 0;
    for (const Value& entry : wonLines) units += entryValue(entry, 1);
    // The units are the symbol counts of all won lines together, so a line of three and a line of
    // four give 7. The sum is a double and is clamped before it becomes an int.
    addXP(clampToInt32(units));
}

ValueVector GameControllerView::getArrayForPaylinesForSymbol(const std::vector<int>& first,
                                                             const std::vector<int>& second) {
    ValueVector out;
    // The first part fills exactly five places, padded with 0 or cut, so the second part begins at
    // index 5. For example {3, 7} and {1} give 3, 7, 0, 0, 0, 1.
    for (size_t i = 0; i < 5; ++i) out.emplace_back(i < first.size() ? first[i] : 0);
    for (int v : second) out.emplace_back(v);
    return out;
}

// Chooses the next step once the reels and the win presentation are done. In a series that is a
// new award, the next free spin or the closing of the series; after a paid spin it is the bonus
// game, the free spins or the settlement.
void GameControllerView::continueDidStop() {
    GameData& d = data();
    if (d.gameState == kGameStateFreeSpins) {
        if (d.state.freeSpinsAwarded > 0 && bonusSpinStage()) return;
        if (makeBonusSpin()) {
            decrementFreeSpinCounter();
            bonusSpinBegins();
        } else {
            continueAfterBonusSpins();
        }
        return;
    }
    if (d.gameState != kGameStateSpinning) return;
    // The bonus game goes before free spins won by the same run. They are not lost:
    // continueAfterBonusGame calls bonusSpinStage, which finds freeSpinsLeft still above 0.
    if (d.bonusGameWin > 0) {
        settleTriggeringLineWin();
        bonusGameBegin();
        return;
    }
    if (d.freeSpinsLeft > 0) {
        settleTriggeringLineWin();
        if (bonusSpinStage()) return;
    }
    const int feature = checkRiverState(locationIndex);
    if (feature == kFeatureWheel || feature == kFeatureMysteryGift) {
        showWheelWin(0);
    } else {
        showJackpotWin();
    }
    finalStage();
}

// The line win of a run that leads into a bonus game or a free-spin series is booked before the
// feature begins, as the run's own spin win (its jackpot bookings when it has three jackpot
// symbols); what the feature wins is booked apart when it ends. Nothing of the run is left for a
// later settlement to book again.
void GameControllerView::settleTriggeringLineWin() {
    GameData& d = data();
    runToSettle = false;
    const double lineWin = d.state.win;
    if (d.state.jackpotSymbolCount > 2) {
        // The three bookings enter the win both as a spin win and as a jackpot, and the correction
        // takes one of them back. For a win of 300 that is 300 + 300 - 300, so the balance grows
        // by 300.
        addCredit(lineWin, kCreditAddFromSpinWin, 2.0);
        addCredit(lineWin, kCreditAddFromJackpot, 0);
        addCredit(-lineWin, kCreditAddFromCorrection, 0);
    } else if (lineWin > 0) {
        addCredit(lineWin, kCreditAddFromSpinWin, lastEvaluationHadWild() ? 1.0 : 0.0);
    }
    // finalizeRun looks at both fields to find a jackpot to pay. Left standing, they would send
    // the same win through its jackpot branch a second time.
    d.state.win = 0;
    d.state.jackpotSymbolCount = 0;
    updateTotalNow();
}

void GameControllerView::settleRunOnLeave() {
    if (!runToSettle) return;
    GameData& d = data();
    if (d.bonusGameWin > 0 || d.freeSpinsLeft > 0) {
        // The line win now; the bonus game's win below; free spins stay for a later run.
        settleTriggeringLineWin();
        // With free spins alone, the line win just booked is also what totalWin would pay in
        // finalizeRun, so it is cleared. With a bonus game win, totalWin is left for finalizeRun.
        if (d.bonusGameWin <= 0) d.totalWin = 0;
    }
    bool wildLine = false;
    // No wheel popup opens on a screen that leaves: its win is paid as it would have paid it.
    if (finalizeRun(wildLine)) addCredit(d.totalWin, kCreditAddFromSpinWin, 1.0);
}

bool GameControllerView::lastEvaluationHadWild() const {
    for (const line_win& w : betHand->wins)
        if (!w.joker_positions.empty()) return true;
    return false;
}

// ---- features ------------------------------------------------------------------------------------------

void GameControllerView::bonusGameBegin() {
    GameData& d = data();
    clearWinLines();
    d.bonusGamesCount += 1;
    // The units grow with the bonus level: level 0 gives 2000 and level 2 gives 4000, before addXP
    // scales them.
    addXP(d.state.bonusLevel * 1000 + 2000);
    d.gameState = kGameStateBonusGame;
    hideDoubleBtn();
    const SlotField& field = slotRules->currentField();
    Animation* animation = AnimationCache::getInstance()->getAnimation("feature_animation");
    if (gameFieldView && gameFieldView->getAnimationField() && animation) {
        for (int row = 0; row < SlotRules::playedRows(); ++row)
            for (int reel = 0; reel < kReelCount; ++reel) {
                if (field[row][reel] != kSymbolBonus) continue;
                // The tag holds the cell's place: row 1, reel 3 is 2013. The lookup depends on the
                // animation field tagging its cells in the same way, and a cell that is not found
                // is skipped.
                Node* cell = gameFieldView->getAnimationField()->getChildByTag(2000 + row * 10 + reel);
                if (cell) cell->runAction(Animate::create(animation));
            }
    }
    runAction(Sequence::create(DelayTime::create(1.2f), CallFunc::create([this] { startBonusGameWaitStep(); }), nullptr));
    // Auto-spin ends when a bonus game begins, so the player has to switch it on again afterwards.
    if (d.autoSpin) toggleAutoSpin();
}

void GameControllerView::continueAfterBonusGame() {
    if (gameFieldView) gameFieldView->replaceReelsWithAnimationField(true);
    if (!bonusSpinStage()) finalStage();
}

bool GameControllerView::bonusSpinStage() {
    // False means that there are no free spins and nothing was changed, so the caller can go on to
    // another step.
    if (!checkBonusSpins()) return false;
    GameData& d = data();
    // When the series follows a bonus game, that game's win is booked now, before the free spins.
    // Both amounts are then set to 0, so the settlement after the series does not find them again.
    if (d.gameState == kGameStateBonusGame) {
        addToLuck(d.bonusGameWin);
        addCredit(d.bonusGameWin, kCreditAddFromBonusGame, 0);
        d.bonusGameWin = 0;
        d.totalWin = 0;
        updateTotalNow();
    }
    d.freeBonusSpinsGamesCount += 1;
    d.gameState = kGameStateBonusSpinStage;
    d.bonusSpinStageOn = true;
    totalLabelValue = 0;
    if (gameFieldView) gameFieldView->showBigSpinNumber(d.state.freeSpinsAwarded, 1);
    updateBetButtons();
    return true;
}

// More than a test: when free spins are left it also ends the kill streak and switches the rules
// to the free-spin configuration.
bool GameControllerView::checkBonusSpins() {
    GameData& d = data();
    if (d.freeSpinsLeft <= 0) return false;
    d.killStreakCount = 0;
    switchToFreeSpinConfigIfNedded();
    return true;
}

// Starts no spin; it tells continueDidStop whether one is left.
bool GameControllerView::makeBonusSpin() { return data().freeSpinsLeft > 0; }

void GameControllerView::bonusSpinBegins() {
    GameData& d = data();
    clearWinLines();
    d.spinPressed = false;
    d.runMode = 0;
    // A free spin draws its outcome here instead of through runPrepare, with the stake of the run
    // that won the series. The field goes to the view after the draw, so the reels stop on a
    // result that is already known.
    d.bonusSpinResult = oneRunWithBet(d.currentBet, 0);
    calcMaxReels();
    if (gameFieldView) gameFieldView->setGameField(&slotRules->currentField()[0][0], d.reelStrips, d.reelLengths, 0);
    d.gameState = kGameStateFreeSpins;
    runAction(Sequence::create(DelayTime::create(0.7f), CallFunc::create([this] { bonusSpinBeginsAction(); }), nullptr));
}

void GameControllerView::continueAfterBonusSpins() {
    if (gameFieldView) gameFieldView->switchToNormal();
    switchToMainInterface();
    // The result is shown before finalizeBonusSpins runs, because that method sets freeSpinsWin to
    // 0.
    showFreeSpinsResult(data().freeSpinsWin);
    finalizeBonusSpins();
    updateBetButtons();
}

void GameControllerView::finalizeBonusSpins() {
    GameData& d = data();
    const double x = d.freeSpinsWin;
    // As with a jackpot, the win is booked under two kinds and taken back once, so the balance
    // grows by x a single time.
    addCredit(x, kCreditAddFromSpinWin, 2.0);
    addCredit(x, kCreditAddFromFreeSpins, 0);
    addCredit(-x, kCreditAddFromCorrection, 0);
    // The series' win holds every free spin's win, the last one's jackpot or bonus lines too: the
    // run's closing settlement must find nothing of that spin left to book again.
    d.state.win = 0;
    d.state.jackpotSymbolCount = 0;
    d.state.bonusSymbolCount = 0;
    recordMachineResult(locationIndex, 10, static_cast<unsigned>(std::max<int>(0, d.freeSpinTriggerCount)), x,
                        d.selectedBet);
    d.killStreakCount = 0;
    restoreToDefaultConfigIfNeeded();
    totalLabelValue = d.credits;
    if (x > 0) needShowLuckDelta = true;
    d.bonusSpinStageOn = false;
    d.freeSpinsWin = 0;
    setTargetCurrentWin(0, 0);
    saveUserInfo();
}

// ---- end of a run ------------------------------------------------------------------------------------

void GameControllerView::finalStage() {
    bool wildLine = false;
    // True means the win is left for the wheel popup to pay and has not been booked; otherwise the
    // run is fully booked and the screen can return to idle.
    if (finalizeRun(wildLine)) {
        showWheelPopup(true);
    } else {
        switchToStageZero(true);
    }
}

bool GameControllerView::finalizeRun(bool& wildLine) {
    GameData& d = data();
    runToSettle = false;
    wildLine = false;
    const int played = betHand->number_of_played_lines();
    for (const line_win& w : betHand->wins) {
        // The stake is spread over the played lines: a stake of 100 with payout 7 on 20 lines
        // records 35. Widening the stake to 64 bits first keeps the product from overflowing an
        // int, and no played lines gives 0 instead of a division by zero.
        const double credits =
            played > 0 ? static_cast<double>(static_cast<int64_t>(d.currentBet) * w.payout / played) : 0.0;
        recordMachineResult(locationIndex, w.symbol, static_cast<unsigned>(std::max(0, w.count)), credits, d.selectedBet);
        // A line helped by wilds is recorded a second time under the wild symbol, with the number
        // of wilds as its count. These records are statistics; the payment follows below.
        if (!w.joker_positions.empty()) {
            recordMachineResult(locationIndex, kSymbolWild, static_cast<unsigned>(w.joker_positions.size()), credits,
                                d.selectedBet);
            wildLine = true;
        }
    }
    recordMachineResult(locationIndex, -1, 0, d.totalWin, d.selectedBet);

    bool wheelPays = false;
    // One branch pays the run, and their order decides which. Jackpot and bonus wins come before
    // the wheel test, so the wheel takes over line wins alone. With a stake of 100 and
    // promoMultiValue 20, the wheel begins at a win of 2000.
    if (d.state.jackpotSymbolCount > 2) {
        const double x = d.state.win;
        addCredit(x, kCreditAddFromSpinWin, 2.0);
        addCredit(x, kCreditAddFromJackpot, 0);
        addCredit(-x, kCreditAddFromCorrection, 0);
    } else if (d.state.bonusSymbolCount > 2) {
        const double x = d.bonusGameWin;
        addCredit(x, kCreditAddFromSpinWin, 2.0);
        addCredit(x, kCreditAddFromBonusGame, 0);
        addCredit(-x, kCreditAddFromCorrection, 0);
    } else if (d.totalWin > 0 && d.selectedBet > 0 && d.totalWin / d.selectedBet >= d.promoMultiValue) {
        wheelPays = true;
    } else {
        addCredit(d.totalWin, kCreditAddFromSpinWin, wildLine ? 1.0 : 0.0);
    }

    d.payAverage = d.payAverage == 0 ? static_cast<float>(d.totalWin)
                                     : static_cast<float>(0.95 * d.payAverage + 0.05 * d.totalWin);
    addToLuck(d.totalWin);
    if (checkRiverState(locationIndex) == kFeatureRiver) refreshTopPanelStatus();
    const int m = machineIndexForRow(locationIndex);
    // The profile is saved on every fifth spin of a machine that has an index. A negative index is
    // tested first because it must not reach the array.
    if (m >= 0 && d.machineSpins[m] % 5 == 0) saveUserInfo();
    return wheelPays;
}

void GameControllerView::switchToStageZero(bool runEnded) {
    GameData& d = data();
    enableAllButtons();
    if (runEnded) {
        const int file = countPeriodSpin(currentWin, d.currentBet);
        if (file != kNoReelRuleSwitch) initWithNewReelRule(file);
    }
    // Whole credits: the rounding is booked like every other credit change.
    const double rounded = d.credits < 1 ? std::floor(d.credits) : std::ceil(d.credits);
    if (rounded != d.credits) addCredit(rounded - d.credits, kCreditAddFromCorrection, 0);

    d.currentBet = d.selectedBet;
    d.gameState = d.credits >= d.currentBet ? kGameStateIdle : kGameStateLowCredits;
    updateTotalNow();

    if (runEnded) {
        if (d.freeSpinsWin == 0 && d.freeSpinsLeft == 0) showLastWinIfNeeded();
    } else {
        setTargetCurrentWin(0, 1.0f);
    }
    if (d.gameState == kGameStateIdle) {
        startWaitingAnimation();
        if (d.currentBet >= 0.9 * d.credits) startSpinOfFaithAnimation();
    }
    d.runMode = 0;
    // These values are cleared after showLastWinIfNeeded, which reads them to decide whether the
    // last win can be shown again.
    d.freeSpinsWin = 0;
    d.bonusGameWin = 0;
    wonLines.clear();

    if (runEnded) {
        // A level-up comes before the credits-over check and the offer, so they do not open on top
        // of each other. The offer is due at spin counts 85, 185, 285 and so on, and not during
        // auto-spin.
        if (checkStageAndShowLevelUp()) {
            hideDoubleBtn();
        } else if (checkAndShowCreditsOver() == 0 && d.spinCount % 100 == 85 && !d.autoSpin) {
            if (TrioOfferLayer* offer = TrioOfferLayer::create(0)) {
                offer->setOwner(this);
                addChild(offer, 100);
            }
        }
    }
    checkNewHabar();
    if (runEnded && d.stageNextCount == 1) {
        static const int kReviewLevels[] = {3, 7, 12, 19, 26, 32, 38, 44, 52, 60, 70};
        for (int level : kReviewLevels)
            if (d.level == level) lastRateCount = d.spinCount;
    }
    // Auto-spin goes on after one second, and just from idle, so it pauses when the credits run
    // low. While a level-up holds the spin lock, spinStart returns without a new run.
    if (d.autoSpin && d.gameState == kGameStateIdle)
        scheduleOnce([this](float) { spinStart(); }, 1.0f, "autoSpinNext");
}

void GameControllerView::showLastWinIfNeeded() {
    GameData& d = data();
    needShowLuckDelta = false;
    if (d.totalWin > 0 && !wonLines.empty() && d.bonusGameWin == 0 && d.freeSpinsWin == 0 && gameFieldView) {
        gameFieldView->showLastWin(wonLines, d.totalWin, d.currentBet, d.runMode != 0, d.riskyMode, d.XP - d.prevXP);
        // Moving prevXP up to XP makes the next display show the newly earned part: with XP at
        // 1200 and prevXP at 1150 this one showed 50.
        d.prevXP = d.XP;
        needShowLuckDelta = true;
    } else {
        if (gameFieldView) gameFieldView->beginIdleAnimation(0);
        setTargetCurrentWin(0, 0);
        setSpinButtonStatus(1);
    }
    if (!showDoubleBtnIfNeeded()) hideDoubleBtn();
    if (gameFieldView) gameFieldView->animateSpinEnded();
}

void GameControllerView::hideDoubleBtn() {
    if (!doubleButton) return;
    doubleButton->stopAllActions();
    doubleButton->removeFromParentAndCleanup(true);
    doubleButton = nullptr;
}

bool GameControllerView::checkStageAndShowLevelUp() {
    GameData& d = data();
    // checkStage does more than test: on true it has already raised the level, or opened the next
    // room in world mode 4.
    if (!checkStage()) {
        checkPromoCount();
        return false;
    }
    if (d.worldMode == 4) {
        if (HRUILayer* popup = HRUILayer::createHRUILayer(3)) {
            popup->setOwner(this);
            addChild(popup, 200, 200);
        }
        return true;
    }
    const double now = static_cast<double>(Clock::time());
    const PlayerSnapshot p = takePlayerSnapshot();
    MixPanel::logLevelUpEvent(p.credits, p.level, p.xp, p.purchaseTimes, p.totalMoneySpent, p.killStreakCount,
                              p.lastKillStreak, p.biggestWinX, p.playTime, d.spinCount, d.statueWinCount, d.featureWinCount,
                              d.jackpotWinCount, clampToInt32(d.moneyPayed), d.creditsFromTrigger, d.credit345,
                              d.wildCredit, 0, locationIndex, 0, clampToInt32(now - d.levelStartTime));
    // The time spent on the level was logged just above from the old start time, so the clock and
    // the per-level counters can be reset only now.
    d.levelStartTime = now;
    d.levelSpinWinCount = d.levelStatusWinCount = d.levelFeatureWinCount = d.levelJackpotWinCount = 0;
    d.levelStatueCredit = d.levelFeatureCredit = d.levelJackpotCredit = d.level345Credit = d.levelWildCredit = 0;
    // Holds back new runs while the level-up is being presented.
    spinInProgress = true;
    hideDoubleBtn();
    // checkStage has already raised the level, so the one just finished is one lower.
    const int levelBefore = d.level - 1;
    maxBetBeforeLevelUp = betLadderStake(maxBetStepForLevel(levelBefore, false));
    // The hint is for a player who leaves the first level within the first ten counted runs. Its
    // tap calls presentLevelUp, so both roads end in the same place.
    if (gameCount > 10 || levelBefore > 0) {
        presentLevelUp();
    } else {
        showNewLevelTutorWindow();
    }
    return true;
}

void GameControllerView::presentLevelUp() {
    if (gameFieldView) {
        gameFieldView->hideLastWinAfter(1);
        gameFieldView->stopIdleAnimation(0, nullptr, ValueVector());
    }
    runAction(Sequence::create(DelayTime::create(1.1f), CallFunc::create([this] { checkStageAndShowLevelUpAction1(); }),
                               nullptr));
}

// ---- XP ------------------------------------------------------------------------------------------------

void GameControllerView::addXP(int units) {
    GameData& d = data();
    const int level = d.level;
    // XP grows with the stake's share of the level's top stake, but not below a floor that sinks
    // by 0.01 per level. At level index 9 the floor is 0.8, so a quarter of the top stake still
    // earns 0.8 of the units. From index 80 on the floor is held at 0.1.
    const float f = static_cast<float>(d.currentBet) / static_cast<float>(topStakeOfLevel(level));
    const float a = 0.9f - 0.01f * static_cast<float>(level + 1);
    float factor = std::max(f, a);
    if (factor < 0.1f) factor = 0.1f;
    addXPValue(static_cast<double>(clampToInt32(static_cast<double>(factor) * units)));
    updateLevelLabel();
    gameProgressCountsUp();
}

void GameControllerView::gameProgressCountsUp() {
    GameData& d = data();
    const double needed = xpNeededForLevel(d.level);
    setMainProgressBar(needed > 0 ? d.XP / needed * 100.0 : 0.0, 0.3f);
}

bool GameControllerView::checkStage() {
    GameData& d = data();
    if (d.worldMode == 4) {
        const int unlock = hrRoomRowToUnlock(locationIndex, AchievementsLayer::getAchievementDoneCount(locationIndex), d);
        if (unlock < 0) return false;
        d.locationUnlocked[unlock] = true;
        return true;
    }
    const int level = std::clamp(d.level, 0, kLevelCount - 1);
    const double a = 0.9 - 0.01 * (level + 1);
    const int top = static_cast<int>(topStakeOfLevel(level));
    double step = std::max(a, static_cast<double>(top > 0 ? d.currentBet / top : 0));
    if (step < 0.1) step = 0.1;
    // The remainder is cut to a whole number: a count of 5 less a step of 0.8 is 4.2, which
    // becomes 4.
    d.stageNextCount = static_cast<int>(std::trunc(d.stageNextCount - step));
    if (d.XP < xpNeededForLevel(level)) {
        gameProgressCountsUp();
        return false;
    }
    const int stageLength = d.stageLength > 0 ? d.stageLength : 33;
    LevelAwardRatio = static_cast<double>(stageLengthForLevel(level, stageLength)) / stageLength;
    d.level = std::min(level + 1, kLevelCount - 1);
    const int reached = d.level + 1;
    const int t = d.scratch;
    int tierLevel = -1;
    // The next tier is due at level 8, then 13, 18 and so on in steps of five, with the last one
    // held at 299. From scratch 60 on there is no further tier and tierLevel stays -1. The
    // comparison uses the level counted from 1.
    if (t == 0) {
        tierLevel = 8;
    } else if (t * 5 <= 295) {
        tierLevel = std::min((t + 1) * 5 + 3, 299);
    }
    if (tierLevel > 0 && reached == tierLevel) d.scratch = t + 1;
    addXPValue(std::ceil(d.orbBonusPerStage * LevelAwardRatio));
    if (d.level % 100 == 99) addXP(10000);
    updateLevelLabel();
    setMainProgressBar(100, 0.3f);
    // A new level starts from zero, so XP above the requirement is not carried over. prevXP is
    // cleared with it, as the next XP difference would otherwise be negative.
    d.XP = 0;
    d.prevXP = 0;
    return true;
}

// locationIndex is a row of the location table, never a machine kind: the room row played is the
// row itself (row 0 outside the table), and the row it opens is the one after it.
int hrRoomRowToUnlock(int row, int achievementsDone, const GameData& d) {
    if (achievementsDone < 11) return -1;
    const int r = row >= 0 && row < GameData::kLocationRows ? row : 0;
    const LocationRecord* next = locationAt(r + 1);
    // The range test stands before the read of locationUnlocked, so the last row cannot lead past
    // the end of the array. A row that is already open also gives -1.
    if (!next || next->id == kMachineNone || r + 1 >= GameData::kLocationRows || d.locationUnlocked[r + 1]) return -1;
    return r + 1;
}

// ---- the outcome rules of the machine ---------------------------------------------------------------------

bool GameControllerView::runPrepare() {
    const bool accepted = slotRules->runPrepare();
    if (accepted) {
        wonLines = slotRules->wonLines;
    } else {
        // A refused run must not leave the lines of an earlier one behind, as the presentation
        // reads wonLines.
        wonLines.clear();
    }
    return accepted;
}

double GameControllerView::oneRunWithBet(int bet, int runMode) {
    const double win = slotRules->oneRunWithBet(bet, runMode);
    wonLines = slotRules->wonLines;
    return win;
}

void GameControllerView::calcMaxReels() { slotRules->calcMaxReels(); }
double GameControllerView::checkKillStreak(double win) { return slotRules->checkKillStreak(win); }
void GameControllerView::addToLuck(double amount) { slotRules->addToLuck(amount); }
void GameControllerView::switchToFreeSpinConfigIfNedded() { slotRules->switchToFreeSpinConfigIfNedded(); }
void GameControllerView::restoreToDefaultConfigIfNeeded() { slotRules->restoreToDefaultConfigIfNeeded(); }

void GameControllerView::initWithNewReelRule(int n) {
    GameData& d = data();
    slotRules->initWithNewReelRule(readReelRuleFile(n), needLoad);
    switchSize(playlinesCount);
    totalLabelValue = d.credits;
    // The reels view shows the field that the spins of this machine draw into.
    if (gameFieldView) {
        // The new rule may bring other strips and lengths, so the view is given them again
        // together with the field before the reels are set to their end position.
        gameFieldView->setGameField(&slotRules->currentField()[0][0], d.reelStrips, d.reelLengths, 0);
        gameFieldView->moveAllToEndPoint();
    }
    resetStakeAndLabels();
    finishMachineSetUp();
}

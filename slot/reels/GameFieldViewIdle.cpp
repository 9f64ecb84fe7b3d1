// The reels view outside an ordinary spin: leaving the idle state (for a spin, the double-up
// gamble, the won lines or the level start), the idle wave, the free-spins announcement and the
// start of a bonus game.
#include <cstdio>

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/ZVMaskedSprite.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "slot/features/CoinRain.h"
#include "slot/math/SlotSymbols.h"
#include "slot/reels/GameFieldView.h"
#include "slot/reels/GameFieldViewListener.h"
#include "slot/reels/GameFieldViewSupport.h"
#include "slot/reels/ReelGlobals.h"
#include "slot/reels/ReelRules.h"
#include "state/CreditLedger.h"
#include "state/GameData.h"

using namespace engine;
using fieldview::addOwnedParticle;
using fieldview::gameData;
using fieldview::rows;
using fieldview::uniform;

// ---- leaving the idle state ------------------------------------------------------------------------

void GameFieldView::stopIdleAnimation(int kind, Node* node, const ValueVector& lines) {
    (void)lines;
    // A wave start that is already pending is not unscheduled here. When it fires it finds
    // idleScheduled false in startIdleWave and stops there.
    unschedule(&GameFieldView::beginIdleAnimation);
    unschedule(&GameFieldView::idleAnimationDone);
    unschedule(&GameFieldView::addPSIdle);
    dropParticle(idleParticles);
    // Sprites are only reset when an idle wave was armed, so actions that others run on the field
    // go on otherwise.
    if (idleScheduled) {
        idleScheduled = false;
        if (animationField)
            for (Node* s : animationField->getChildren()) {
                s->stopAllActions();
                s->setOpacity(255);
            }
    }
    // Without a listener every kind ends here, with only the idle clean-up done.
    if (!screen) return;
    screen->disableAllButtons();
    screen->enableSpinAndPayTableButtons();
    GameData& data = gameData();
    switch (kind) {
        case 1:
            screen->setSpinInProgress(false);
            screen->spinButtonPress();
            // The spin press may have ended the slot screen's part in this view.
            if (screen && data.jackpotWinnerFlag != 1) screen->checkJackpotWin();
            break;
        case 2: {
            playEffect("sound/luckychallenge.mp3");
            screen->fadeMusicToLuckChallenge();
            // The amount is read once, before the debit, so the same figure is debited, stored and
            // staked: 50 gives a booking of -50, a luckValue of 50 and a gamble opened with 50.
            const double amount = screen->doubleUpAmount();
            // The stake leaves the credits through the ledger, which books nothing else for it.
            addCredit(-amount, kCreditAddFromCorrection, 0);
            data.luckValue = amount;
            data.wasDoubleGame = true;
            screen->openDoubleGame(amount);
            break;
        }
        case 4: {
            // A copy: the slot screen may empty its list while the cycle runs.
            const ValueVector won = screen->wonLines();
            // The cast yields null when node is null or is not a CoinRain, so the presentation
            // must accept a missing rain.
            makeAndBeginWinLinesAnimations(won, 1, dynamic_cast<CoinRain*>(node));
            break;
        }
        case 6:
            playEffect("sound/levelstart_feathers_appear.mp3");
            replaceAnimationFieldWithReels();
            // 0.4 s to the confetti, 1.5 s more, 0.2 s more to the end.
            scheduleOnce([this](float) { stopIdleAction1(); }, 0.4f, "levelStart1");
            scheduleOnce([this](float) { stopIdleAction2(); }, 1.9f, "levelStart2");
            scheduleOnce([this](float) { stopIdleAction3(); }, 2.1f, "levelStart3");
            break;
        // Other kinds still get the clean-up and the button changes made above.
        default:
            break;
    }
}

// Takes the common way out of the idle state, so pending idle callbacks are gone before the
// celebration begins.
void GameFieldView::levelStartAnimationCompletion() { stopIdleAnimation(6, nullptr, ValueVector()); }

void GameFieldView::stopIdleAction1() { addConfetty(); }

void GameFieldView::stopIdleAction2() {}

// Closes the sequence begun by kind 6: the resting field comes back and the idle wave is armed
// again.
void GameFieldView::stopIdleAction3() {
    // If a spin has started in the meantime, the reels must stay in view.
    if (isAnimating() == 0) replaceReelsWithAnimationField(true);
    if (screen && reels::levelStartEnablesButtons(gameData().level, isRich)) screen->enableAllButtons();
    beginIdleAnimation(0);
}

// ---- the idle wave -----------------------------------------------------------------------------------

void GameFieldView::beginIdleAnimation(float) {
    // idleScheduled keeps a second chain of waves from starting beside the first. A hidden field
    // means the reels are showing, so there is nothing to animate.
    if (idleScheduled || !animationField || !animationField->isVisible() || gameData().gameState >= 2) return;
    idleScheduled = true;
    if (uniform() > 0.5) {
        scheduleOnce(&GameFieldView::startIdleAnimationDiagonal, 2.0f);
    } else {
        scheduleOnce(&GameFieldView::startIdleAnimationUp, 2.0f);
    }
    // The same 2 s delay as the wave, so the particles appear with its first run.
    scheduleOnce(&GameFieldView::addPSIdle, 2.0f);
}

void GameFieldView::addPSIdle(float) {
    // Drops the previous system first, so the view holds at most one.
    dropParticle(idleParticles);
    if (ParticleSystemQuad* ps = makeParticle("Particles/Standby_CenterField.plist")) {
        idleParticles = ps;
        if (maskedReels) {
            maskedReels->addChild(ps);
        } else {
            addChild(ps);
        }
        // Gives back the creation reference; idleParticles and the parent node hold the system
        // from here on.
        ps->release();
    }
}

void GameFieldView::startIdleAnimationUp(float) { startIdleWave(false); }

void GameFieldView::startIdleAnimationDiagonal(float) { startIdleWave(true); }

void GameFieldView::startIdleWave(bool diagonal) {
    // The idle state ended while this start was pending. Its idleAnimationDone was unscheduled as
    // well, so idleRunning may still be set; the direct call clears it and, with idleScheduled
    // false, plans no further wave.
    if (!idleScheduled) {
        if (idleRunning) idleAnimationDone(0);
        return;
    }
    idleRunning = true;
    const int played = rows();
    // The step is the time of one half of the pulse: a sprite shrinks to 95% in a seconds and
    // grows back in another a. With realN at 0.5 the scale goes from 0.5 to 0.475 and back.
    const float a = static_cast<float>(reels::idleWaveStepSeconds(played));
    const float scale = static_cast<float>(realN);
    for (int row = 0; row < played; ++row) {
        for (int reel = 0; reel < reels::kReels; ++reel) {
            Sprite* s = fieldSprite(reel, row);
            if (!s) continue;
            s->setOpacity(255);
            const float d = static_cast<float>(reels::idleWaveDelay(diagonal, row, reel, played));
            s->runAction(Sequence::create(DelayTime::create(d),
                                          EaseSineInOut::create(ScaleTo::create(a, 0.95f * scale)),
                                          EaseSineInOut::create(ScaleTo::create(a, scale))));
        }
    }
    // Counted from the start of the wave, not from its last sprite: a step of 0.4 s gives 1.2 s.
    scheduleOnce(&GameFieldView::idleAnimationDone, 0.5f * a + 1);
}

// Keeps the idle state going: each finished wave draws the direction of the next and schedules it,
// until idleScheduled is cleared.
void GameFieldView::idleAnimationDone(float) {
    idleRunning = false;
    if (!idleScheduled) return;
    const bool diagonal = uniform() > 0.5;
    // For draws from 0 to 1 the pause lies between 2.5 and 2.3 s; a draw of 0.5 gives 2.4 s.
    const float wait = static_cast<float>(2.5 - 0.2 * uniform());
    if (diagonal) {
        scheduleOnce(&GameFieldView::startIdleAnimationDiagonal, wait);
    } else {
        scheduleOnce(&GameFieldView::startIdleAnimationUp, wait);
    }
    forseSetScaleToAnimationField();
}

// ---- the free-spins announcement ----------------------------------------------------------------------

void GameFieldView::showBigSpinNumber(int spins, int start) {
    // With fewer than three symbols on the field nothing is scheduled, and the count is zeroed so
    // that no old number remains.
    if (countOfSymbol(kSymbolFreeSpin) < 3) {
        bigSpinCount = 0;
        return;
    }
    bigSpinCount = spins;
    bigSpinStart = start;
    // First step of a timed chain: sprites after 0.5 s, banner preparation 3 s later, the banner
    // itself after another 0.3 s, 3.8 s in all.
    scheduleOnce(&GameFieldView::animateBigSpinSprites, 0.5f);
    playEffect("sound/freespinsbells.mp3");
}

void GameFieldView::animateBigSpinSprites(float) {
    // Checked again because the field may have changed during the delay; leaving here also cancels
    // the banner, which is scheduled at the end.
    if (countOfSymbol(kSymbolFreeSpin) < 3 || !animationField) return;
    const std::string path = locationAssetPath("Normal_Objects_Freespins_Big.png");
    Texture2D* picture = LocationAddImage(path);
    if (!picture) picture = TextureCache::getInstance()->addImage(path);
    const float scale = static_cast<float>(realN);
    // Counts pictures, not reels: symbols on reels 0, 2 and 4 get the tags 10000, 10001 and 10002.
    int k = 0;
    for (int reel = 0; reel < reels::kReels; ++reel) {
        if (isReel(reel, kSymbolFreeSpin) == 0) continue;
        // Fallback for a missing sprite. If a reel shows the symbol more than once, the lowest
        // index is overwritten and the last matching row sets the start point.
        Vec2 at = getItemPos(reel, 0);
        for (int row = 0; row < rows(); ++row) {
            Sprite* s = fieldSprite(reel, row);
            if (cellSymbol(row, reel) == kSymbolFreeSpin) {
                if (s) at = s->getPosition();
                if (s) s->runAction(Spawn::create(FadeOut::create(1), ScaleTo::create(1, 0.05f)));
            } else if (s) {
                s->runAction(FadeOut::create(1));
            }
        }
        Sprite* big = Sprite::createWithTexture(picture);
        big->setOpacity(0);
        big->setScale(0.005f * scale);
        if (big->getTexture()) big->getTexture()->setAntiAliasTexParameters();
        big->setPosition(at);
        animationField->addChild(big, 12, kBigSpinTagBase + k);
        ++k;
        // The 1 s wait lets the field sprites fade first. Growth and the move to mid-height take
        // another second, which leaves the picture at rest for 1 s before the banner step.
        big->runAction(Sequence::create(DelayTime::create(1),
                                        Spawn::create(FadeIn::create(1), ScaleTo::create(1, scale),
                                                      MoveTo::create(1, Vec2(getReelXPos(reel), winSize.height / 2)))));
    }
    if (screen) screen->clearWinLineDrawing();
    scheduleOnce(&GameFieldView::showBigSpinBanner, 3.0f);
}

void GameFieldView::showBigSpinBanner(float) {
    if (screen) {
        screen->disableAllButtons();
        screen->hideDoubleBtn();
    }
    switchToInversed();
    scheduleOnce([this](float) { showBigSpinBannerAction(); }, 0.3f, "bigSpinBanner");
}

void GameFieldView::showBigSpinBannerAction() {
    if (screen) screen->openFreeSpinsBanner(bigSpinCount);
}

void GameFieldView::invokeBigSpinEndBlock() {
    // Only an announcement made with start 1 leads into the free spins. The mark is cleared before
    // the listener is called, so a repeated call does nothing.
    if (bigSpinStart != 1) return;
    bigSpinStart = 0;
    if (!screen) return;
    screen->switchToFreeSpinInterface();
    screen->bonusSpinBegins();
}

// ---- the bonus-game start and small effects -------------------------------------------------------------

void GameFieldView::startBonusGameAnimations() {
    playEffect("sound/bonusgame.mp3");
    // The reference in reelsLayer keeps the layer alive after its removal; the cleanup stops its
    // actions and scheduled callbacks.
    if (reelsLayer) reelsLayer->removeFromParentAndCleanup(true);
    if (Node* overlay = levelOverlay()) overlay->runAction(FadeOut::create(0.5f));
    if (animationField) animationField->setVisible(false);
    if (frameLayer) frameLayer->setVisible(false);
    for (int i = 0; i < 4; ++i)
        if (Layer* l = getBarLayer(i)) l->setVisible(false);
}

void GameFieldView::addps1Block() {
    if (ParticleSystemQuad* ps = makeParticle("Particles/Awesome1.plist")) {
        ps->setPosition(Vec2(winSize.width / 2, winSize.height / 2));
        addOwnedParticle(this, ps, 24);
    }
}

void GameFieldView::playDooh() {
    // The last index goes into the draw and the result is kept for the next call. Indices start at
    // 0 and file numbers at 1, so index 2 plays islandooh3.
    lastDooh = reels::drawAvoiding(lastDooh, 6, [] { return uniform(); });
    char file[48];
    std::snprintf(file, sizeof file, "sound/islandooh%d.mp3", lastDooh + 1);
    playEffect(file);
}

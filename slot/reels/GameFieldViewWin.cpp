// The reels view's win presentation: the pre-win step and the wild flip, the line cycle with its
// frames, flashes, labels and bubbles, the pulsing bars, the closing step, the combo banner, the
// confetti and the swing labels.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "slot/features/CoinRain.h"
#include "slot/math/SlotSymbols.h"
#include "slot/reels/GameFieldView.h"
#include "slot/reels/GameFieldViewListener.h"
#include "slot/reels/GameFieldViewSupport.h"
#include "slot/reels/ReelGlobals.h"
#include "slot/reels/ReelRules.h"
#include "slot/reels/SymbolFrames.h"
#include "state/GameData.h"

using namespace engine;
using fieldview::addOwnedParticle;
using fieldview::gameData;
using fieldview::rows;
using fieldview::uniform;

namespace {

// Presents won lines on the reels as a chain of timed steps, and holds the sounds, labels and
// particles that go with them. The pre-win step plays symbol effects and wild flips, then asks the
// screen to go on; the line cycle runs nextLine, the symbol steps and the label step, which
// schedules nextLine again. The steps share currentLineIndex, symbolStep and stepTime, so a line
// is always advanced by one pending step. Raising presentationAborted makes the next nextLine
// close the cycle, and handBackAfterCycle returns control to the screen.
const BlendFunc kAdditive{GL_SRC_ALPHA, GL_ONE};

// Formats a single int into a 96-byte buffer; snprintf cuts longer text short instead of writing
// past the end.
std::string format(const char* f, int n) {
    char buf[96];
    std::snprintf(buf, sizeof buf, f, n);
    return buf;
}

// The dynamic_cast also covers a null node and a node that is no Sprite: both are left alone, so
// callers may pass a child lookup straight in.
void setFrame(Node* node, const char* frame) {
    if (auto* s = dynamic_cast<Sprite*>(node)) s->setSpriteFrame(frame);
}

// Scales to realN * to and back to realN, so the node ends at rest size whatever its scale was at
// the start. It takes twice the seconds given: pulse(cell, 1.2f, 0.3f) peaks after 0.3 s and is
// done after 0.6 s.
void pulse(Node* node, float to, float seconds) {
    if (!node) return;
    const float scale = static_cast<float>(realN);
    node->runAction(Sequence::create(ScaleTo::create(seconds, scale * to), ScaleTo::create(seconds, scale)));
}

}  // namespace

// ---- the pre-win step ------------------------------------------------------------------------------

bool GameFieldView::beginPreWinAnimation(const ValueVector& lines, int afterStep) {
    // Returns true when an effect was started that is worth waiting for. With afterStep above 0
    // the follow-up is then scheduled here (1 ends the run, 2 starts the line cycle). On false
    // nothing is scheduled and afterPreWinStep is untouched, so the caller has to go on by itself.
    const int played = rows();
    const reels::PreWinFlags flags = reels::preWinFlags(lines, outcomeField, played);

    // High symbols: a spark on each, at a random moment within half a second.
    double delayHigh = 0;
    if (flags.high.any()) {
        delayHigh = 0.25;
        for (int reel = 0; reel < reels::kReels; ++reel) {
            for (int row = 0; row < played; ++row) {
                const int s = cellSymbol(row, reel);
                if (!flags.high.at[row][reel] || s < 4 || s > 8) continue;
                Sprite* cell = fieldSprite(reel, row);
                if (!cell) continue;
                // The position is worked out now and copied into the callback, so the delayed
                // spark does not depend on the cell still being there when it fires.
                const Vec2 at = cell->getPosition() + frameLayer->getPosition() - Vec2(0, 4 * fScaleN);
                const double r = uniform() * 0.5;
                runAction(Sequence::create(DelayTime::create(static_cast<float>(r)),
                                           CallFunc::create([this, at] { makeAdvSymbolPSAt(at); })));
                if (r + 0.25 > delayHigh) delayHigh += r + 0.25;
            }
        }
        delayHigh -= 0.2;
    }

    // Low symbols: each plays its frames once in a batch above the field.
    double delayLow = 0;
    if (flags.low.any() && animationField) {
        SpriteBatchNode* batch = createReelSymbolsBatch(29);
        animationField->addChild(batch, 10);
        delayLow = 0.5;
        const float scale = static_cast<float>(realN);
        for (int reel = 0; reel < reels::kReels; ++reel) {
            for (int row = 0; row < played; ++row) {
                const int s = cellSymbol(row, reel);
                if (!flags.low.at[row][reel] || s < 0 || s > 3) continue;
                Sprite* cell = fieldSprite(reel, row);
                if (!cell) continue;
                const std::vector<SpriteFrame*> frames = animationArrayForSymbol(s);
                Sprite* player = frames.empty() ? Sprite::createWithSpriteFrameName(textureFileNames[s])
                                                : Sprite::createWithSpriteFrame(frames.front());
                player->setPosition(cell->getPosition());
                player->setScale(scale);
                batch->addChild(player);
                // The cell is hidden while the player sprite stands in for it at the same
                // position; the callback at the end of the player's sequence makes it opaque
                // again.
                cell->setOpacity(0);
                cell->setLocalZOrder(0);
                const double r = uniform() * 0.5;
                // The callback runs up to half a second and a whole animation later, so it holds
                // its own reference: the cell can leave the field meanwhile without the pointer
                // going stale.
                RefPtr<Sprite> keepCell(cell);
                FiniteTimeAction* play = nullptr;
                if (!frames.empty()) {
                    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f, 1);
                    animation->setRestoreOriginalFrame(true);
                    play = Animate::create(animation);
                }
                player->runAction(Sequence::create(DelayTime::create(static_cast<float>(r)), play,
                                                   CallFuncN::create([keepCell](Node* p) {
                                                       p->removeFromParentAndCleanup(true);
                                                       keepCell->setOpacity(255);
                                                   })));
                // The players overlap, so the latest one decides, not their sum. With random
                // starts of 0.1 and 0.3 s this gives 0.8, and 0.6 after the 0.2 s taken off below.
                delayLow = std::max(delayLow, r + 0.5);
            }
        }
        delayLow -= 0.2;
    }

    // The flip method does nothing while this flag is up, so it is lowered here to let the call
    // below scan the new lines.
    wildsFlipped = false;
    const double flipTime = flipAllWildsOnAnimaionFieldWithWonLines(lines);
    // The sum only tells whether anything was started. The effects run side by side, so the wait
    // is the longest of the three times.
    if (flipTime + delayHigh + delayLow > 0) {
        const double wait = std::max({0.0, flipTime, delayHigh, delayLow});
        if (afterStep > 0) {
            afterPreWinStep = afterStep;
            scheduleOnce([this](float) { performAfterScatterAnimationBlock(); }, static_cast<float>(wait),
                         "preWinAfterStep");
        }
        return true;
    }
    return false;
}

void GameFieldView::performAfterScatterAnimationBlock() {
    for (int reel = 0; reel < reels::kReels; ++reel)
        for (int row = 0; row < rows(); ++row)
            if (Sprite* s = fieldSprite(reel, row))
                if (s->getOpacity() != 255) s->runAction(FadeIn::create(0.1f));
    // The step is taken and cleared before the screen is called, so that a new pre-win step begun
    // from within that call keeps its own value. If there is no screen, the step is dropped.
    const int step = afterPreWinStep;
    afterPreWinStep = 0;
    if (!screen) return;
    if (step == 1) {
        // The flag goes down before continueDidStop, the same order as in handBackAfterCycle, so
        // the screen no longer counts as busy when it decides how to go on.
        screen->setSpinInProgress(false);
        screen->continueDidStop();
    } else if (step == 2) {
        screen->animateWonLinesDo();
    }
}

void GameFieldView::makeAdvSymbolPSAt(const Vec2& position) {
    if (ParticleSystemQuad* ps = addPSystemName("Particles/AdvancedSymbolWin.plist", position, 0.25f, true))
        ps->setLocalZOrder(18);
}

// Starts the flips and returns the seconds until the last one ends, or 0 when there is nothing to
// flip. The wildsFlipped latch is raised even if no cell turns out to be marked, so a further call
// returns 0 until beginPreWinAnimation lowers it.
float GameFieldView::flipAllWildsOnAnimaionFieldWithWonLines(const ValueVector& lines) {
    if (lines.empty() || wildsFlipped) return 0;
    wildsFlipped = true;
    const int played = rows();
    reels::CellGrid marked = reels::wildFlipCells(lines, outcomeField, played);
    // Cells without a sprite, or whose entry in animationFieldSymbols is 14, are struck out first,
    // so that the test below can return before any frame is looked up.
    for (int row = 0; row < reels::kMaxRows; ++row)
        for (int reel = 0; reel < reels::kReels; ++reel)
            if (marked.at[row][reel] && (!fieldSprite(reel, row) || animationFieldSymbols[row][reel] == 14))
                marked.at[row][reel] = false;
    if (!marked.any()) return 0;

    SpriteFrame* wild = SpriteFrameCache::getInstance()->getSpriteFrameByName(textureFileNames[kSymbolWild]);
    // The flips change the picture only after their delay, so each callback holds a reference to
    // the frame. The rectangle, rotation and size go into members, which the callback reads when
    // it runs.
    RefPtr<SpriteFrame> wildFrame(wild);
    wildFrameRect = wild->getRect();
    wildFrameRotated = wild->isRotated();
    wildFrameSize = wild->getOriginalSize();

    const float scale = static_cast<float>(realN);
    double delay = 0, longest = 0;
    for (int reel = 0; reel < reels::kReels; ++reel) {
        for (int row = 0; row < played; ++row) {
            // A mark alone is not enough: the cell's symbol must already be the wild in
            // cellSymbol. The flip only brings the picture into line with it.
            if (!marked.at[row][reel] || cellSymbol(row, reel) != kSymbolWild) continue;
            Sprite* s = fieldSprite(reel, row);
            if (!s) continue;
            // Half a turn to the edge, the wild's picture, half a turn back.
            auto* flip =
                Sequence::create(DelayTime::create(static_cast<float>(delay)), ScaleTo::create(0.17f, 0, scale),
                                 CallFuncN::create([this, wildFrame](Node* n) {
                                     auto* sprite = static_cast<Sprite*>(n);
                                     sprite->setSpriteFrame(wildFrame.get());
                                     sprite->setTextureRect(wildFrameRect, wildFrameRotated, wildFrameSize);
                                     // The cell is recovered from the sprite's tag, which counts
                                     // ten per row: 23 above the base is row 2, reel 3. The range
                                     // test keeps a sprite with some other tag from writing
                                     // outside animationFieldSymbols.
                                     const int cell = sprite->getTag() - kFieldCellTagBase;
                                     if (cell >= 0 && cell % 10 < reels::kReels && cell / 10 < reels::kMaxRows)
                                         animationFieldSymbols[cell / 10][cell % 10] = kSymbolWild;
                                 }),
                                 ScaleTo::create(0.17f, scale, scale));
            flip->setTag(kWildFlipActionTag);
            s->runAction(flip);
            // A flip takes two halves of 0.17 s. Starts are staggered by 0.025 to 0.125 s: with a
            // draw of 0.5 the second flip starts at 0.075 s and ends at 0.415 s, which becomes the
            // time returned.
            longest = std::max(longest, delay + 0.34);
            delay += uniform() * 0.1 + 0.025;
            SlotReel* r = getReel(reel);
            // The burst is shown only where the reel's sequence still holds another symbol, so
            // this must be read before replaceSymbolInAnimationSequence below overwrites it. That
            // replacement happens at once, while animationFieldSymbols follows in the middle of
            // the flip.
            if (r && r->getSymbolInAnimationSequence(row) != kSymbolWild) {
                if (ParticleSystemQuad* ps = makeParticle("Particles/FreeSpinsTransform.plist")) {
                    ps->setPosition(s->getPosition());
                    addOwnedParticle(animationField, ps, s->getLocalZOrder() + 1);
                }
            }
            if (r) r->replaceSymbolInAnimationSequence(row, kSymbolWild);
            playEffect("sound/wildflip.mp3");
        }
    }
    return static_cast<float>(longest);
}

// ---- the line cycle ----------------------------------------------------------------------------------

void GameFieldView::lineEndMusic() {
    if (!screen) return;
    const GameData& data = gameData();
    // Both conditions are needed: after the last free spin the state can still be free spins with
    // none left, and then the main music comes back.
    if (data.gameState == kGameStateFreeSpins && data.freeSpinsLeft > 0) {
        screen->fadeMusicToFreeSpins();
    } else {
        screen->fadeMusicToMain();
    }
}

// Ends a presentation. It is reached from nextLine after the last line or an abort, and directly
// from makeAndBeginWinLinesAnimations when there are no lines, so it must not rely on a cycle
// having run.
void GameFieldView::handBackAfterCycle() {
    if (coinRain) {
        if (!gameData().bonusSpinStageOn) {
            // A one-second shower; the stop runs on the rain itself, so that nothing the view does
            // meanwhile can leave the rain running.
            coinRain->setRunning(true);
            coinRain->runAction(Sequence::create(DelayTime::create(1.0f), CallFuncN::create([](Node* rain) {
                                                     if (auto* r = dynamic_cast<CoinRain*>(rain)) r->running = false;
                                                 })));
        } else {
            coinRain->setRunning(false);
        }
    }
    if (!screen) return;
    screen->updateTotalNow();
    screen->setSpinInProgress(false);
    lineEndMusic();
    // Called last, so that the total, the progress flag and the music are settled before the
    // screen goes on.
    screen->continueDidStop();
}

// Starts the cycle for the given lines. An empty list hands control back at once, and a call while
// a cycle is running leaves that cycle's lines as they are. The rain is kept for
// handBackAfterCycle and may be null.
void GameFieldView::makeAndBeginWinLinesAnimations(const ValueVector& lines, int mode, CoinRain* rain) {
    coinRain = rain;
    if (lines.empty()) {
        handBackAfterCycle();
        return;
    }
    if (!cyclingLines.empty() || presentingLines) return;
    presentationMode = mode;
    presentationAborted = false;
    presentingLines = true;
    presentedLines = lines;
    // This copy drives the cycle and is emptied at its end, which also marks the view as free for
    // the next one; presentedLines keeps its entries.
    cyclingLines = lines;
    currentLineIndex = -1;
    if (frameLayer) frameLayer->removeAllChildrenWithCleanup(true);
    labelWinTotal = 0;
    lastBubbleIndex = -1;

    const GameData& data = gameData();
    const int played = screen ? screen->playedLines() : 0;
    const int n = static_cast<int>(lines.size());
    double total = 0;
    int symbols = 0;
    for (const Value& entry : lines) {
        const reels::WonLine line = reels::readWonLine(entry);
        total += reels::lineCredits(data.currentBet, line.multiplier, played);
        symbols += line.count;
    }
    stepTimeDecrement = reels::stepTimeDecrement(n);
    stepTime = reels::kFirstStepTime;
    // The total label is given the sum of all lines at once and counts up over the cycle, whereas
    // the current-win label is moved line by line in continueWithWinLabel.
    if (screen) screen->countTotalLabelAdd(total, reels::cycleCountUpSeconds(symbols, n));

    setLineAllFirstTextures();
    nextLine();
    animateWonBars();

    // Any earlier fires are let go before new ones are stored; overwriting the two pointers would
    // leave the old systems burning with nothing left to stop them.
    stopWinFire();
    if (reels::winFireLit(total, data.currentBet)) {
        const Vec2 places[2] = {Vec2(0.5f * winSize.width, 0.17f * winSize.height),
                                Vec2(0.5f * winSize.width, 0.83f * winSize.height)};
        RefPtr<ParticleSystemQuad>* fires[2] = {&winFireBottom, &winFireTop};
        for (int i = 0; i < 2; ++i) {
            if (ParticleSystemQuad* ps = getPS("Particles/Win_Fire.plist", 1)) {
                ps->setScale(static_cast<float>(realX));
                ps->setPosition(places[i]);
                addChild(ps, 105);
                *fires[i] = ps;
            }
        }
    }
}

// Moves to the next line, or closes the cycle when the lines have run out or the presentation was
// aborted. An abort therefore takes effect here, between two lines.
void GameFieldView::nextLine() {
    currentLineIndex += 1;
    if (currentLineIndex < static_cast<int>(cyclingLines.size()) && !presentationAborted) {
        if (frameLayer) frameLayer->setVisible(true);
        const Value entry = cyclingLines[currentLineIndex];
        setLineContentAndBeginAnimation(entry);
        return;
    }
    // An empty list means that the cycle is already closed, so a late call cannot hand control
    // back twice. The abort flag raised next is also set at a normal end: nextWonBarsAnimation
    // reads it to fade the bars and stop the fires.
    if (cyclingLines.empty()) return;
    // The end of the cycle: hand control back once.
    presentationAborted = true;
    if (frameLayer) {
        frameLayer->setVisible(false);
        frameLayer->removeAllChildrenWithCleanup(true);
    }
    // The cycle's state is cleared before handBackAfterCycle, because that ends in the screen's
    // continueDidStop; a new presentation begun from there would be ignored while lines were still
    // held.
    cyclingLines.clear();
    presentingLines = false;
    reFadeInAnimationSprites();
    handBackAfterCycle();
}

// Sets up the frames, flashes and dimming for one line, then schedules the first symbol step after
// stepTime. The frame layer's children are found by tag and may be missing, hence the null tests.
void GameFieldView::setLineContentAndBeginAnimation(const Value& entry) {
    auto u = [] { return uniform(); };
    frameTextureIndex = reels::drawAvoiding(frameTextureIndex, 7, u);
    // The flash names begin at entry 9, while drawAvoiding counts from 0. The offset is taken off
    // and added back: a stored 12 goes in as 3, and a result of 5 is stored as 14.
    flashTextureIndex = 9 + reels::drawAvoiding(flashTextureIndex - 9, 7, u);
    const reels::WonLine line = reels::readWonLine(entry);
    const float scale = static_cast<float>(realN);
    const bool firstLine = currentLineIndex == 0;
    for (int k = 0; k < reels::kReels; ++k) {
        // k is the place in the line and reel the column it falls on. The order array is indexed
        // by place but rows by reel, so the two must not be swapped.
        const int reel = line.order[k];
        const int row = line.rows[reel];
        const int s = cellSymbol(row, reel);
        Node* frame = frameLayerChild(kFrameTagBase, reel, row);
        Node* flashA = frameLayerChild(kFlashATagBase, reel, row);
        Node* flashB = frameLayerChild(kFlashBTagBase, reel, row);
        if (flashA) {
            setFrame(flashA, framesTextureNames[flashTextureIndex]);
            flashA->setScale(scale);
        }
        if (frame) {
            // Cells showing the line's symbol or a wild get the frame drawn for this line; the
            // others on the line get entry 8.
            setFrame(frame, (s == line.symbol || s == kSymbolWild) ? framesTextureNames[frameTextureIndex]
                                                                   : framesTextureNames[8]);
            frame->setScale(scale);
        }
        symbolStep = 0;
        // Only the first place is lit here. The later ones are lit when continueWithWinSymbolsStep
        // reaches them, which is why that step skips k == 0.
        if (k == 0) {
            if (flashA) {
                flashA->setOpacity(255);
                flashA->runAction(FadeOut::create(static_cast<float>(2 * stepTime)));
            }
            if (flashB) {
                setFrame(flashB, framesTextureNames[flashTextureIndex]);
                flashB->setScale(scale);
            }
        } else if (flashA) {
            flashA->setOpacity(0);
        }
        // The steady flash marks the winning places only: a count of 3 lights k = 0, 1 and 2 and
        // blanks the rest.
        if (flashB) flashB->setOpacity(k < line.count ? 255 : 0);
        if (frame) {
            // Frames fade in for the first line only. On later lines they switch on at once, and
            // those shared with the line before were never faded out.
            if (firstLine) {
                if (frame->getOpacity() != 255) {
                    frame->stopAllActions();
                    frame->runAction(FadeTo::create(static_cast<float>(stepTime), 255));
                }
            } else {
                frame->setOpacity(255);
            }
        }
        for (int r = 0; r < rows(); ++r) {
            Sprite* cell = fieldSprite(reel, r);
            if (!cell) continue;
            // This also cuts off a pulse left from the previous line, possibly halfway. A dimmed
            // cell caught at the wrong size is therefore scaled back along with its fade.
            cell->stopAllActions();
            auto* fade = FadeTo::create(static_cast<float>(stepTime), r == row ? 255 : 128);
            if (r != row && (cell->getScaleX() != scale || cell->getScaleY() != scale)) {
                cell->runAction(Spawn::create(fade, ScaleTo::create(static_cast<float>(stepTime), scale)));
            } else {
                cell->runAction(fade);
            }
        }
    }
    scheduleOnce(&GameFieldView::continueWithWinSymbols, static_cast<float>(stepTime));
    playEffect("sound/payout-money.mp3");
}

void GameFieldView::continueWithWinSymbolsAction1() { continueWithWinSymbolsStep(); }

void GameFieldView::continueWithWinSymbols(float) { continueWithWinSymbolsStep(); }

// Handles the place symbolStep of the current line and schedules its own successor. With a count
// of 3 and a step time T, the places come at T, 2T and 3T after the line was set up and the label
// at 4T. The index test ends the chain if the cycle was closed in between.
void GameFieldView::continueWithWinSymbolsStep() {
    if (currentLineIndex < 0 || currentLineIndex >= static_cast<int>(cyclingLines.size())) return;
    const Value entry = cyclingLines[currentLineIndex];
    const reels::WonLine line = reels::readWonLine(entry);
    const int k = symbolStep;
    if (k >= line.count) return;
    if (screen) screen->draw_win_line(entry);

    const int reel = line.order[k];
    const int row = line.rows[reel];
    const float scale = static_cast<float>(realN);
    const float fadeSeconds = static_cast<float>(2 * stepTime);
    Node* frame = frameLayerChild(kFrameTagBase, reel, row);
    Node* flashA = frameLayerChild(kFlashATagBase, reel, row);
    Node* flashB = frameLayerChild(kFlashBTagBase, reel, row);
    if (flashA) setFrame(flashA, framesTextureNames[flashTextureIndex]);
    if (flashB) setFrame(flashB, framesTextureNames[flashTextureIndex]);
    if (k > 0 && flashA) {
        flashA->setOpacity(255);
        auto* fade = FadeOut::create(fadeSeconds);
        fade->setTag(10);
        flashA->runAction(fade);
    }
    const Vec2 p = getItemPos(reel, row);
    const bool last = k == line.count - 1;
    Sprite* sparkle = nullptr;
    // Only the last winning place gets the extra glow. Elsewhere sparkle stays null, which pulse
    // accepts.
    if (last && frameLayer) {
        sparkle = Sprite::createWithSpriteFrameName(framesTextureNames[17]);
        sparkle->setScale(scale);
        sparkle->setOpacity(128);
        sparkle->setPosition(p);
        sparkle->setBlendFunc(kAdditive);
        frameLayer->addChild(sparkle, -1, kSparkleTagBase + reel + 10 * row);
        auto* fade = Sequence::create(FadeOut::create(fadeSeconds), RemoveSelf::create(true));
        fade->setTag(10);
        sparkle->runAction(fade);
    }
    // stepTime changes only in the label step, so the places of one line are evenly spaced.
    if (last) {
        scheduleOnce([this](float) { continueWithWinLabel(); }, static_cast<float>(stepTime), "winLabel");
    } else {
        scheduleOnce([this](float) { continueWithWinSymbolsAction1(); }, static_cast<float>(stepTime), "winSymbol");
    }

    // The symbol itself, when the line won it: the wild's animation, and a pulse.
    const std::vector<reels::Cell> won = reels::wonCells(line, outcomeField, rows());
    // A place can be within the count without being among the won cells, so the list is searched.
    // A Cell is written row first, unlike fieldSprite and getItemPos, which take the reel first.
    const bool wonHere = std::find(won.begin(), won.end(), reels::Cell{row, reel}) != won.end();
    Sprite* cell = fieldSprite(reel, row);
    if (wonHere && cell) {
        const int s = cellSymbol(row, reel);
        const float t = static_cast<float>(stepTime);
        if (s == kSymbolWild)
            if (Animation* a = AnimationCache::getInstance()->getAnimation("wild_animation"))
                cell->runAction(Animate::create(a));
        // Symbols below the wild pulse, and a wild pulses when the line's symbol is below it. On a
        // line of wilds the wild only plays its animation, and symbols above the wild do neither.
        if (s < kSymbolWild || (s == kSymbolWild && line.symbol < kSymbolWild)) {
            pulse(cell, 1.2f, t);
            if (last) {
                pulse(frame, 1.1f, t);
                pulse(flashA, 1.1f, t);
                pulse(flashB, 1.1f, t);
                pulse(sparkle, 1.1f, t);
            }
        }
    }

    const Vec2 sparksAt = p + (frameLayer ? frameLayer->getPosition() : Vec2::ZERO);
    // The sparks are made faster as the steps get shorter: 0.15 s leaves the speed as it is, 0.3 s
    // halves it and 0.075 s doubles it. The test on stepTime avoids a division by zero.
    if (ParticleSystemQuad* sparks = addPSystemName("Particles/sparks1.plist", sparksAt, 0.6f, true))
        if (stepTime > 0) sparks->setSpeed(static_cast<float>(sparks->getSpeed() * 0.15 / stepTime));
    // The next step was scheduled above but runs later, so it sees the raised value.
    symbolStep += 1;
    playEffect("sound/payout-money.mp3");
}

// Shows the credits of the finished line and schedules the next one. Since nextLine is scheduled
// at the end, returning early for want of a screen leaves the cycle where it is.
void GameFieldView::continueWithWinLabel() {
    if (!screen) return;
    if (currentLineIndex < 0 || currentLineIndex >= static_cast<int>(cyclingLines.size())) return;
    const GameData& data = gameData();
    const reels::WonLine line = reels::readWonLine(cyclingLines[currentLineIndex]);
    // At least 1, because count - 1 is used as an index below.
    const int count = std::max(1, line.count);
    const int credits = reels::lineCredits(data.currentBet, line.multiplier, screen->playedLines());
    const int row = line.rows[count - 1];

    Vec2 anchor = getItemPos(count - 1, row);
    if (Node* frame = frameLayerChild(kFrameTagBase, count - 1, row)) anchor = frame->getPosition();
    anchor = anchor + (frameLayer ? frameLayer->getPosition() : Vec2::ZERO) - Vec2(0, 2);

    // The label's time depends on the line that follows, so its count is looked up ahead; after
    // the last line it is 0.
    const bool lastLine = currentLineIndex + 1 >= static_cast<int>(cyclingLines.size());
    const int nextCount = lastLine ? 0 : reels::readWonLine(cyclingLines[currentLineIndex + 1]).count;
    const float labelSeconds = static_cast<float>(reels::lineLabelSeconds(lastLine, nextCount, stepTime));

    const int b = reels::bubbleIndexFor(line.multiplier, lastBubbleIndex);
    // A negative index means no bubble for this multiplier. lastBubbleIndex moves only when a
    // bubble is really made, as it feeds the next choice.
    if (b >= 0) {
        const int kind = reels::bubbleKind(row, count);
        if (Sprite* bubble = getMultyBubbleIndex(b, kind)) {
            lastBubbleIndex = b;
            const Vec2 at = anchor + reels::bubbleOffset(kind, bubble->getContentSize().height, symbolHorizontalPlace);
            bubble->setPosition(at);
            addChild(bubble, 110);
            // The sound numbers run from 1 to 10 and wrap: index 12 plays number 3.
            playEffect(format("sound/multi_bubble_%d.mp3", b % 10 + 1));
            bubble->runAction(Sequence::create(DelayTime::create(0.18f), getAnimationForSwing(at, labelSeconds),
                                               RemoveSelf::create(true)));
            // Two sequences run on the bubble at once. This one pops it from nothing to 1.1 times
            // its size and back within 0.2 s, while the one above waits 0.18 s, swings the bubble
            // upwards and removes it.
            bubble->setScale(0);
            bubble->runAction(Sequence::create(ScaleTo::create(0.1f, fScaleN * 1.1f), ScaleTo::create(0.1f, fScaleN)));
        }
    }

    addSwingLabel(this, anchor, numberWithCommas(credits), labelSeconds, false);
    labelWinTotal += credits;
    // During a bonus stage the label follows the free-spins win. Otherwise it gets the sum so far:
    // lines of 50 and 20 credits set it to 50 and then 70.
    screen->setTargetCurrentWin(data.bonusSpinStageOn ? data.freeSpinsWin : labelWinTotal, labelSeconds);
    // The order matters: the fade uses the step time of the line just shown, and only then is
    // stepTime moved on, so the pause before nextLine already has the new length.
    fadeoutLineContent();
    stepTime = reels::nextStepTime(stepTime, stepTimeDecrement);
    playEffect("sound/payout-all.mp3");
    scheduleOnce([this](float) { nextLine(); }, static_cast<float>(stepTime), "winNextLine");
}

// Fades out what the next line does not need, so it must run while currentLineIndex still points
// at the finished line.
void GameFieldView::fadeoutLineContent() {
    if (cyclingLines.empty() || currentLineIndex < 0 || currentLineIndex >= static_cast<int>(cyclingLines.size()))
        return;
    const reels::WonLine line = reels::readWonLine(cyclingLines[currentLineIndex]);
    const bool hasNext = currentLineIndex + 1 < static_cast<int>(cyclingLines.size());
    const reels::WonLine next = hasNext ? reels::readWonLine(cyclingLines[currentLineIndex + 1]) : reels::WonLine();
    const float t = static_cast<float>(stepTime);
    for (int reel = 0; reel < reels::kReels; ++reel) {
        const int row = line.rows[reel];
        const int nextRow = hasNext ? next.rows[reel] : -1;
        // A cell shared with the next line stays lit, so it does not flicker. For rows 1, 1, 2
        // followed by 1, 0, 2 only the second reel fades. After the last line nextRow is -1, which
        // matches no row, so the whole line goes.
        if (row == nextRow) continue;
        if (Node* frame = frameLayerChild(kFrameTagBase, reel, row)) frame->runAction(FadeTo::create(t, 0));
        for (int base : {kFlashATagBase, kFlashBTagBase})
            if (Node* flash = frameLayerChild(base, reel, row))
                if (flash->getOpacity() != 0) flash->runAction(FadeTo::create(t, 0));
    }
    if (screen) screen->fadeOutWinLine(t);
}

// ---- the reel bars --------------------------------------------------------------------------------

void GameFieldView::animateWonBars() {
    // Stopping the bars' actions also ends the loop of an earlier presentation, because the repeat
    // hangs on bar 0's sequence; without that, two loops would drive the bars at once.
    if (!wonBars) return;
    for (Node* bar : wonBars->getChildren()) {
        bar->stopAllActions();
        bar->setOpacity(0);
    }
    // nextWonBarsAnimation toggles this before using it, so the first round runs with 0, the even
    // bars.
    wonBarsStart = 1;
    wonBars->setVisible(true);
    nextWonBarsAnimation();
}

void GameFieldView::nextWonBarsAnimation() {
    if (!wonBars) return;
    // The flag is read only at the start of a round, so the bars and fires can go on for up to 1.6
    // s after the cycle has closed.
    if (presentationAborted) {
        for (Node* bar : wonBars->getChildren()) bar->runAction(FadeTo::create(0.1f, 0));
        stopWinFire();
        return;
    }
    wonBarsStart = wonBarsStart ? 0 : 1;
    for (int i = 0; i < reels::kReels; ++i) {
        Node* bar = wonBars->getChildByTag(kWonBarTagBase + i);
        if (!bar) continue;
        // Neighbouring bars move in opposite directions. Both wonBarsStart and fade2 flip between
        // rounds and the two cancel out, so a bar keeps its rhythm: with fade2 at 255 an even bar
        // goes to 255, then 0, then 255 again. Only bar 0 carries the repeat, so one round starts
        // one successor.
        const int a = (i % 2 == wonBarsStart) ? fade2 : 255 - fade2;
        bar->runAction(Sequence::create(FadeTo::create(0.8f, static_cast<uint8_t>(a)),
                                        FadeTo::create(0.8f, static_cast<uint8_t>(255 - a)),
                                        i == 0 ? CallFunc::create([this] { nextWonBarsAnimation(); }) : nullptr));
    }
    fade2 = 255 - fade2;
}

// Stops the emission and lets the particles in flight burn out before the systems remove
// themselves. The references are dropped here, so calling it again does nothing.
void GameFieldView::stopWinFire() {
    for (RefPtr<ParticleSystemQuad>* fire : {&winFireBottom, &winFireTop}) {
        if (*fire) {
            (*fire)->stopSystem();
            (*fire)->setAutoRemoveOnFinish(true);
        }
        fire->reset();
    }
}

// ---- the closing step -------------------------------------------------------------------------------

void GameFieldView::showLastWin(const ValueVector&, double win, double bet, bool, bool, double) {
    const GameData& data = gameData();
    if (reels::reviewCheckDue(win, bet, data.stageNextCount))
        scheduleOnce([this](float) { showLastWinAction(); }, 4.0f, "askReview");
    if (screen) {
        // Zero seconds: the closing step sets the final win directly instead of counting up to it.
        screen->setTargetCurrentWin(win, 0);
        screen->setSpinButtonStatus(1);
    }
    reFadeInAnimationSprites();
    scheduleOnce(&GameFieldView::beginIdleAnimation, 3.0f);
    // The index is kept from 0 for the next draw, while the sound files are numbered from 1.
    lastClosingSound = reels::drawAvoiding(lastClosingSound, 2, [] { return uniform(); });
    playEffect(format("sound/yourwindisplay%d.mp3", lastClosingSound + 1));
    playDooh();
    if (screen) {
        screen->setSpinInProgress(false);
        screen->showJackpotWin();
    }
}

void GameFieldView::showLastWinAction() {
    const GameData& data = gameData();
    // This runs four seconds after the closing step, so the record is read afresh. More than 100
    // spins must have passed since the last request: with lastRateCount at 250, spin 350 is too
    // early and 351 is enough.
    if (data.stageNextCount == 1 || data.spinCount - lastRateCount <= 100) return;
    // The count moves on only when the request reports success; otherwise a later win can try
    // again.
    if (CommonUtiles::showAskReview(0, this, false)) lastRateCount = data.spinCount;
}

bool GameFieldView::hideLastWinAfter(float) { return true; }

void GameFieldView::beginWinSparkUp() { playEffect("sound/beforewin.mp3"); }

// Only raises the flag and plays the sounds. The current line still finishes its symbols and label
// before nextLine closes the cycle. The results sound is left out if the flag is already up, which
// is also the case after a normal end.
void GameFieldView::abortWinAnimation() {
    if (!presentationAborted) playEffect("sound/spin_results.mp3");
    playEffect("sound/spinstop.mp3");
    presentationAborted = true;
}

void GameFieldView::rainAction1(Node* rain) {
    if (auto* r = dynamic_cast<CoinRain*>(rain)) r->running = false;
}

// ---- labels and bubbles -------------------------------------------------------------------------------

void GameFieldView::addSwingLabel(Node* parent, const Vec2& position, const std::string& text, float seconds,
                                  bool popIn) {
    if (!parent) return;
    Label* label = Label::createWithBMFont("fonts/red1.fnt", text);
    label->setScale(fScaleN * 0.6f);
    label->setPosition(position);
    // The swing works with absolute positions, so it is built from the same position the label was
    // given; the label removes itself when it ends.
    label->runAction(Sequence::create(getAnimationForSwing(position, seconds), RemoveSelf::create(true)));
    // The pop-in replaces the scale set above: from 0.05 up to 0.6 and back to 0.5, taking a fifth
    // of the given seconds in all.
    if (popIn) {
        label->setScale(0.05f);
        label->runAction(
            Sequence::create(ScaleTo::create(0.1f * seconds, 0.6f), ScaleTo::create(0.1f * seconds, 0.5f)));
    }
    parent->addChild(label, 10);
}

// Builds a weaving rise with a fade. The ten curves take seconds / 6 each and so outlast the fade:
// with 0.6 s the node has vanished at 0.6 s, about 48 units up, but the action runs to 1.0 s and
// 80 units. Anything chained behind it, such as the removal, waits for the longer time.
FiniteTimeAction* GameFieldView::getAnimationForSwing(const Vec2& p, float seconds) {
    std::vector<FiniteTimeAction*> moves;
    float previousY = p.y;
    for (int i = 0; i < 10; ++i) {
        BezierConfig c;
        c.endPosition = Vec2(p.x, p.y + 8.0f * (i + 1));
        // The curves start and end straight above p; only the control points alternate one unit to
        // the right and left, which gives the swing.
        const float x = (i % 2 == 0) ? p.x + 1 : p.x - 1;
        c.controlPoint_1 = Vec2(x, previousY + 4);
        c.controlPoint_2 = Vec2(x, previousY + 4);
        moves.push_back(BezierTo::create(seconds / 6, c));
        previousY = c.endPosition.y;
    }
    return Spawn::create(
        Sequence::create(moves),
        Sequence::create(FadeTo::create(0.7f * seconds, 255), EaseSineIn::create(FadeOut::create(0.3f * seconds))));
}

Sprite* GameFieldView::getMultyBubbleIndex(int index, int kind) {
    Sprite* bubble = Sprite::createWithSpriteFrameName(format("multi_bubble%d", kind + 1));
    auto u = [] { return uniform(); };
    // Rounds to 0 through 7, with the two ends half as likely as the rest. f1 picks a font file,
    // whereas f2 is printed as a digit in the other font.
    const int f1 = static_cast<int>(uniform() * 7 + 0.5);
    const int f2 = reels::drawAvoiding(f1, 7, u);
    // The index starts at a factor of two: index 0 reads "2!" and index 3 reads "5!".
    Label* number = Label::createWithBMFont(format("fonts/multi_numbers%d.fnt", f1), format("%d!", index + 2));
    Label* times = Label::createWithBMFont("fonts/multi_x0to7.fnt", format("%d", f2));
    for (Label* l : {number, times}) {
        l->setAnchorPoint(Vec2(0, 0.5f));
        l->setScale(0.5f);
    }
    const float widthX = times->getContentSize().width * 0.5f;
    const float widthN = number->getContentSize().width * 0.5f;
    // Both labels are drawn at half size and anchored at their left edge, hence the halved widths.
    // With widths of 20 and 40 in a bubble 100 wide, w is 30, the times sign starts at 37.5 and
    // the number at 44; they overlap, and the sign lies on top.
    const float w = (widthX + widthN) / 2;
    const Size size = bubble->getContentSize();
    number->setPosition(Vec2(size.width / 2 - w / 2 + 0.9f * widthX / 2, size.height / 2));
    times->setPosition(Vec2(size.width / 2 - w / 2 + 0.25f * widthX / 2, size.height / 2));
    bubble->addChild(number, 0);
    bubble->addChild(times, 1);
    // Without this the fade in the swing would touch only the bubble's picture and leave the two
    // labels fully visible.
    bubble->setCascadeOpacityEnabled(true);
    return bubble;
}

// ---- combo banner, confetti, start bars ----------------------------------------------------------------

void GameFieldView::makeComboAnimationX(int, double, bool show, int ratio) {
    // Hiding needs no more than the sound, since the banner removes itself at the end of its own
    // sequence.
    if (!show) {
        playEffect("sound/combo-out.mp3");
        return;
    }
    const int level = reels::comboLevel(ratio);
    // The two-digit level names both the picture and the sound: level 3 uses frame "03" and
    // sound/win03.mp3.
    Sprite* banner = Sprite::createWithSpriteFrameName(format("%02d", level));
    banner->setScale(static_cast<float>(realN));
    playEffect(format("sound/win%02d.mp3", level));
    banner->setAnchorPoint(Vec2(0.5f, 0));
    addChild(banner, 25);
    // The bounding box includes the scale, so the scale must be set first. A banner 100 units high
    // starts with its lower edge at 150.
    banner->setPosition(Vec2(0.5f * winSize.width, 1.5f * banner->getBoundingBox().size.height));
    comboTarget =
        Vec2(0.5f * winSize.width,
             static_cast<float>(reels::comboVerticalCorrection(level) * symbolVerticalPlace + 0.5 * winSize.height));
    banner->runAction(Sequence::create(CallFunc::create([this] { addps1Block(); }),
                                       EaseSineOut::create(MoveTo::create(0.3f, comboTarget)), DelayTime::create(1.5f),
                                       FadeTo::create(0.15f, 0), RemoveSelf::create(true)));
    // The 0.3 s match the banner's move, so the bursts go off as it arrives. They are added at z
    // 24, just behind the banner at 25.
    runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this] { makeComboAnimationXAction4(); })));
    playEffect("sound/awesome.mp3");
}

void GameFieldView::makeComboAnimationXAction4() {
    const Vec2 centre(winSize.width / 2, winSize.height / 2);
    for (const char* file : {"Particles/Awesome_Burst_2.plist", "Particles/Awesome_Burst_3.plist"}) {
        if (ParticleSystemQuad* ps = makeParticle(file)) {
            ps->setPosition(centre);
            addOwnedParticle(this, ps, 24);
        }
    }
    fireworksSound();
}

void GameFieldView::fireworksSound() {
    lastFireworkSound = reels::drawAvoiding(lastFireworkSound, 4, [] { return uniform(); });
    playEffect(format("sound/firework%d.mp3", lastFireworkSound + 1));
}

void GameFieldView::addConfetty() {
    playEffect("sound/konfetti.mp3");
    // The confetti goes on the parent when there is one, so that it can also cover the view's
    // siblings; otherwise it is added to the view itself.
    Node* parent = getParent() ? getParent() : this;
    const struct {
        const char* file;
        Vec2 at;
    } pieces[3] = {{"Particles/KonfettiLeft.plist", Vec2(0.015f * winSize.width, 0.98f * winSize.height)},
                   {"Particles/KonfettiRight.plist", Vec2(0.985f * winSize.width, 0.98f * winSize.height)},
                   {"Particles/StarBurst_Center.plist", Vec2(winSize.width / 2, winSize.height / 2)}};
    for (const auto& piece : pieces) {
        if (ParticleSystemQuad* ps = makeParticle(piece.file)) {
            ps->setPosition(piece.at);
            addOwnedParticle(parent, ps, 100);
        }
    }
}

void GameFieldView::animateNormalLineStart() {
    if (!startBars) return;
    // Bars still running from an earlier start are stopped and blanked, so the sweep begins from
    // dark.
    for (Node* bar : startBars->getChildren()) {
        bar->stopAllActions();
        bar->setOpacity(0);
    }
    for (int i = 0; i < reels::kReels; ++i)
        if (Node* bar = startBars->getChildByTag(kStartBarTagBase + i))
            bar->runAction(Sequence::create(DelayTime::create(i / 112.0f), FadeIn::create(0.1f),
                                            DelayTime::create(0.1f), FadeOut::create(0.5f)));
    startBars->setVisible(true);
    // With five reels the last bar starts at 4 / 112 s and takes 0.7 s, so it is dark at about
    // 0.736 s; the bars are hidden 0.1 s after that. A change to the times above has to be carried
    // over here.
    scheduleOnce(&GameFieldView::hideStartBars, 0.835714f);
}

// Returns a shuffled copy and leaves the list as it is. Five passes swap each position with a
// random one, so three entries get 15 tries. An empty list returns early, as the remainder by n
// would divide by zero.
ValueVector GameFieldView::shuffleArray(const ValueVector& list) {
    ValueVector copy = list;
    const long n = static_cast<long>(copy.size());
    if (n == 0) return copy;
    for (long i = 0; i < 5 * n; ++i) {
        const long a = i % n, b = lrand48() % n;
        if (a != b) std::swap(copy[a], copy[b]);
    }
    return copy;
}

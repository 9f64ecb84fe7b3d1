/*
 * Runs one reel as a strip of symbol sprites sliding down past the window, with a sharp copy shown
 * at rest and a blurred copy drawn in its place at speed. setData hands over the result,
 * prepareAnimationWithDelay rebuilds both strips and stores the movement, and beginAnimation
 * starts it, so they must be called in that order. A spin ends through removeAllHiddenSprites
 * after its full run, or through stopAnimation and cleanupFromStop, and both routes tell the
 * owner. Sequence index 0 is the top of the strip, so result row k sits at index k + 1 and is
 * found by that tag.
 */
#include "slot/reels/SlotReel.h"

#include <cmath>
#include <cstdio>

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Actions.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/Texture2D.h"
#include "slot/math/SlotSymbols.h"
#include "slot/reels/Number.h"
#include "slot/reels/ReelGlobals.h"
#include "slot/reels/ReelRules.h"
#include "slot/reels/SymbolFrames.h"

using namespace engine;

namespace {

// The visible rows of the machine, within what the result column holds.
int reelRows() { return playlinesCount < 1 ? 1 : (playlinesCount > 4 ? 4 : playlinesCount); }

float rowPitch() { return static_cast<float>(symbolVerticalPlace); }

// Flash sprites share the strips with the symbols, whose tags start at kStripTagBase, so this
// half-open range is what tells them apart.
bool isFlashTag(int tag) { return tag >= SlotReel::kFlashTagFirst && tag < SlotReel::kStripTagBase; }

// Returns a separate list because the callers remove children while they walk through it.
std::vector<Node*> flashSprites(SpriteBatchNode* strip) {
    std::vector<Node*> found;
    if (!strip) return found;
    for (Node* c : strip->getChildren())
        if (isFlashTag(c->getTag())) found.push_back(c);
    return found;
}

}  // namespace

// A downloaded location without its zip has no sheet: the batch then stands on the engine's
// placeholder, so that the reels work without their art.
SpriteBatchNode* createReelSymbolsBatch(int capacity) {
    const std::string path = reelSymbolsSheetPath("png");
    if (SpriteBatchNode* b = LocationCreateSpriteBatchNode(path, capacity)) return b;
    return SpriteBatchNode::create(path, static_cast<size_t>(capacity > 0 ? capacity : 1));
}

SlotReel* SlotReel::create() { return createObject<SlotReel>(); }

SlotReel::~SlotReel() {
    if (preparedAction) preparedAction->release();
    if (sharpStrip) sharpStrip->release();
    // The blurred strip is a child of the reel just during a blurred draw, so its sprites are
    // cleaned up here by hand.
    if (blurredStrip) {
        blurredStrip->removeAllChildrenWithCleanup(true);
        blurredStrip->release();
    }
}

bool SlotReel::init() {
    if (!Layer::init()) return false;
    reelStrip = nullptr;
    sharpStrip = nullptr;
    blurredStrip = nullptr;
    animating = false;
    setAnchorPoint(Vec2::ZERO);
    // Marks the rest position as not yet known; setPosition fills it in.
    homePosition = Vec2(-1, -1);
    const int rows = reelRows();
    // One symbol more than the window above and one below, so that index 1 is the top visible row
    // here as it is after a spin.
    animationSequence.assign(rows + 2, 0);
    // A uniform value below 1 gives symbols 0 to 8, which keeps the wild and the feature symbols
    // out of the opening picture.
    for (int& id : animationSequence) id = static_cast<int>(std::floor(9 * Random::effectUniform()));
    for (int& id : resultColumn) id = 0;
    constructReelByAnimationSequence();
    stopping = false;
    scheduleUpdate();
    flashEnabled = true;
    return true;
}

// The first placement becomes the rest position to which every rebuilt strip returns; later moves,
// including those of a spin, leave it alone. Internal placement goes through Node::setPosition so
// that it is not taken for that first one.
void SlotReel::setPosition(const Vec2& p) {
    Node::setPosition(p);
    if (homePosition.x == -1 && homePosition.y == -1) homePosition = p;
}

void SlotReel::setData(const int* column, const int* strip, int stripLength) {
    if (animating) return;
    const int rows = reelRows();
    for (int k = 0; k < rows; ++k) resultColumn[k] = column ? sanitizeSymbol(column[k]) : 0;
    // The pointer is kept, not the contents, so the strip must stay alive until the next spin has
    // been prepared.
    reelStrip = strip;
    reelStripLength = stripLength;
}

// ---- the strip ----

Sprite* SlotReel::makeStripSprite(int index, bool blurred) {
    const int id = sanitizeSymbol(animationSequence[index]);
    Sprite* s = Sprite::createWithSpriteFrameName(symbolFrameName(id, blurred));
    s->setScale(static_cast<float>(realN));
    // Scatter and bonus symbols are drawn above their neighbours.
    s->setLocalZOrder(id == kSymbolFreeSpin || id == kSymbolBonus ? 1 : 0);
    if (!blurred) {
        if (s->getTexture()) s->getTexture()->setAntiAliasTexParameters();
        // getSymbolIndexForSpriteAtResultLine reads the symbol back from this box, so the sharp
        // sprites alone need one.
        s->setUserObject(Number::create(id));
    }
    return s;
}

// Throws away both strips and builds them anew from animationSequence, then puts the reel back at
// its start. It does nothing during a spin, whose movement depends on the current strip.
void SlotReel::constructReelByAnimationSequence() {
    if (animating) return;
    if (sharpStrip) {
        sharpStrip->removeAllChildrenWithCleanup(true);
        sharpStrip->removeFromParentAndCleanup(true);
        sharpStrip->release();
        sharpStrip = nullptr;
    }
    if (blurredStrip) {
        blurredStrip->removeAllChildrenWithCleanup(true);
        blurredStrip->removeFromParentAndCleanup(true);
        blurredStrip->release();
        blurredStrip = nullptr;
    }
    const int length = static_cast<int>(animationSequence.size());
    const float pitch = rowPitch();
    setContentSize(Size(symbolSize.width, length * pitch));
    sharpStrip = createReelSymbolsBatch(length);
    sharpStrip->retain();
    blurredStrip = createReelSymbolsBatch(length);
    blurredStrip->retain();
    makeAllBatch();
    // The blurred strip is deliberately not added here: visit attaches it for the length of one
    // draw, and until then the reference taken above keeps it alive.
    addChild(sharpStrip);
    Node::setPosition(homePosition);
    // With 6 symbols on 4 rows, index 1 lies 5 rows up in the strip, and this shift brings it to 4
    // rows above home, the place of the top result row.
    moveOneSpriteDown();
    // Without this the jump back to the start would count as movement in the next update and give
    // a false blur speed.
    lastPositionY = getPositionY();
}

void SlotReel::makeAllBatch() {
    const int length = static_cast<int>(animationSequence.size());
    const float pitch = rowPitch();
    sharpStrip->setContentSize(getContentSize());
    blurredStrip->setContentSize(getContentSize());
    for (int i = 0; i < length; ++i) {
        // Index 0 is highest, so sliding the reel down brings lower indexes into view and the
        // result comes last.
        const Vec2 at(0, length * pitch - i * pitch);
        Sprite* sharp = makeStripSprite(i, false);
        sharp->setPosition(at);
        sharpStrip->addChild(sharp, sharp->getLocalZOrder(), kStripTagBase + i);
        Sprite* blurred = makeStripSprite(i, true);
        blurred->setPosition(at);
        blurredStrip->addChild(blurred, blurred->getLocalZOrder(), kStripTagBase + i);
    }
}

void SlotReel::moveOneSpriteDown() { Node::setPosition(Vec2(getPositionX(), getPositionY() - rowPitch())); }

// ---- a spin ----

void SlotReel::prepareAnimationWithDelay(float delay, int extra, float speed, int mode) {
    (void)mode;
    // Writing the speed test as a negation also turns away NaN, and speed is a divisor further on.
    if (animating || !reelStrip || reelStripLength <= 0 || !(speed > 0)) return;
    const int rows = reelRows();
    // What is on screen now stays on screen when the spin starts.
    int shown[4] = {};
    for (int k = 0; k < rows; ++k)
        shown[k] = (k + 1) < static_cast<int>(animationSequence.size()) ? animationSequence[k + 1] : 0;

    const int length = reels::spinSequenceLength(extra < 0 ? 0 : extra, rows);
    animationSequence.assign(length, 0);
    // The filler symbols come from the start of the machine's strip; a strip shorter than the
    // spin is read again from its start.
    for (int i = 0; i < length; ++i) animationSequence[i] = sanitizeSymbol(reelStrip[i % reelStripLength]);
    // With 24 symbols on 4 rows the old picture goes to indexes 19 to 22 and the result to 1 to 4,
    // leaving 0 and 23 as filler beyond the window. From two extra symbols on, the pictures do not
    // overlap; below that the result overwrites part of the old one.
    for (int k = 0; k < rows; ++k) {
        animationSequence[length - rows - 1 + k] = shown[k];
        animationSequence[1 + k] = resultColumn[k];
    }
    spinDuration = length / speed;
    constructReelByAnimationSequence();
    makeAnimationDefaultDelay(delay, speed);
    flashEnabled = true;
}

// Stores the movement without running it, so that beginAnimation can start it later. For 24
// symbols on 4 rows the long move is 17 rows and takes 1.2 * 21 / speed seconds.
void SlotReel::makeAnimationDefaultDelay(float delay, float speed) {
    const int length = static_cast<int>(animationSequence.size());
    const int rows = reelRows();
    const float pitch = rowPitch();
    const float longMove = reels::spinLongMoveRows(length, rows) * pitch;
    const float t = (length - 3) / speed;
    // The pace leaves out the factor 1.2 of the long move; stopAnimation uses it to time its final
    // slide.
    secondsPerPoint = longMove > 0 ? t / longMove : 0;
    // The five short moves add up to exactly one row down (-0.5 - 0.5 + 0.05 - 0.1 + 0.05),
    // dipping slightly past the rest place and back. Any change to them must keep that sum, or the
    // result rows stop off the grid and totalTravel no longer fits.
    auto* sequence = Sequence::create(
        DelayTime::create(delay), MoveBy::create(1.2f * t, Vec2(0, -longMove)),
        CallFunc::create([this] { makeAnimationMegaDelayAction(); }), MoveBy::create(0.025f, Vec2(0, -0.5f * pitch)),
        MoveBy::create(0.025f, Vec2(0, -0.5f * pitch)), MoveBy::create(0.04f, Vec2(0, 0.05f * pitch)),
        MoveBy::create(0.12f, Vec2(0, -0.1f * pitch)), MoveBy::create(0.13f, Vec2(0, 0.05f * pitch)));
    sequence->setTag(kSpinActionTag);
    if (preparedAction) preparedAction->release();
    preparedAction = sequence;
    // The reel needs its own reference, as the action may wait some time before it is run.
    preparedAction->retain();
    totalTravel = -(longMove + pitch);
}

// Each prepared movement can be started once: the pointer is cleared here, and a further call does
// nothing until another spin is prepared.
void SlotReel::beginAnimation() {
    if (preparedAction) {
        animating = true;
        stopping = false;
        auto* run = Sequence::create(preparedAction, CallFunc::create([this] { removeAllHiddenSprites(); }));
        run->setTag(kSpinActionTag);
        runAction(run);
    }
    if (preparedAction) {
        preparedAction->release();
        preparedAction = nullptr;
    }
}

// Jumps by the whole travel in one step, so it lands on the result only when the reel stands at
// the start of the prepared spin.
void SlotReel::moveToEndPosition() {
    Node::setPosition(Vec2(getPositionX(), getPositionY() + static_cast<float>(totalTravel)));
}

void SlotReel::dropBlurredStrip() {
    if (!blurredStrip) return;
    blurredStrip->removeAllChildrenWithCleanup(true);
    if (blurredStrip->getParent()) blurredStrip->removeFromParentAndCleanup(false);
    blurredStrip->release();
    blurredStrip = nullptr;
}

// Closes a spin that ran its full length. The reel is marked at rest before the owner is told, and
// stopping stays set until beginAnimation clears it.
void SlotReel::removeAllHiddenSprites() {
    if (stopping) {
        std::printf("remove unil stoping - !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
        return;
    }
    if (!animating) {
        std::printf("stop while not animating - !!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!\n");
        return;
    }
    dropBlurredStrip();
    animating = false;
    stopping = true;
    if (owner) owner->stopAnimationReel(this);
}

// Sends a squash up the reel from the sprite just below the window: on 4 rows five sprites start
// 0.08 s apart, and the last one finishes after 0.5 s. A missing sprite still uses up its delay,
// which keeps the rhythm even.
void SlotReel::squashAnimation() {
    if (!sharpStrip) return;
    const int rows = reelRows();
    const float scale = static_cast<float>(realN);
    float delay = 0;
    for (int tag = kStripTagBase + 1 + rows; tag >= kStripTagBase + 1; --tag) {
        if (Node* s = sharpStrip->getChildByTag(tag)) {
            s->runAction(Sequence::create(DelayTime::create(delay),
                                          ScaleTo::create(0.08f, 1.02f * scale, 0.96f * scale),
                                          ScaleTo::create(0.1f, scale)));
        }
        delay += 0.08f;
    }
}

void SlotReel::makeAnimationMegaDelayAction() {
    if (owner) owner->bounceAnimationBeginsReel(this);
    squashAnimation();
}

void SlotReel::bounceBegin() {
    if (owner) owner->bounceAnimationBeginsReel(this);
}

// Cuts a running spin short by bringing the result to the window instead of the window to the
// result. When fewer than 6 rows remain beyond the measuring window, the normal run goes on.
void SlotReel::stopAnimation() {
    if (!animating || stopping) return;
    unscheduleUpdate();
    const int rows = reelRows();
    const float pitch = rowPitch();
    const int length = static_cast<int>(animationSequence.size());
    const reels::QuickStopPlan plan = reels::planQuickStop(getPositionY(), homePosition.y, pitch, length, rows);
    if (plan.stops) {
        allFlashHide();
        // Set before the actions are stopped, and it also turns away a second call while the final
        // slide is running.
        stopping = true;
        bounceBegin();
        stopAllActions();
        // The result sprites take the places of the sprites n .. n - R, just above the window;
        // every place is read before any sprite moves.
        const int n = plan.firstIndex;
        for (SpriteBatchNode* strip : {sharpStrip, blurredStrip}) {
            if (!strip) continue;
            // Room for the result rows and the symbol above them, five places at the 4 rows that
            // reelRows allows at most.
            Vec2 places[5];
            bool found[5] = {};
            for (int j = 0; j <= rows; ++j) {
                if (Node* s = strip->getChildByTag(kStripTagBase + n - j)) {
                    places[j] = s->getPosition();
                    found[j] = true;
                }
            }
            for (int j = 0; j <= rows; ++j)
                if (n - j > rows) strip->removeChildByTag(kStripTagBase + n - j, true);
            for (int j = 0; j <= rows; ++j)
                if (found[j])
                    if (Node* s = strip->getChildByTag(kStripTagBase + rows - j)) s->setPosition(places[j]);
        }
        const float seconds = static_cast<float>(plan.timeRows * pitch * secondsPerPoint);
        runAction(Sequence::create(MoveBy::create(seconds, Vec2(0, -static_cast<float>(plan.moveRows) * pitch)),
                                   CallFunc::create([this] { cleanupFromStop(); })));
    }
    scheduleUpdate();
}

// Ends a quick stop. The reel rests higher than after a full run, but the result sprites were
// moved with it, and the next rebuild returns it to home.
void SlotReel::cleanupFromStop() {
    if (!animating || !stopping) return;
    dropBlurredStrip();
    animating = false;
    if (owner) owner->stopAnimationReel(this);
    stopping = false;
}

// ---- rows ----

int SlotReel::getSymbolIndexForSpriteAtResultLine(int row) const {
    if (!sharpStrip) return -1;
    Node* s = sharpStrip->getChildByTag(kStripTagBase + 1 + row);
    if (!s) return -1;
    auto* n = dynamic_cast<Number*>(s->getUserObject());
    return n ? n->intValue : -1;
}

int SlotReel::getSymbolInAnimationSequence(int row) const {
    const int i = row + 1;
    if (row < 0 || i >= static_cast<int>(animationSequence.size())) return -1;
    return animationSequence[i];
}

// Changes the sequence, both strips and the box together so that they keep agreeing. The next spin
// takes its starting picture from the sequence, so a replaced symbol stays on screen when the reel
// moves off.
void SlotReel::replaceSymbolInAnimationSequence(int row, int id) {
    const int i = row + 1;
    if (row < 0 || i >= static_cast<int>(animationSequence.size())) return;
    id = sanitizeSymbol(id);
    animationSequence[i] = id;
    const float scale = static_cast<float>(realN);
    if (sharpStrip) {
        if (auto* s = dynamic_cast<Sprite*>(sharpStrip->getChildByTag(kStripTagBase + i))) {
            s->setSpriteFrame(symbolFrameName(id, false));
            s->setScale(scale);
            s->setUserObject(Number::create(id));
        }
    }
    if (blurredStrip) {
        if (auto* s = dynamic_cast<Sprite*>(blurredStrip->getChildByTag(kStripTagBase + i))) {
            s->setSpriteFrame(symbolFrameName(id, true));
            s->setScale(scale);
        }
    }
}

Sprite* SlotReel::getBluredSpiteIndex(int row) const {
    if (!blurredStrip) return nullptr;
    return dynamic_cast<Sprite*>(blurredStrip->getChildByTag(kStripTagBase + 1 + row));
}

float SlotReel::playlineOffset(int row) { return reels::resultRowY(row); }

// Looks in both strips because visit moves flashes from one to the other, and a tag used in either
// would clash after such a move. When the whole range is taken it returns the last tag, although
// that is in use.
int SlotReel::nextFlashTag() const {
    int tag = kFlashTagFirst;
    auto used = [this](int t) {
        return (sharpStrip && sharpStrip->getChildByTag(t)) || (blurredStrip && blurredStrip->getChildByTag(t));
    };
    while (tag < kStripTagBase - 1 && used(tag)) ++tag;
    return tag;
}

// ---- flashes ----

void SlotReel::allFlashHide() {
    // Stops fading and moving of flashes as well, until the next spin is prepared.
    flashEnabled = false;
    for (SpriteBatchNode* strip : {sharpStrip, blurredStrip})
        for (Node* f : flashSprites(strip)) strip->removeChild(f, true);
}

// Fades the flash sprites of `from` by 13 a frame (removing those below 14), moving them into
// `to` first when it is given.
void SlotReel::fadeFlashes(SpriteBatchNode* from, SpriteBatchNode* to) {
    if (!flashEnabled || !from) return;
    for (Node* f : flashSprites(from)) {
        if (to) {
            // Holds the sprite between the two strips, since removing it may drop its last
            // reference.
            RefPtr<Node> keep(f);
            const int tag = f->getTag();
            from->removeChild(f, false);
            to->addChild(f, 2, tag);
            if (to == blurredStrip) f->setScale(static_cast<float>(realN));
        }
        SpriteBatchNode* holder = to ? to : from;
        // A flash at full opacity 255 is down to 21 after 18 draws and is removed on the 19th.
        const int opacity = static_cast<int>(f->getOpacity()) - 13;
        if (opacity < 14) {
            holder->removeChild(f, true);
        } else {
            f->setOpacity(static_cast<uint8_t>(opacity));
        }
    }
}

// ---- frames ----

void SlotReel::update(float dt) {
    const float y = getPositionY();
    blurSpeed = dt > 0 ? ((lastPositionY - y) / dt * 0.1f) * 0.125f : 0.0f;
    lastPositionY = y;
    if (!animating) blurSpeed = 0;
}

// Picks the strip to draw. At rest and at low speed the sharp one is drawn as an ordinary child;
// above a blurSpeed of 1, or 80 points per second, the blurred one replaces it. The flashes follow
// into whichever strip is drawn, so they go on fading.
void SlotReel::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    if (!animating) {
        fadeFlashes(sharpStrip, nullptr);
        Layer::visit(renderer, parentTransform, parentFlags);
        return;
    }
    if (std::fabs(blurSpeed) > 1 && blurredStrip) {
        fadeFlashes(sharpStrip, blurredStrip);
        // The blurred branch goes around Layer::visit, so a hidden reel has to be turned away
        // here.
        if (!isVisible()) return;
        // The blurred copy stands in for the reel this frame, a little lower the faster it runs.
        const Vec2 at = getPosition();
        // Drawn with the parent's transform instead of the reel's, the strip needs the reel's own
        // position; at a blurSpeed of 20 it sits 10 points lower.
        blurredStrip->setPosition(Vec2(at.x, at.y - 0.5f * std::fabs(blurSpeed)));
        addChild(blurredStrip, -100);
        blurredStrip->visit(renderer, parentTransform, parentFlags | FLAGS_TRANSFORM_DIRTY);
        removeChild(blurredStrip, false);
        setPosition(at);
        return;
    }
    fadeFlashes(blurredStrip, sharpStrip);
    Layer::visit(renderer, parentTransform, parentFlags);
}

void SlotReel::onExit() {
    setTouchEnabled(false);
    unscheduleAllCallbacks();
    Layer::onExit();
}

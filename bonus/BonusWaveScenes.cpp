/*
 * Runs a bonus round played in stages: the player drags three pieces onto cells of a grid, the
 * field is covered, prizes appear under the cover, and the occupied cells pay. The outcome is
 * composed up front as slots per stage, and the touch handlers only fill cellPiece and piecePlaced
 * until the last piece lands. From there a chain of timed callbacks drives the scene: reveal,
 * payments, then either a fresh stage or the end of the game. The base scene holds this flow,
 * while the stone scene and the cup scene supply the layout, the pieces and the covering
 * animation, which has to call showPrizes while the field is hidden and continueAfterBigWave once
 * it is open again.
 */
#include "bonus/BonusWaveScenes.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "slot/GameControllerView.h"
#include "state/GameData.h"

using namespace engine;

namespace {

// The cells lie under the static waves and the stones above both; a stone in the hand rises from 4
// to 5, still well below the big wave at 10, so the wave covers everything the player has placed.
constexpr int kCellZ = 1;
constexpr int kStaticWaveZ = 2;
constexpr int kStoneZ = 4;
constexpr int kBigWaveZ = 10;
// Negative, so the wet sand is drawn beneath the grid, which is added at the default 0.
constexpr int kWetSandZ = -1;
constexpr int kBubbleZ = 100;
constexpr int kCoverZ = 100;

double u() { return Random::uniform(); }

// The pattern must hold exactly one int conversion. The result is cut at 63 characters, the room
// left in the buffer beside the terminator.
std::string frameNumbered(const char* pattern, int n) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, n);
    return name;
}

// Callers position and scale the result without a null check, so a frame missing from the sheet
// must still give them a sprite.
Sprite* frameOrPlaceholder(const std::string& name) {
    Sprite* sprite = Sprite::createWithSpriteFrameName(name);
    return sprite ? sprite : BonusSceneFrame::placeholderSprite();
}

}  // namespace

// ---- set-up ---------------------------------------------------------------------------------------

bool BonusWaveScene::init(BonusGameType type) {
    // The reset comes before the frame's init so that whatever that init sets up is not wiped
    // afterwards.
    pieces = {};
    pieceHomes = {};
    piecePlaced = {};
    selectedPiece = 0;
    fieldCells = {};
    cellRects = {};
    cellPiece.fill(0);
    cellPrize.fill(0);
    stageSlots = {};
    stageCount = 0;
    currentStage = 0;
    playedStages = 0;
    return BonusSceneFrame::init(type);
}

// A sheet that fails to load is noted and the set-up goes on; the layouts then fall back to
// placeholders for the frames they can't find. cleanup removes the frames again by the same plist
// path.
void BonusWaveScene::loadSceneSheets() {
    const std::string sheet = sheetName();
    if (!LocationAddSpriteFramesWithFile(bonusGameAssetPath(sheet + ".plist"))) noteMissing(sheet + ".plist");
    if (!LocationAddImage(bonusGameAssetPath(sheet + ".png"))) noteMissing(sheet + ".png");
    addCoinSheet();
}

void BonusWaveScene::initBegin() {
    const float s = sceneScale;
    const float W = winSize.width, H = winSize.height;
    cellPiece.fill(0);
    cellPrize.fill(0);

    // The win panel at its resting place.
    float hp = 0;
    // Without the panel hp stays 0, and the call-to-action moves up to the top edge of the window.
    interfacePanel = loadBonusSprite("bgame_interface.png");
    if (interfacePanel) {
        interfacePanel->setScale(s);
        hp = interfacePanel->getBoundingBox().size.height;
        interfacePanel->setPosition(W / 2, H - hp / 2);
        addChild(interfacePanel, panelZOrder());
        addPanelWinLabel();
    }
    ctaSprite = makeCallToAction();
    if (ctaSprite) {
        ctaSprite->setScale(s);
        const float hc = ctaSprite->getBoundingBox().size.height;
        // The call-to-action hangs under the panel and overlaps it by a tenth of its own height.
        // With H = 768, hp = 100 and hc = 50 its centre is at 768 - 100 - 25 + 5 = 648, so its top
        // edge at 673 reaches 5 above the panel's lower edge at 668.
        ctaSprite->setPosition(W / 2, H - hp - 0.5f * hc + 0.1f * hc);
        addChild(ctaSprite, panelZOrder());
    }

    // The field, the pieces, the cells and the corners.
    layOutField();
    if (Node* corners = createCornersNode()) addChild(corners, INT_MAX);
    pulseCTA(ctaSprite);
}

void BonusWaveScene::composeGame() {
    // The target has to be read here, because bonusGameWin is overwritten below with the win of
    // the selected game. Without game data both the target and the bet count as 0.
    targetWin = _cData ? _cData->bonusGameWin : 0;
    const StageSelection pick =
        selectStageGame(targetWin, _cData ? _cData->currentBet : 0, StageFamily::kWave, compositionSource());
    prizeLadder = pick.ladder;
    stageSlots = pick.game.slots;
    composedTotal = pick.game.composedTotal;
    stageCount = pick.stageCount;
    playedStages = pick.playedStages;
    selection = pick.outcome;
    currentStage = 0;
    // What the scene will pay is what the slot screen credits.
    if (_cData) _cData->bonusGameWin = pick.win;
    playEffect("sound/bonus1-oceanloop.mp3", true);
}

// Touches work before the curtains have finished, so the phase may already have moved on by the
// time this runs; only the opening phase may turn into waiting.
void BonusWaveScene::animateOpenUpAction(Node*) {
    // The curtains are open; the pieces take touches from the set-up on.
    if (phase == kPhaseOpening) phase = kPhaseWaiting;
}

void BonusWaveScene::addCell(int index, Sprite* cell) {
    cell->setScale(sceneScale);
    addChild(cell, kCellZ);
    fieldCells[index] = cell;
}

// The tag is the piece's index and is what onTouchesEnded writes into cellPiece. The user data
// points into the scene's own piecePlaced array, so it is valid only as long as the scene lives.
// The home position is where a piece returns when it is dropped off the grid.
void BonusWaveScene::placePiece(int i, Sprite* piece, int z, const Vec2& at) {
    piece->setScale(sceneScale);
    piece->setTag(i);
    piecePlaced[i] = 0;
    piece->setUserData(&piecePlaced[i]);
    piece->setPosition(at);
    addChild(piece, z);
    pieces[i] = piece;
    pieceHomes[i] = at;
}

// The loop variable is a reference, so each slot of the array is cleared as well and no pointer to
// a removed sprite is left for the touch handlers.
void BonusWaveScene::removePieces() {
    for (Sprite*& piece : pieces) {
        if (piece) piece->removeFromParentAndCleanup(true);
        piece = nullptr;
    }
}

// Frees the whole grid for a new stage. The cells must already exist when the layouts call this,
// or there is nothing to make transparent.
void BonusWaveScene::initGameField() {
    for (int i = 0; i < kCells; ++i) {
        if (fieldCells[i] && hidesCellsWhenFreed()) fieldCells[i]->setOpacity(0);
        // Piece tags 0 to 2 are stored in the same array, so the free marker must lie outside that
        // range.
        cellPiece[i] = kFreeCell;
        cellPrize[i] = 0;
    }
}

// ---- touches ----------------------------------------------------------------------------------------

Vec2 BonusWaveScene::touchPoint(const std::vector<Touch*>& touches) const {
    // Only the first touch counts, and callers check that the list isn't empty before they ask.
    return convertToNodeSpace(touches.front()->getLocation());
}

// The lowest index wins when a piece overlaps several free cells: one lying across cells 2 and 3
// belongs to 2. Dragging and dropping both ask here, so the cell that lights up is the one the
// piece falls into. Returns -1 when no free cell is met.
int BonusWaveScene::freeCellMeeting(const Rect& box) const {
    for (int i = 0; i < kCells; ++i)
        if (cellFree(i) && cellRects[i].intersectsRect(box)) return i;
    return -1;
}

int BonusWaveScene::occupiedCells() const {
    int n = 0;
    for (int i = 0; i < kCells; ++i) n += cellPiece[i] != kFreeCell;
    return n;
}

Vec2 BonusWaveScene::placedPosition(const Rect& cell) const {
    return Vec2(cell.origin.x + 0.5f * cell.size.width, cell.origin.y + 0.5f * cell.size.height);
}

void BonusWaveScene::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    selectedPiece = 0;
    if (touches.empty()) return;
    const Vec2 p = touchPoint(touches);
    for (int i = 0; i < kPieces; ++i) {
        Sprite* piece = pieces[i];
        if (!piece || !piece->getBoundingBox().containsPoint(p)) continue;
        // Held as index + 1, so that 0 can mean that nothing is in the hand.
        selectedPiece = i + 1;
        // A piece that lies on a cell stays there.
        if (piecePlaced[i] == 1) {
            selectedPiece = 0;
            return;
        }
        piece->runAction(ScaleTo::create(0.2f, 1.1f * sceneScale));
        // Lifts the piece above its neighbours; onTouchesEnded takes the same 1 off again, so the
        // two steps must stay paired or the order creeps with every drag.
        reorderChild(piece, piece->getLocalZOrder() + 1);
        pieceTaken(piece);
        playEffect("sound/bonus1-takestone.mp3");
        return;
    }
}

void BonusWaveScene::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || selectedPiece < 1 || selectedPiece > kPieces) return;
    Sprite* piece = pieces[selectedPiece - 1];
    if (!piece) return;
    piece->setPosition(touchPoint(touches));
    const int lit = freeCellMeeting(piece->getBoundingBox());
    // Occupied cells are left out, so those already filled keep the look they had when their piece
    // landed.
    for (int i = 0; i < kCells; ++i)
        if (cellFree(i) && fieldCells[i]) fieldCells[i]->setOpacity(i == lit ? 255 : 0);
}

void BonusWaveScene::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    const int held = selectedPiece;
    // Cleared before any early return, so a drag can't outlive its touch.
    selectedPiece = 0;
    if (touches.empty() || held < 1 || held > kPieces) return;
    Sprite* piece = pieces[held - 1];
    if (!piece) return;
    const int t = piece->getTag();
    const int cell = freeCellMeeting(piece->getBoundingBox());
    if (cell >= 0) {
        piece->runAction(MoveTo::create(0.1f, placedPosition(cellRects[cell])));
        piecePlaced[held - 1] = 1;
        // Marks the cell as taken before the loop below, which darkens free cells only; the cell
        // that just got its piece therefore stays lit.
        cellPiece[cell] = t;
    }
    for (int i = 0; i < kCells; ++i)
        if (cellFree(i) && fieldCells[i]) fieldCells[i]->setOpacity(0);
    // Reached also when the piece was dropped over nothing but occupied cells, since those don't
    // count as met.
    if (cell < 0) {
        piece->runAction(MoveTo::create(0.2f, pieceHomes[held - 1]));
        pieceWentHome(piece);
    }
    piece->runAction(ScaleTo::create(0.2f, sceneScale));
    reorderChild(piece, piece->getLocalZOrder() - 1);
    if (cell >= 0) {
        playEffect("sound/bonus1-putstone.mp3");
        // The third piece to land starts the reveal; a piece on a cell can't be picked up again,
        // so the count only grows within a stage.
        if (occupiedCells() == kPieces) runNextScenario();
    }
}

// ---- hiding the stage ---------------------------------------------------------------------------------

void BonusWaveScene::runNextScenario() {
    phase = kPhaseRevealing;
    // The prizes go into the cells before the cover starts to move, because showPrizes only makes
    // existing sprites visible.
    setGameFieldByScenario(currentStage);
    beginBigWave();
}

void BonusWaveScene::setGameFieldByScenario(int stage) {
    // Each cell first gets a random filler. The half rounds the draw: 0.05 gives 0.8 and so 0, 0.5
    // gives 3.5 and so 3, 1 would give 6. What remains in the free cells is for show, as the
    // payment loop skips them.
    for (int i = 0; i < kCells; ++i) cellPrize[i] = static_cast<int>(6 * u() + 0.5);
    if (stage >= 0 && stage < kStageCountMax) {
        int slot = 0;
        // The composed slots go to the occupied cells in order of cell index, not in the order the
        // pieces were laid. With pieces on cells 1, 4 and 6, slot 0 goes to 1, slot 1 to 4 and
        // slot 2 to 6, so the player's choice of cells doesn't change what the stage pays.
        for (int i = 0; i < kCells && slot < kStageSlotCount; ++i)
            if (!cellFree(i)) cellPrize[i] = stageSlots[stage][slot++];
    }
    for (int i = 0; i < kCells; ++i) {
        Sprite* cell = fieldCells[i];
        if (!cell) continue;
        // The children of the stage before must go first, because the prize is later looked up by
        // its tag and an old one could be found instead.
        cell->removeAllChildrenWithCleanup(true);
        const int v = cellPrize[i];
        std::string frame;
        // A value of 0 is an empty cell: it gets no prize picture, but in scenes that show stars
        // about half of the empty cells get one. A star pays nothing.
        if (v == kStageFrog || (v >= 1 && v < kPrizeLadderSize)) {
            frame = getPrizeFrameName(v);
        } else if (v == 0 && showsStars() && u() > 0.5) {
            frame = "bg1_star";
        }
        if (!frame.empty()) {
            Sprite* prize = frameOrPlaceholder(frame);
            const Size c = cell->getContentSize();
            prize->setPosition(c.width / 2, c.height / 2);
            // Stays invisible until showPrizes runs behind the cover.
            prize->setOpacity(0);
            cell->addChild(prize, 0, kPrizeTag);
        }
        // A transparent cell still shows what it holds.
        cell->setCascadeOpacityEnabled(false);
    }
}

// Makes the prizes of free cells visible too, so the player sees what was passed over; only
// occupied cells go on to get a particle effect.
void BonusWaveScene::showPrizes() {
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int i = cellIndex(c, r);
            Sprite* cell = fieldCells[i];
            Node* prize = cell ? cell->getChildByTag(kPrizeTag) : nullptr;
            if (!prize) continue;
            prize->setOpacity(255);
            if (cellFree(i)) continue;
            // In the stone scene the wave needs 1.8 seconds to draw back after this call, so the
            // effect at 2.0 starts on an open field and just before the first payment at 1.8 + 0.5
            // = 2.3.
            prize->runAction(Sequence::create(DelayTime::create(2.0f), CallFunc::create([this, cell, r, c] {
                                                  showPrizesAction(cell, r, c);
                                              }),
                                              nullptr));
        }
    }
}

// Reads the prize when the delay has run out, not when it was scheduled. The values still stand
// then: the next stage clears them no sooner than 0.5 + 1.8 = 2.3 seconds after
// continueAfterBigWave, which itself comes after showPrizes.
void BonusWaveScene::showPrizesAction(Node*, int row, int column) {
    const int i = cellIndex(column, row);
    if (i < 0 || i >= kCells) return;
    if (cellPrize[i] == kStageFrog) addPSForFrog(fieldCells[i]);
    else if (cellPrize[i] >= 1 && cellPrize[i] < kPrizeLadderSize) addPSForPrize(fieldCells[i]);
}

void BonusWaveScene::addPSForPrize(Sprite* cell) {
    if (cell) addBonusParticle(cell, "bgame1_win_appear1.plist", cell->getLocalZOrder());
}

void BonusWaveScene::addPSForFrog(Sprite* cell) {
    if (cell) addBonusParticle(cell, "bgame1_frog_appear.plist", cell->getLocalZOrder());
}

// ---- paying the stage ------------------------------------------------------------------------------------

void BonusWaveScene::continueAfterBigWave() {
    phase = kPhasePaying;
    playEffect("sound/bonus1-waveafter.mp3");
    // Taken before currentStage is raised further down.
    const bool lastStage = stageCount == currentStage + 1;
    // The running start time of the next event in seconds. Each prize and each frog takes a place
    // of its own, 0.6 apart, so they play one after another.
    float d = 0.5f;
    for (int i = 0; i < kCells; ++i) {
        const int v = cellPrize[i];
        if (cellFree(i) || v < 1 || v >= kPrizeLadderSize) continue;
        const double P = prizeLadder[v];
        Node* prize = fieldCells[i] ? fieldCells[i]->getChildByTag(kPrizeTag) : nullptr;
        // Leaves out a ladder entry that isn't positive; it takes no time slot either.
        if (!(P > 0) || !prize) continue;
        // The count-up starts from the win before this prize, fraction included.
        const double from = displayedWin;
        const double total = displayedWin + P;
        prize->runAction(Sequence::create(
            DelayTime::create(d), CallFuncN::create([this, P](Node* n) { continueAfterBigWaveAction1(n, P); }),
            ScaleTo::create(0.25f, 1.2f), ScaleTo::create(0.25f, 1.0f),
            CallFuncN::create([this, from, total](Node* n) { continueAfterBigWaveAction2(n, from, total); }), nullptr));
        // Raised at once although the label counts later, so the next prize starts from the right
        // sum. With a win of 0 and prizes of 100 and 50, the first is shown at 0.5 and counts 0 to
        // 100, the second at 1.1 and counts 100 to 150.
        displayedWin += P;
        d += 0.6f;
    }
    // Only the last stage plays the frog animation, after all of its payments.
    if (lastStage) {
        for (int i = 0; i < kCells; ++i) {
            if (cellFree(i) || cellPrize[i] != kStageFrog) continue;
            Sprite* cell = fieldCells[i];
            runAction(Sequence::create(DelayTime::create(d), CallFuncN::create([this, cell](Node* n) {
                                           continueAfterBigWaveAction3(n, cell);
                                       }),
                                       nullptr));
            d += 0.6f;
        }
    }
    afterPayments();
    currentStage += 1;
    // d is now one step past the last event. Two prizes and no frog give 0.5 + 2 * 0.6 = 1.7, so
    // the stage ends after 1.7 + 1.8 = 3.5 seconds; a frog in the last stage makes it 4.1.
    runAction(Sequence::create(DelayTime::create(d + 1.8f),
                               CallFuncN::create([this](Node* n) { continueAfterBigWaveAction4(n); }), nullptr));
}

void BonusWaveScene::continueAfterBigWaveAction1(Node* prize, double amount) {
    playEffect("sound/bonus1-revealprize.mp3");
    // The prize is a child of its cell, and the cell's position is in the scene's space, which is
    // where the label goes. Without a cell the label appears in the middle of the window.
    Node* cell = prize ? prize->getParent() : nullptr;
    const Vec2 at = cell ? cell->getPosition() : Vec2(winSize.width / 2, winSize.height / 2);
    addSwingLabel(at, numberWithCommas(amount), 0.8, true);
}

void BonusWaveScene::continueAfterBigWaveAction2(Node*, double from, double total) { countWinFrom(from, total, 0.5); }

void BonusWaveScene::continueAfterBigWaveAction3(Node*, Sprite* cell) {
    phase = kPhaseFrog;
    addAndBeginFrogAnimationAt(cell);
}

// currentStage already points past the stage just paid: with two stages it is 1 after the first,
// so nextStage runs, and 2 after the second, which ends the game after a further 0.8 seconds.
void BonusWaveScene::continueAfterBigWaveAction4(Node*) {
    if (currentStage < stageCount) {
        nextStage();
        return;
    }
    phase = kPhaseFrog;
    runAction(Sequence::create(DelayTime::create(0.8f), CallFuncN::create([this](Node* n) { continueAfterBigWaveAction5(n); }),
                               nullptr));
}

void BonusWaveScene::continueAfterBigWaveAction5(Node*) { gameDone(nullptr); }

// Plays the frog over its still picture: the still is made transparent, the animated copy takes
// its place, and removeAction1 swaps them back. A cell without a prize sprite is passed over.
void BonusWaveScene::addAndBeginFrogAnimationAt(Sprite* cell) {
    Sprite* still = cell ? dynamic_cast<Sprite*>(cell->getChildByTag(kPrizeTag)) : nullptr;
    if (!still) return;
    // Sprites in a batch node have to use its texture, so the frog's frames must come from the
    // same coin sheet.
    SpriteBatchNode* batch = SpriteBatchNode::create("Coins.png", 29);
    if (!batch) return;
    addChild(batch, still->getLocalZOrder() + 1);
    const std::vector<SpriteFrame*> frames = animationArrayForFrog();
    Sprite* animated = frames.empty() ? placeholderSprite() : Sprite::createWithSpriteFrame(frames.front());
    animated->setScale(sceneScale);
    animated->setPosition(cell->getPosition());
    batch->addChild(animated);
    still->setOpacity(0);
    playEffect("sound/lucky-failure.mp3");
    Animation* animation = Animation::createWithSpriteFrames(frames, 1.0f / 6);
    animation->setRestoreOriginalFrame(false);
    // The last frame is kept, not restored, and the extra sixth of a second gives it time on
    // screen before the copy goes.
    animated->runAction(Sequence::create(Animate::create(animation), DelayTime::create(1.0f / 6),
                                         CallFuncN::create([this, still](Node* n) { removeAction1(n, still); }), nullptr));
}

void BonusWaveScene::removeAction1(Node* animated, Sprite* still) {
    if (animated) animated->removeFromParentAndCleanup(true);
    if (still) still->setOpacity(255);
}

// ---- the next stage -----------------------------------------------------------------------------------------

void BonusWaveScene::nextStage() {
    fadeOutPrizes();
    // fadeCTA left the node transparent with its actions stopped, so it needs both a fade-in and a
    // new pulse.
    if (ctaSprite) ctaSprite->runAction(FadeIn::create(0.1f));
    pulseCTA(ctaSprite);
    // The cells are freed before the new pieces arrive, so that freeCellMeeting can offer the
    // whole grid again.
    initGameField();
    addPieces();
    for (Sprite* piece : pieces) {
        if (!piece) continue;
        piece->setOpacity(0);
        piece->runAction(FadeIn::create(0.2f));
    }
    // Cells that initGameField has already made transparent are skipped; this fades the ones it
    // left visible.
    for (Sprite* cell : fieldCells)
        if (cell && cell->getOpacity() != 0) cell->runAction(FadeOut::create(0.2f));
    phase = kPhaseWaiting;
}

void BonusWaveScene::fadeOutPrizes() {
    for (Sprite* cell : fieldCells) {
        Node* prize = cell ? cell->getChildByTag(kPrizeTag) : nullptr;
        if (!prize) continue;
        // The fade acts on the prize itself, because cascading opacity is switched off for the
        // cells. The sprite leaves the tree only after its half second.
        prize->runAction(Sequence::create(FadeTo::create(0.5f, 0),
                                          CallFuncN::create([this](Node* n) { removeSelfAction(n); }), nullptr));
    }
}

// ---- the call-to-action ---------------------------------------------------------------------------------------

void BonusWaveScene::pulseCTA(Node* node) {
    if (!node) return;
    const float s = sceneScale;
    // One beat takes 0.8 seconds and ends at the normal scale. The action never finishes by
    // itself, so it has to be stopped through stopCTA before another is started, or the two would
    // fight over the scale.
    node->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.4f, 1.2f * s), ScaleTo::create(0.4f, s), nullptr)));
}

void BonusWaveScene::pulseCTA() { pulseCTA(ctaSprite); }

void BonusWaveScene::stopCTA(Node* node) {
    if (node) node->stopAllActions();
}

// The pulse goes on during the fade and is stopped at its end, together with whatever else runs on
// the node.
void BonusWaveScene::fadeCTA() {
    if (!ctaSprite) return;
    ctaSprite->runAction(
        Sequence::create(FadeOut::create(0.2f), CallFuncN::create([this](Node* n) { stopCTA(n); }), nullptr));
}

// ---- leaving ----------------------------------------------------------------------------------------------------

void BonusWaveScene::onExitTransitionDidStart() {
    setTouchEnabled(false);
    stopBackground();
    BonusSceneFrame::onExitTransitionDidStart();
}

void BonusWaveScene::onExit() {
    TextureCache::getInstance()->removeUnusedTextures();
    BonusSceneFrame::onExit();
}

void BonusWaveScene::cleanup() {
    LocationRemoveSpriteFramesWithFile(bonusGameAssetPath(std::string(sheetName()) + ".plist"));
    BonusSceneFrame::cleanup();
}

// ---- the stone scene ---------------------------------------------------------------------------------------------

Sprite* BonusBlueLagoonScene::makeCallToAction() { return Sprite::createWithSpriteFrameName("bg1_cta"); }

// Builds the beach. The grid comes first, as the row of stones and the cells are both measured
// from its scaled size.
void BonusBlueLagoonScene::layOutField() {
    const float s = sceneScale;
    const float W = winSize.width, H = winSize.height;
    gridSprite = frameOrPlaceholder("bg1_grid_big");
    gridSprite->setScale(s);
    const Size g = gridSprite->getBoundingBox().size;
    gridSprite->setPosition(W / 2, H / 2 - 0.15f * g.height);
    addChild(gridSprite);

    if (ParticleSystemQuad* sparkle = loadBonusParticle("bgame1_beach_sparkle.plist")) {
        sparkle->setScale(s);
        sparkle->setPosition(W / 2, H / 2);
        addChild(sparkle);
    }
    pieces = {};
    addStones();

    staticWaveLeft = frameOrPlaceholder("bg1_static_wave2");
    staticWaveLeft->setScale(s);
    staticWaveLeft->setAnchorPoint(Vec2(0, 0));
    staticWaveLeft->setPosition(0, 0);
    addChild(staticWaveLeft, kStaticWaveZ);
    runStaticWaveDown(staticWaveLeft);
    staticWaveRight = frameOrPlaceholder("bg1_static_wave1");
    staticWaveRight->setScale(s);
    staticWaveRight->setAnchorPoint(Vec2(1, 0));
    // This wave starts a quarter of its height lower and rises first, while the left one starts at
    // 0 and sinks first, so the two swing against each other over the same range.
    staticWaveRight->setPosition(W, -0.25f * staticWaveRight->getBoundingBox().size.height);
    addChild(staticWaveRight, kStaticWaveZ);

    // The cells of each row follow the one before.
    float x = W / 2 - 0.368f * g.width;
    const float y0 = H / 2 + 0.086f * g.height;
    static const float kRow0Steps[] = {0, 1.02f, 1.04f, 1.01f};
    static const float kRow1Steps[] = {0, 0.955f, 1.04f, 1.0f};
    float y = y0;
    for (int r = 0; r < kRows; ++r) {
        x = W / 2 - 0.368f * g.width;
        for (int c = 0; c < kColumns; ++c) {
            const int i = cellIndex(c, r);
            Sprite* cell = frameOrPlaceholder(frameNumbered("bg1_selection%d", i + 1));
            addCell(i, cell);
            const Size b = cell->getBoundingBox().size;
            // The second row can only be placed once its first cell exists, as the drop is 0.97 of
            // that cell's height.
            if (r == 1 && c == 0) y = y0 - 0.97f * b.height;
            if (r == 1 && c == 2) y -= 0.01f * b.height;
            // Each step is a multiple of the current cell's own width. If all cells were 100 wide,
            // row 0 would stand at offsets 0, 102, 206 and 307 from its start.
            x += (r == 0 ? kRow0Steps[c] : kRow1Steps[c]) * b.width;
            cell->setPosition(x, y);
        }
    }
    for (int i = 0; i < kCells; ++i) {
        const Rect b = fieldCells[i]->getBoundingBox();
        const Vec2 at = fieldCells[i]->getPosition();
        // Fixed here once, centred on the cell, so the drop test doesn't depend on what later
        // happens to the sprite.
        cellRects[i] = Rect(at.x - b.size.width / 2, at.y - b.size.height / 2, b.size.width, b.size.height);
    }
    initGameField();
    runStaticWaveUp(staticWaveRight);
}

// Deals three different stones. The pictures are drawn again until they differ, and the sprites
// are all made before any is placed, because the positions depend on their widths.
void BonusBlueLagoonScene::addStones() {
    playEffect("sound/bonus1-newround.mp3");
    removePieces();
    int n[kPieces];
    // Rounds to 0 to 4 for a draw between 0 and 1, and the file names count from 1, so stones 1 to
    // 5 can come up; the first and the last are half as likely as the others on this draw.
    n[0] = static_cast<int>(4 * u() + 0.5);
    do n[1] = static_cast<int>(4 * u() + 0.5);
    while (n[1] == n[0]);
    do n[2] = static_cast<int>(4 * u() + 0.5);
    while (n[2] == n[0] || n[2] == n[1]);
    const float W = winSize.width, H = winSize.height;
    const float hg = gridSprite ? gridSprite->getBoundingBox().size.height : 0;
    const float y = H / 2 - 0.95f * hg;
    Sprite* made[kPieces];
    for (int i = 0; i < kPieces; ++i) {
        made[i] = loadBonusSprite(frameNumbered("bg1_stone%d.png", n[i] + 1));
        if (!made[i]) made[i] = placeholderSprite();
        made[i]->setScale(sceneScale);
    }
    const float w0 = made[0]->getBoundingBox().size.width;
    const float w2 = made[2]->getBoundingBox().size.width;
    // With stones of equal width w the centres are 1.3 w apart: at -1.8, -0.5 and +0.8 widths from
    // the middle.
    const Vec2 at[kPieces] = {Vec2(W / 2 - 1.8f * w0, y), Vec2(W / 2 - 0.5f * w0, y), Vec2(W / 2 + 0.8f * w2, y)};
    for (int i = 0; i < kPieces; ++i) placePiece(i, made[i], kStoneZ, at[i]);
    setTouchEnabled(true);
}

void BonusBlueLagoonScene::beginBigWave() {
    playEffect("sound/bonus1-wavecoming.mp3");
    const float W = winSize.width;
    Sprite* wave = frameOrPlaceholder("bg1_bigwave");
    wave->setScale(stretchX, stretchY);
    const Size c = wave->getContentSize();
    static const float kHeights[4] = {0.5f, 0.4f, 0.25f, 0.15f};
    for (int k = 0; k < 4; ++k) {
        Sprite* element = frameOrPlaceholder(frameNumbered("bg1_bigwave_element%d", k + 1));
        element->setPosition(0.5f * c.width, kHeights[k] * c.height);
        wave->addChild(element);
        // Remembered for beginBigWaveAction, which lets these parts slide off when the wave is at
        // its highest.
        bigWaveElements[k] = element;
    }
    wave->setAnchorPoint(Vec2(0.5f, 0.1f));
    const float hw = wave->getBoundingBox().size.height;
    // With the anchor a tenth up, the top edge starts at -hw + 0.9 * hw = -0.1 * hw, just below
    // the window. At y = 0 a tenth of the wave still hangs under the lower edge.
    wave->setPosition(W / 2, -hw);
    addChild(wave, kBigWaveZ);
    fadeCTA();
    // The order carries the trick: 1.8 seconds up, the swap from pieces to prizes at the top, 1.8
    // seconds down, then the payments.
    wave->runAction(Sequence::create(EaseExponentialOut::create(MoveTo::create(1.8f, Vec2(W / 2, 0))),
                                     CallFuncN::create([this](Node* n) { beginBigWaveAction(n); }),
                                     EaseExponentialIn::create(MoveTo::create(1.8f, Vec2(W / 2, -hw))),
                                     CallFuncN::create([this](Node* n) { beginBigWaveAction1(n); }), nullptr));
}

// Runs while the field is covered. The pieces only become transparent here; the next deal removes
// them through removePieces.
void BonusBlueLagoonScene::beginBigWaveAction(Node* wave) {
    for (Sprite* piece : pieces)
        if (piece) piece->setOpacity(0);
    showPrizes();
    const float hw = wave ? wave->getBoundingBox().size.height : 0;
    struct Slide {
        float part, time;
    };
    // None of the slides takes longer than the 1.8 seconds in which the wave itself draws back.
    static const Slide kSlides[4] = {{0.5f, 1.8f}, {0.45f, 1.7f}, {0.4f, 1.5f}, {0.3f, 1.4f}};
    for (int k = 0; k < 4; ++k) {
        Sprite* element = bigWaveElements[k];
        if (!element) continue;
        element->runAction(Sequence::create(
            EaseExponentialIn::create(MoveBy::create(kSlides[k].time, Vec2(0, -kSlides[k].part * hw))),
            CallFuncN::create([this](Node* n) { removeSelfAction(n); }), nullptr));
        // The element removes itself at the end of its slide, so the pointer is dropped now.
        bigWaveElements[k] = nullptr;
    }
    hideStaticWaves();
    if (Sprite* sand = loadBonusSprite("bg1_wet_sand.jpg")) {
        sand->setScale(stretchX, stretchY);
        sand->setPosition(winSize.width / 2, sand->getBoundingBox().size.height / 2);
        sand->setOpacity(0);
        addChild(sand, kWetSandZ);
        sand->runAction(Sequence::create(FadeIn::create(0.3f), EaseSineIn::create(FadeOut::create(3.5f)),
                                         CallFuncN::create([this](Node* n) { removeSelfAction(n); }), nullptr));
    }
}

void BonusBlueLagoonScene::beginBigWaveAction1(Node* wave) {
    if (wave) wave->removeFromParentAndCleanup(true);
    continueAfterBigWave();
}

// Changes only the opacity. The waves keep swinging unseen, so showStaticWaves brings them back
// wherever they are by then.
void BonusBlueLagoonScene::hideStaticWaves() {
    for (Sprite* wave : {staticWaveLeft, staticWaveRight})
        if (wave) wave->runAction(FadeTo::create(0.3f, 0));
}

void BonusBlueLagoonScene::showStaticWaves() {
    for (Sprite* wave : {staticWaveLeft, staticWaveRight})
        if (wave) wave->runAction(FadeTo::create(0.3f, 255));
}

// Hands over to runStaticWaveDown, which hands back, so the swing goes on until the wave's actions
// are stopped. Both move by the same quarter of the height and the wave doesn't wander. The
// duration of 1.8 to 1.9 seconds and the pause are drawn anew each time, which lets the two waves
// fall out of step.
void BonusBlueLagoonScene::runStaticWaveUp(Node* wave) {
    if (!wave) return;
    const float h = wave->getBoundingBox().size.height;
    const float d = static_cast<float>(1.8 + 0.1 * u());
    const float pause = static_cast<float>(0.025 + 0.03 * u());
    wave->runAction(Sequence::create(EaseExponentialInOut::create(MoveBy::create(d, Vec2(0, 0.25f * h))),
                                     DelayTime::create(pause),
                                     CallFuncN::create([this](Node* n) { runStaticWaveDown(n); }), nullptr));
}

void BonusBlueLagoonScene::runStaticWaveDown(Node* wave) {
    if (!wave) return;
    const float h = wave->getBoundingBox().size.height;
    const float d = static_cast<float>(1.8 + 0.1 * u());
    const float pause = static_cast<float>(0.025 + 0.03 * u());
    wave->runAction(Sequence::create(EaseExponentialInOut::create(MoveBy::create(d, Vec2(0, -0.25f * h))),
                                     DelayTime::create(pause),
                                     CallFuncN::create([this](Node* n) { runStaticWaveUp(n); }), nullptr));
}

// Adds bubbles at the lower edge to the pulse. An emitter still running is stopped before the new
// one replaces it, so they don't pile up from stage to stage.
void BonusBlueLagoonScene::pulseCTA(Node* node) {
    BonusWaveScene::pulseCTA(node);
    if (bubbleParticle) bubbleParticle->stopSystem();
    bubbleParticle = loadBonusParticle("bgame1_bottom_bubbles.plist");
    if (bubbleParticle) {
        bubbleParticle->setScale(sceneScale);
        bubbleParticle->setPosition(winSize.width / 2, -0.005f * winSize.height);
        addChild(bubbleParticle, kBubbleZ);
    }
}

void BonusBlueLagoonScene::fadeCTA() {
    BonusWaveScene::fadeCTA();
    if (bubbleParticle) bubbleParticle->stopSystem();
    // Cleared so that the next pulseCTA doesn't stop the same emitter a second time.
    bubbleParticle = nullptr;
}

// The up and down swings restart each other without end, so stopping the actions is what breaks
// the chain.
void BonusBlueLagoonScene::stopBackground() {
    for (Sprite* wave : {staticWaveLeft, staticWaveRight})
        if (wave) wave->stopAllActions();
}

// ---- the cup scene ------------------------------------------------------------------------------------------------

Sprite* BonusBeautyScene::makeCallToAction() { return loadBonusSprite("bonus_game_text.png"); }

// Both ends of the range are included and a missing frame is skipped, which shortens the
// animation. Frames 1 to 4 last 0.4 seconds, 5 to 10 last 0.6. The last frame stays, so the box
// remains shut until the opening starts.
Animation* BonusBeautyScene::createCoverAnimation(int first, int last) {
    std::vector<SpriteFrame*> frames;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (int n = first; n <= last; ++n)
        if (SpriteFrame* f = cache->getSpriteFrameByName(frameNumbered("cover_%d.png", n))) frames.push_back(f);
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f);
    animation->setRestoreOriginalFrame(false);
    return animation;
}

void BonusBeautyScene::layOutField() {
    const float s = sceneScale;
    const float W = winSize.width, H = winSize.height;
    AnimationCache::getInstance()->addAnimation(createCoverAnimation(1, 4), "box_close");
    AnimationCache::getInstance()->addAnimation(createCoverAnimation(5, 10), "box_open");

    tableSprite = loadBonusSprite("box_back.png");
    // The cover and every cell are placed by the table's size, so there has to be some sprite
    // here.
    if (!tableSprite) tableSprite = placeholderSprite();
    tableSprite->setScale(s);
    tableSprite->setPosition(W / 2, 0.41f * H);
    addChild(tableSprite);
    const Size t = tableSprite->getBoundingBox().size;
    const Vec2 at = tableSprite->getPosition();

    coverSprite = frameOrPlaceholder("cover_1.png");
    coverSprite->setScaleY(s);
    coverSprite->setPosition(at.x, at.y + 0.302f * t.height);
    addChild(coverSprite, kCoverZ);

    if (ParticleSystemQuad* sparkle = loadBonusParticle("bgame1_beach_sparkle.plist")) {
        sparkle->setScale(s);
        sparkle->setPosition(W / 2, H / 2);
        addChild(sparkle);
    }
    pieces = {};
    addCups();

    // Cell centres as parts of the table's width from its middle: a table 1000 wide puts row 0 at
    // -340, -116, 108 and 331.
    static const float kRow0[kColumns] = {-0.34f, -0.116f, 0.108f, 0.331f};
    static const float kRow1[kColumns] = {-0.358f, -0.123f, 0.111f, 0.346f};
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            const int i = cellIndex(c, r);
            Sprite* cell = loadBonusSprite(r == 0 ? "box_grid_up.png" : "box_grid_bottom.png");
            if (!cell) cell = placeholderSprite();
            addCell(i, cell);
            cell->setPosition(at.x + (r == 0 ? kRow0[c] : kRow1[c]) * t.width,
                              at.y + (r == 0 ? 0.314f : -0.078f) * t.height);
        }
    }
    for (int i = 0; i < kCells; ++i) {
        const Rect b = fieldCells[i]->getBoundingBox();
        const Vec2 p = fieldCells[i]->getPosition();
        cellRects[i] = Rect(p.x - b.size.width / 2, p.y - b.size.height / 2, b.size.width, b.size.height);
    }
    initGameField();
}

// Sets out three cups at fixed parts of the window, independent of the table. Their z rises from 4
// to 6, so each later cup covers the one before where they overlap.
void BonusBeautyScene::addCups() {
    playEffect("sound/bonus1-newround.mp3");
    removePieces();
    const float W = winSize.width, H = winSize.height;
    const Vec2 at[kPieces] = {Vec2(0.892f * W, 0.306f * H), Vec2(0.828f * W, 0.184f * H), Vec2(0.728f * W, 0.111f * H)};
    for (int i = 0; i < kPieces; ++i) {
        Sprite* cup = loadBonusSprite("cup.png");
        if (!cup) cup = placeholderSprite();
        if (Sprite* shadow = loadBonusSprite("cup_shadow.png")) {
            shadow->setPosition(47, 18);
            // A child of the cup, so it travels along; the z of -1 draws it beneath, and the tag
            // is how pieceTaken and pieceWentHome find it.
            cup->addChild(shadow, -1, kShadowTag);
        }
        placePiece(i, cup, 4 + i, at[i]);
    }
    setTouchEnabled(true);
}

// Sets a cup a little right of the middle: a cell that starts at x = 200 and is 100 wide takes it
// at 260, not 250.
Vec2 BonusBeautyScene::placedPosition(const Rect& cell) const {
    return Vec2(cell.origin.x + 0.6f * cell.size.width, cell.origin.y + 0.5f * cell.size.height);
}

// The shadow goes when the cup is lifted and comes back only in pieceWentHome, so a cup standing
// on a cell has none.
void BonusBeautyScene::pieceTaken(Sprite* piece) {
    if (Node* shadow = piece->getChildByTag(kShadowTag)) shadow->setVisible(false);
}

void BonusBeautyScene::pieceWentHome(Sprite* piece) {
    if (Node* shadow = piece->getChildByTag(kShadowTag)) shadow->setVisible(true);
}

// Here the lid does the wave's work: it closes, the cups give way to the prizes underneath, it
// opens, and the payments begin.
void BonusBeautyScene::beginBigWave() {
    playEffect("sound/bonus1-wavecoming.mp3");
    fadeCTA();
    AnimationCache* cache = AnimationCache::getInstance();
    Animation* close = cache->getAnimation("box_close");
    Animation* open = cache->getAnimation("box_open");
    auto* covered = CallFunc::create([this] {
        for (Sprite* piece : pieces)
            if (piece) piece->setOpacity(0);
        showPrizes();
    });
    auto* opened = CallFunc::create([this] { continueAfterBigWave(); });
    // Without a lid the same steps run on plain delays as long as the two animations, so the stage
    // still reaches its payments.
    if (!coverSprite) {
        runAction(Sequence::create(DelayTime::create(0.4f), covered, DelayTime::create(0.6f), opened, nullptr));
        return;
    }
    // A missing animation is replaced by a delay of its length. The cast gives both branches of
    // the choice a common type, since the two actions are of different classes.
    coverSprite->runAction(Sequence::create(close ? static_cast<FiniteTimeAction*>(Animate::create(close))
                                                  : DelayTime::create(0.4f),
                                            covered,
                                            open ? static_cast<FiniteTimeAction*>(Animate::create(open))
                                                 : DelayTime::create(0.6f),
                                            opened, nullptr));
}

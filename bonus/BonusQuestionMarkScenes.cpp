/*
 * Runs a three-row picking round in which each row pays an amount fixed by makeGame, whichever
 * mark is tapped. addQmarks builds a row, touchQmark locks it and splits the picked mark from the
 * others, touchQmarkAction1 pays, and touchQmarkAction4 clears the row and goes on to the next or
 * to finale. rowIndex, the static tap lock and countUpState tie these delayed steps together. The
 * volcano adds a statue with two discs, where a tap multiplies the win before the statue withdraws
 * and the game ends; the cave simply settles the label and ends.
 */
#include "bonus/BonusQuestionMarkScenes.h"

#include <algorithm>
#include <cmath>

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/AudioEngine.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"
#include "state/GameData.h"

using namespace engine;

// Static, so a lock left set when a scene is abandoned survives it. addQmarksAction clears it as
// soon as the first mark of a new row starts to bob.
bool BonusAncientVolcanoScene::tapLock = false;
bool BonusAladdinCaveScene::tapLock = false;

namespace {

// Drawing order within the scene: marks and revealed coins lie lowest, the statue above them, then
// the dirt, then the panel. The bursts at 50 and the standing particles at 200 cover the panel as
// well. kPanelLabelZ is different, being an order inside the panel.
constexpr int kRowMenuZ = 1;
constexpr int kPrizeZ = 1;
constexpr int kTakeParticleZ = 50;
constexpr int kSceneParticleZ = 200;
constexpr int kPanelZ = 7;
constexpr int kPanelLabelZ = 2;
constexpr int kStatueZ = 2;
constexpr int kShakeDirtZ = 6;
constexpr int kFlyingMultiplierZ = 5;

constexpr int kMarksPerRow[kQuestionRows] = {4, 3, 2};

double u() { return Random::effectUniform(); }

// An app particle (made by makeParticle, which keeps one reference for the caller) handed to the
// scene graph alone.
ParticleSystemQuad* appParticle(const std::string& file) {
    ParticleSystemQuad* ps = makeParticle(file);
    // Gives up the caller's reference, so that the node the particle is added to becomes its
    // owner.
    if (ps) ps->autorelease();
    return ps;
}

}  // namespace

BonusQuestionMarkScene::~BonusQuestionMarkScene() = default;

// ---- composition ----------------------------------------------------------------------------------------

void BonusQuestionMarkScene::makeGame() {
    // The counter and the row start from zero together, since each row's payment counts on from
    // countUpState.current.
    countUpState.current = 0;
    rowIndex = 0;
    const double T = _cData ? _cData->bonusGameWin : 0;
    const QuestionMarkGame game =
        composeQuestionMarkGame(T, _cData ? _cData->currentBet : 0, isVolcano(), compositionSource());
    fourfold = game.fourfold;
    base = game.base;
    prizeAmounts = game.prizeAmounts;
    prizeCodes = game.prizeCodes;
    rankedPrizes = game.rankedPrizes;
    composedTotal = game.composedTotal;
    // The composed amounts may not add up exactly to the target, so the credited win is replaced
    // by their actual sum.
    if (_cData) _cData->bonusGameWin = composedTotal;
}

std::string BonusQuestionMarkScene::getPrizeFrameName(int code) {
    // A code outside 1 to 6 gives an empty name, which getSpriteForPrizeIndex turns into null. The
    // row is then paid without a coin picture.
    return code >= 1 && code <= 6 ? "coins" + std::to_string(code) : std::string();
}

Sprite* BonusQuestionMarkScene::getSpriteForPrizeIndex(int code) {
    const std::string name = getPrizeFrameName(code);
    return name.empty() ? nullptr : Sprite::createWithSpriteFrameName(name);
}

float BonusQuestionMarkScene::getScaleForStage(int row) {
    switch (row) {
        case 1: return 0.8f;
        case 2: return 0.7f;
        default: return 1.0f;
    }
}

// ---- set-up ------------------------------------------------------------------------------------------------

void BonusQuestionMarkScene::initGameField() {
    const float W = winSize.width, H = winSize.height;
    // Stays zero without a panel, and the two ash emitters below then both stand at the screen
    // centre.
    Size panel;
    if (interfacePanel) {
        panel = interfacePanel->getBoundingBox().size;
        interfacePanel->setPosition(W / 2, H - panel.height / 2);
        reorderChild(interfacePanel, kPanelZ);
        if (winLabel) interfacePanel->reorderChild(winLabel, kPanelLabelZ);
    }
    // The first row appears during set-up, so whatever markPosition and makeMark depend on has to
    // exist before this call.
    addQmarks(rowIndex);
    addSceneParticle("bgame8_bottom_fire.plist", Vec2(W / 2, 0));
    addSceneParticle("bgame8_pepel_L.plist", Vec2(W / 2 - panel.width, H / 2 + 1.6f * panel.height));
    addSceneParticle("bgame8_pepel_R.plist", Vec2(W / 2 + panel.width, H / 2 + 1.6f * panel.height));
}

void BonusQuestionMarkScene::addSceneParticle(const std::string& file, const Vec2& at) {
    if (ParticleSystemQuad* ps = loadBonusParticle(file)) {
        ps->setScale(sceneScale);
        ps->setPosition(at);
        addChild(ps, kSceneParticleZ);
    }
}

void BonusQuestionMarkScene::animateOpenUpAction(Node*) {
    // Nothing follows the opening: the first row already bobs and takes taps.
    if (phase == kPhaseOpening) phase = kPhaseWaiting;
}

void BonusQuestionMarkScene::setWinLabelByCurrrentValue() {
    BonusSceneFrame::setWinLabelByCurrrentValue();
    // Keeps displayedWin level with the running count, so that a later count such as the one in
    // finale starts from the number on the screen.
    displayedWin = countUpState.current;
}

// ---- a row --------------------------------------------------------------------------------------------------

void BonusQuestionMarkScene::addQmarks(int row) {
    // Guards the table of marks per row and the position tables of the subclasses, which are
    // indexed by row without a check of their own.
    if (row < 0 || row >= kQuestionRows) return;
    playEffect("sound/bonus1-newround.mp3");
    rowMenu = Menu::create();
    rowMenu->setPosition(Vec2::ZERO);
    for (int i = 0; i < kMarksPerRow[row]; ++i) {
        Sprite* normal = makeMark(row);
        Sprite* selected = makeMark(row);
        if (!normal) normal = placeholderSprite();
        auto* mark = MenuItemSprite::create(normal, selected, [this](Ref* sender) { touchQmark(sender); });
        // makeMark scales the sprites, not the item, so the item takes the scaled size for its
        // touch area and keeps a scale of 1 itself.
        mark->setContentSize(normal->getBoundingBox().size);
        // Lets a fade run on the item reach the sprites inside it; without this the marks would
        // vanish abruptly on removal.
        mark->setCascadeOpacityEnabled(true);
        mark->setTag(kMarkTagBase + i);
        mark->setPosition(markPosition(row, i));
        rowMenu->addChild(mark);
        // The marks start to bob one after another, at 0.1, 0.6, 1.1 and 1.6 s in the first row.
        mark->runAction(Sequence::create(DelayTime::create(0.1f + 0.5f * i),
                                         CallFuncN::create([this](Node* n) { addQmarksAction(n); }), nullptr));
    }
    addChild(rowMenu, kRowMenuZ);
}

void BonusQuestionMarkScene::addQmarksAction(Node* mark) {
    // The row takes taps from the moment its first mark starts moving, while the others are still
    // waiting.
    tapLockFlag() = false;
    if (!mark) return;
    // Down by d in 1.65 s and up by d in 0.75 s, so the mark returns to its place after each cycle
    // of 2.4 s.
    const float d = 0.24f * mark->getContentSize().height;
    mark->runAction(RepeatForever::create(Sequence::create(EaseSineInOut::create(MoveBy::create(1.65f, Vec2(0, -d))),
                                                           EaseSineInOut::create(MoveBy::create(0.75f, Vec2(0, d))),
                                                           nullptr)));
}

void BonusQuestionMarkScene::touchQmark(Ref* sender) {
    if (tapLockFlag()) return;
    auto* mark = dynamic_cast<MenuItem*>(sender);
    // Accepts only a mark of the row now on screen and no tap after the last row, so prizeAmounts
    // is never asked for a fourth entry.
    if (!mark || !rowMenu || mark->getParent() != rowMenu || rowIndex >= kQuestionRows) return;
    tapLockFlag() = true;
    phase = kPhaseRevealing;
    playEffect("sound/bonus1-takestone.mp3");
    // Also cancels a start still waiting in addQmarks. This call and the one for the other marks
    // below keep a late addQmarksAction from opening the lock in the middle of a reveal.
    mark->stopAllActions();
    if (ParticleSystemQuad* ps = loadBonusParticle("bgame8_take_item.plist")) {
        ps->setScale(sceneScale);
        ps->setPosition(mark->getPosition());
        ps->setAutoRemoveOnFinish(true);
        addChild(ps, kTakeParticleZ);
    }
    // Copied because rowIndex moves on before the callbacks run; they must pay and picture the row
    // that was tapped.
    const int row = rowIndex;
    mark->runAction(Sequence::create(
        Spawn::create(FadeOut::create(0.4f), ScaleTo::create(0.4f, tappedMarkScale(mark)), nullptr),
        CallFuncN::create([this, row](Node* n) { touchQmarkAction(n, row); }), nullptr));
    // Grows by 0.35 s for each mark not picked. The callbacks read it 0.4 s later, when the sum is
    // complete, so the coins of one row appear together: after a further 1.05 s in the first row,
    // 0.7 in the second and 0.35 in the third.
    revealDelay = 0;
    for (Node* other : rowMenu->getChildren()) {
        if (other == mark) continue;
        other->stopAllActions();
        other->runAction(
            Sequence::create(FadeOut::create(0.4f), CallFuncN::create([this](Node* n) { touchQmarkAction2(n); }), nullptr));
        revealDelay += 0.35f;
    }
    rowIndex += 1;
    // Runs on the scene because the marks are gone by then. The payment starts about 0.5 s after
    // the tap and counts for 0.4 s, so it is done before the next row comes at 1.3 s.
    runAction(Sequence::create(DelayTime::create(1.3f), CallFuncN::create([this](Node* n) { touchQmarkAction4(n); }),
                               nullptr));
}

void BonusQuestionMarkScene::touchQmarkAction(Node* mark, int row) {
    if (!mark) return;
    // An invalid row is turned into code 0, which has no picture.
    if (Sprite* prize = getSpriteForPrizeIndex(row >= 0 && row < kQuestionRows ? prizeCodes[row] : 0)) {
        prize->setOpacity(0);
        prize->setScale(rowPrizeScale());
        prize->setPosition(mark->getPosition());
        // Added to the scene rather than to the row menu, so the coins stay visible after
        // touchQmarkAction4 has removed the row.
        addChild(prize, kPrizeZ, kPrizeTagBase + row);
        prize->runAction(Sequence::create(FadeIn::create(0.1f),
                                          CallFuncN::create([this, row](Node* n) { touchQmarkAction1(n, row); }), nullptr));
    } else {
        // The payment hangs on this call. Without a picture it is made directly, or the row would
        // pay nothing.
        touchQmarkAction1(nullptr, row);
    }
    // Last, because the prize takes its position from the mark.
    mark->removeFromParentAndCleanup(true);
}

void BonusQuestionMarkScene::touchQmarkAction1(Node* prize, int row) {
    if (row < 0 || row >= kQuestionRows) return;
    // The row pays its own amount; its rank code only chose the coin picture.
    const double v = prizeAmounts[row];
    // Without a prize sprite the amount is shown in the middle of the screen.
    const Vec2 at = prize ? prize->getPosition() : Vec2(winSize.width / 2, winSize.height / 2);
    addSwingLabel(at, numberWithCommas(v), 0.8, true);
    playEffect("sound/bonus1-revealprize.mp3");
    const double from = countUpState.current;
    // The sum lives in countUpState.current, which the next row reads as its start: 40 counted and
    // 25 won runs from 40 to 65.
    countWinFrom(from, from + v, 0.4);
    if (phase == kPhaseRevealing) phase = kPhasePaying;
}

void BonusQuestionMarkScene::touchQmarkAction2(Node* mark) {
    if (!mark) return;
    // Purely decorative: the coins under the marks not picked are drawn at random, not taken from
    // the composed prizes. A draw of 0.5 gives 3.0, so pile 4. Rounding gives piles 1 and 6 half
    // the chance of the others, and the clamp keeps the name within coins1 to coins6.
    const int pile = std::clamp(static_cast<int>(5 * u() + 0.5), 0, 5) + 1;
    if (Sprite* coins = Sprite::createWithSpriteFrameName("coins" + std::to_string(pile))) {
        coins->setOpacity(0);
        coins->setScale(coinScale());
        coins->setPosition(mark->getPosition());
        // Also placed in the scene, since in the first row these coins fade in only after the row
        // menu has been removed. The menu stands at zero, so the mark's position fits unchanged.
        addChild(coins, kPrizeZ);
        coins->runAction(Sequence::create(DelayTime::create(revealDelay), FadeIn::create(0.1f), DelayTime::create(0.1f),
                                          FadeOut::create(0.6f),
                                          CallFuncN::create([this](Node* n) { touchQmarkAction3(n); }), nullptr));
    }
    mark->removeFromParentAndCleanup(true);
}

void BonusQuestionMarkScene::touchQmarkAction3(Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

void BonusQuestionMarkScene::touchQmarkAction4(Node*) {
    if (rowMenu) {
        rowMenu->removeFromParentAndCleanup(true);
        rowMenu = nullptr;
    }
    // rowIndex was already raised by the tap: 1 and 2 name the rows still to come, and 3 leads to
    // finale.
    if (rowIndex == 1 || rowIndex == 2) {
        phase = kPhaseWaiting;
        addQmarks(rowIndex);
        return;
    }
    finale();
}

void BonusQuestionMarkScene::onExit() {
    // A looping effect does not end by itself and would play on after the scene. Each id collected
    // in loopingEffects is stopped here.
    for (unsigned int id : loopingEffects) AudioEngine::getInstance()->stopEffect(id);
    loopingEffects.clear();
    TextureCache::getInstance()->removeUnusedTextures();
    BonusSceneFrame::onExit();
}

// ---- the volcano -----------------------------------------------------------------------------------------------

void BonusAncientVolcanoScene::loadSceneSheets() {
    if (!LocationAddSpriteFramesWithFile(bonusGameAssetPath("bgame8.plist"))) noteMissing("bgame8.plist");
    if (!LocationAddImage(bonusGameAssetPath("bgame8.png"))) noteMissing("bgame8.png");
    addCoinSheet();
}

Sprite* BonusAncientVolcanoScene::makeCallToAction() { return Sprite::createWithSpriteFrameName("bgame8_cta"); }

void BonusAncientVolcanoScene::initGameField() {
    const float W = winSize.width, H = winSize.height;
    const float s = sceneScale;
    _discTaken = false;
    if (ctaSprite) {
        // Kept hidden until the statue nears the centre; moveStatueToEnd fades it in.
        reorderChild(ctaSprite, kStatueZ);
        ctaSprite->setOpacity(0);
    }

    statue = Sprite::createWithSpriteFrameName("bgame8_statue");
    statue->setScale(s);
    addChild(statue, kStatueZ);
    const Size st = statue->getContentSize();
    // Given in the statue's own coordinates, so the discs follow it as it moves and grows.
    // diskAction uses them again to bring the discs home.
    discPositions = {Vec2(0.06f * st.width, 0.27f * st.height), Vec2(0.94f * st.width, 0.27f * st.height)};
    discLeft = Sprite::createWithSpriteFrameName("bgame8_discL");
    discRight = Sprite::createWithSpriteFrameName("bgame8_discR");
    const char* frames[2] = {"bgame8_discL", "bgame8_discR"};
    Sprite* discs[2] = {discLeft, discRight};
    for (int k = 0; k < 2; ++k) {
        Sprite* disc = discs[k];
        disc->setPosition(discPositions[k]);
        statue->addChild(disc);
        // A transparent copy of the disc serves as its touch item. It sits in a menu inside the
        // disc, so the touch area moves and scales with it.
        Sprite* look = Sprite::createWithSpriteFrameName(frames[k]);
        look->setOpacity(0);
        auto* item = MenuItemSprite::create(look, nullptr, [this](Ref* sender) { diskAction(sender); });
        const Size c = disc->getContentSize();
        item->setPosition(c.width / 2, c.height / 2);
        // Closed until moveStatueToEndAction, because the discs are on view during the rows but
        // must not be taken yet.
        item->setEnabled(false);
        Menu* menu = Menu::create(item, nullptr);
        menu->setPosition(Vec2::ZERO);
        disc->addChild(menu);
        discItems[k] = item;
    }

    statue->setScale(0.29f * s);
    // Measured at the resting scale of 0.29, so both the resting place and the central one are
    // offset by multiples of the small height.
    const float hs = statue->getBoundingBox().size.height;
    restPosition = Vec2(0.52f * W, H / 2 + 1.375f * hs);
    centrePosition = Vec2(0.5f * W, H / 2 + 0.04f * hs);
    statue->setPosition(restPosition);

    // Just under the foot of the full-size statue: half its height down, then 0.51 of the sign's
    // own height.
    if (ctaSprite)
        ctaSprite->setPosition(W / 2, H / 2 - 0.5f * st.height * s - 0.51f * ctaSprite->getContentSize().height * s);

    // Comes last because it builds the first row, and markPosition measures in units of discRight,
    // created above.
    BonusQuestionMarkScene::initGameField();
}

void BonusAncientVolcanoScene::composeGame() {
    // The rows are composed for a third of the win, because diskAction later multiplies by 2 or 4.
    // A win of 300 becomes a target of 100; if the rows sum to exactly that, the disc makes it 200
    // or 400.
    if (_cData) _cData->bonusGameWin = _cData->bonusGameWin / 3;
    // Saved before makeGame overwrites bonusGameWin with the composed total.
    dividedTarget = _cData ? _cData->bonusGameWin : 0;
    makeGame();
}

Sprite* BonusAncientVolcanoScene::makeMark(int row) {
    static const float kFactor[kQuestionRows] = {1.0f, 0.9f, 0.83f};
    Sprite* mark = Sprite::createWithSpriteFrameName("bgame8_question");
    if (mark) mark->setScale(kFactor[row] * sceneScale);
    return mark;
}

Vec2 BonusAncientVolcanoScene::markPosition(int row, int i) const {
    struct RowPlace {
        float x0, y0, d;
    };
    static const RowPlace rows[kQuestionRows] = {{-1.35f, -1.25f, 0.93f}, {-0.88f, -0.45f, 0.97f}, {-0.53f, 0.175f, 1.13f}};
    // The disc's unscaled size is the unit of the layout. The fixed size stands in if the disc
    // does not exist.
    const Size disc = discRight ? discRight->getContentSize() : Size(128, 128);
    const RowPlace& r = rows[row];
    // In the first row the marks stand at -1.35, -0.42, 0.51 and 1.44 disc widths from the centre.
    // The later rows are shorter and higher.
    return Vec2(winSize.width / 2 + (r.x0 + i * r.d) * disc.width * stretchX,
                winSize.height / 2 + r.y0 * disc.height * stretchY);
}

void BonusAncientVolcanoScene::pulseCTA() {
    if (!ctaSprite) return;
    const float s = sceneScale;
    ctaSprite->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.4f, 1.2f * s), ScaleTo::create(0.4f, s), nullptr)));
}

void BonusAncientVolcanoScene::startShakeDirt() {
    // Called for both journeys of the statue, so an emitter still held from the first is removed
    // before a new one replaces it.
    if (shakeDirt) shakeDirt->removeFromParentAndCleanup(true);
    shakeDirt.reset(appParticle("Particles/ShakeDirt.plist"));
    if (shakeDirt) {
        shakeDirt->setScale(sceneScale);
        shakeDirt->setPosition(winSize.width / 2, winSize.height);
        addChild(shakeDirt.get(), kShakeDirtZ);
    }
    // The id is kept because a looping effect can only be ended through it, which onExit does.
    loopingEffects.push_back(playEffect("sound/shake.mp3", true));
}

void BonusAncientVolcanoScene::moveStatueToEnd() {
    phase = kPhaseAppearing;
    statue->runAction(Spawn::create(MoveTo::create(0.7f, centrePosition), ScaleTo::create(0.7f, sceneScale), nullptr));
    if (ctaSprite) ctaSprite->runAction(Sequence::create(DelayTime::create(0.5f), FadeIn::create(0.3f), nullptr));
    startShakeDirt();
    // The wait matches the statue's journey of 0.7 s, so the discs open only once it has arrived.
    runAction(Sequence::create(DelayTime::create(0.7f), CallFuncN::create([this](Node* n) { moveStatueToEndAction(n); }),
                               nullptr));
}

void BonusAncientVolcanoScene::moveStatueToEndAction(Node*) {
    // Lets the dirt fall for another 0.3 s after the arrival.
    runAction(Sequence::create(DelayTime::create(0.3f), CallFuncN::create([this](Node* n) { moveStatueToEndAction1(n); }),
                               nullptr));
    for (MenuItem* item : discItems)
        if (item) item->setEnabled(true);
    phase = kPhaseWaiting;
    const float hs = statue->getBoundingBox().size.height;
    // The statue bobs in a cycle of 2.8 s and the discs in one of 3 s, starting in opposite
    // directions, so the three keep drifting against one another.
    statue->runAction(RepeatForever::create(
        Sequence::create(EaseSineInOut::create(MoveBy::create(1.85f, Vec2(0, -0.03f * hs))),
                         EaseSineInOut::create(MoveBy::create(0.95f, Vec2(0, 0.03f * hs))), nullptr)));
    const float hl = 0.05f * discLeft->getBoundingBox().size.height;
    discLeft->runAction(RepeatForever::create(Sequence::create(EaseSineInOut::create(MoveBy::create(1.95f, Vec2(0, hl))),
                                                               EaseSineInOut::create(MoveBy::create(1.05f, Vec2(0, -hl))),
                                                               nullptr)));
    const float hr = 0.05f * discRight->getBoundingBox().size.height;
    discRight->runAction(RepeatForever::create(Sequence::create(EaseSineInOut::create(MoveBy::create(1.05f, Vec2(0, -hr))),
                                                                EaseSineInOut::create(MoveBy::create(1.95f, Vec2(0, hr))),
                                                                nullptr)));
    pulseCTA();
}

void BonusAncientVolcanoScene::moveStatueToEndAction1(Node*) {
    if (shakeDirt) {
        // Stops new particles but lets those in the air finish. The scene still holds the emitter
        // after shakeDirt gives it up, and removes it when the last particle is gone.
        shakeDirt->stopSystem();
        shakeDirt->setAutoRemoveOnFinish(true);
    }
    shakeDirt.reset();
}

void BonusAncientVolcanoScene::diskAction(Ref* sender) {
    // One disc per game. The flag is needed besides disabling the items, since a second pass would
    // multiply the win again.
    if (_discTaken) return;
    _discTaken = true;
    phase = kPhaseRevealing;
    Sprite* disc = sender == discItems[0] ? discLeft : discRight;
    // Stops the statue wherever its bobbing has brought it. moveStatueToStart moves to an absolute
    // place, so the offset does not matter.
    statue->stopAllActions();
    for (MenuItem* item : discItems)
        if (item) item->setEnabled(false);
    discLeft->stopAllActions();
    // Back to the home position in 0.1 s. This changes only the position and can run beside the
    // flips, which change only the scale.
    discLeft->runAction(MoveTo::create(0.1f, discPositions[0]));
    discRight->stopAllActions();
    discRight->runAction(MoveTo::create(0.1f, discPositions[1]));
    fadeCTA();

    // fourfold was decided in makeGame, so either disc shows the same multiplier.
    multiplier = Sprite::createWithSpriteFrameName(fourfold ? "bgame8_x4" : "bgame8_x2");
    // The win is multiplied at the tap, before the animation; the label catches up in
    // animateCoinWithAction.
    if (_cData) _cData->bonusGameWin *= fourfold ? 4 : 2;
    playEffect("sound/bgame8_disc_flip.mp3");
    if (ParticleSystemQuad* ps = loadBonusParticle("bgame8_take_disc.plist")) {
        const Size c = disc->getContentSize();
        ps->setScale(sceneScale);
        // The disc sits inside the statue while the burst belongs to the scene, so its centre has
        // to be converted.
        ps->setPosition(disc->convertToWorldSpace(Vec2(c.width / 2, c.height / 2)));
        ps->setAutoRemoveOnFinish(true);
        addChild(ps, kTakeParticleZ);
    }

    const float s = sceneScale;
    Sprite* shown = multiplier.get();
    std::vector<FiniteTimeAction*> flips;
    // Three turns of four steps, 0.6 s each. Shrinking the width to a sliver, mirroring it and
    // coming back looks like a coin turning.
    for (int flip = 0; flip < 3; ++flip) {
        flips.push_back(ScaleTo::create(0.15f, 0.05f, s));
        flips.push_back(ScaleTo::create(0.15f, -s, s));
        if (flip < 2) {
            flips.push_back(ScaleTo::create(0.15f, -0.05f, s));
        } else {
            flips.push_back(ScaleTo::create(0.15f, -0.05f * s, s));
            // Attached on the last turn, about 1.65 s in, while the disc is seen edge-on, so the
            // multiplier seems to have been on its other face.
            flips.push_back(CallFunc::create([this, disc, shown] { diskAction_1(disc, shown); }));
        }
        flips.push_back(ScaleTo::create(0.15f, s, s));
        flips.push_back(CallFuncN::create([this](Node* n) { diskAction_2(n); }));
    }
    flips.push_back(CallFunc::create([this, disc, shown] { diskAction_3(disc, shown); }));
    disc->runAction(Sequence::create(flips));
}

void BonusAncientVolcanoScene::diskAction_1(Sprite* disc, Sprite* shown) {
    if (!disc || !shown) return;
    const Size c = disc->getContentSize();
    shown->setPosition(c.width / 2, c.height / 2);
    // As a child of the disc the multiplier widens with the end of the turn.
    disc->addChild(shown);
}

void BonusAncientVolcanoScene::diskAction_2(Node*) { playEffect("sound/bgame8_disc_flip.mp3"); }

void BonusAncientVolcanoScene::diskAction_3(Sprite* disc, Sprite* shown) {
    playEffect("sound/bonus1-revealprize.mp3");
    animateCoinWith(shown, disc);
}

void BonusAncientVolcanoScene::animateCoinWith(Sprite* shown, Sprite* disc) {
    phase = kPhasePaying;
    runAction(Sequence::create(DelayTime::create(0.3f), CallFuncN::create([this](Node* n) { animateCoinWithAction(n); }),
                               nullptr));
    // Without a sprite to fly there is no chain of callbacks to end the game, so it is ended by a
    // plain delay. The count above still runs.
    if (!shown || !disc) {
        runAction(Sequence::create(DelayTime::create(3.2f), CallFuncN::create([this](Node* n) { gameDone(n); }), nullptr));
        return;
    }
    // The multiplier leaves the disc for the scene, where it was.
    const Vec2 corner = disc->convertToWorldSpace(shown->getBoundingBox().origin);
    // Held while it changes parents, so that removal from the disc cannot destroy it. Removing
    // without cleanup leaves its actions alone.
    shown->retain();
    shown->removeFromParentAndCleanup(false);
    // Outside the statue the inherited scaling is gone. At its own size, with the lower left
    // corner kept, the centre is half a size further on: corner (300, 200) and size 100 by 80 give
    // (350, 240).
    shown->setScale(1);
    const Size own = shown->getBoundingBox().size;
    const Vec2 p = corner + Vec2(own.width / 2, own.height / 2);
    shown->setPosition(p);
    addChild(shown, kFlyingMultiplierZ);
    shown->release();

    const Vec2 q = interfacePanel ? interfacePanel->getPosition() : Vec2(winSize.width / 2, winSize.height);
    // The bend is 0.2 to 0.55 of the distance to the panel, to a random side. Over 400 units a
    // draw of 0.5 gives 80 + 70 = 150.
    double o = 0.2 * p.distance(q) + 0.35 * p.distance(q) * u();
    if (u() > 0.5) o = -o;
    const float of = static_cast<float>(o);
    auto pathFrom = [q, of](const Vec2& from) {
        BezierConfig c;
        // The two control points lie a quarter and three quarters of the way along and are pushed
        // to opposite sides, which makes an S-shaped flight.
        c.controlPoint_1 = from + (q - from) * 0.25f + Vec2(of, -of);
        c.controlPoint_2 = from + (q - from) * 0.75f + Vec2(-of, of);
        c.endPosition = q;
        return c;
    };
    const BezierConfig fromStart = pathFrom(p);
    const BezierConfig fromRaised = pathFrom(p + Vec2(0, 30));
    // Stored for the trail, which animateCoinWithAction2 creates half a second later from the
    // raised position. Both paths end at the same point.
    _coinPath[0] = fromRaised.controlPoint_1;
    _coinPath[1] = fromRaised.controlPoint_2;
    _coinPath[2] = fromRaised.endPosition;

    playEffect("sound/lucky-choose.mp3");
    shown->runAction(Sequence::create(
        CallFuncN::create([this](Node* n) { animateCoinWithAction1(n); }), MoveBy::create(0.5f, Vec2(0, 30)),
        CallFuncN::create([this](Node* n) { animateCoinWithAction2(n); }),
        Spawn::create(BezierTo::create(1.0f, fromStart), ScaleTo::create(1.0f, -0.01f, 0.01f), nullptr),
        CallFuncN::create([this, disc](Node* n) { animateCoinWithAction3(n, disc); }), nullptr));
}

void BonusAncientVolcanoScene::animateCoinWithAction(Node*) {
    // Counts from the sum of the rows to the multiplied win, for example from 100 to 400. Without
    // game data the label stays where it is.
    countWinFrom(displayedWin, _cData ? _cData->bonusGameWin : displayedWin, 0.9);
}

void BonusAncientVolcanoScene::animateCoinWithAction1(Node* shown) {
    if (!shown) return;
    const Size c = shown->getContentSize();
    for (const char* file : {"Particles/lucky_win_center1.plist", "Particles/lucky_win_center2.plist"}) {
        if (ParticleSystemQuad* ps = appParticle(file)) {
            ps->setPosition(c.width / 2, c.height / 2);
            // Added to the multiplier itself, so the glow rises, flies and shrinks with it.
            shown->addChild(ps);
        }
    }
}

void BonusAncientVolcanoScene::animateCoinWithAction2(Node* shown) {
    playEffect("sound/lucky-success.mp3");
    if (!shown) return;
    if (ParticleSystemQuad* trail = appParticle("Particles/lucky_win_raketa_za_monetoy.plist")) {
        trail->setScale(sceneScale);
        trail->setPosition(shown->getPosition());
        // One level below the multiplier, so the trail is drawn behind it. It flies and shrinks
        // for the same 1.0 s.
        addChild(trail, shown->getLocalZOrder() - 1);
        BezierConfig path;
        path.controlPoint_1 = _coinPath[0];
        path.controlPoint_2 = _coinPath[1];
        path.endPosition = _coinPath[2];
        trail->runAction(Spawn::create(BezierTo::create(1.0f, path), ScaleTo::create(1.0f, -0.01f, 0.01f), nullptr));
    }
}

void BonusAncientVolcanoScene::animateCoinWithAction3(Node* shown, Sprite* disc) {
    if (shown) shown->removeFromParentAndCleanup(true);
    moveStatueToStart();
    // Waits for the statue's 0.7 s return before gameDone; the scene does the waiting if there is
    // no disc.
    Node* waiter = disc ? static_cast<Node*>(disc) : this;
    waiter->runAction(Sequence::create(DelayTime::create(0.7f),
                                       CallFuncN::create([this](Node* n) { animateCoinWithAction4(n); }), nullptr));
}

void BonusAncientVolcanoScene::animateCoinWithAction4(Node* node) { gameDone(node); }

void BonusAncientVolcanoScene::moveStatueToStart() {
    statue->stopAllActions();
    // Absolute targets, so the statue regains its exact resting place and size from wherever the
    // tap stopped it.
    statue->runAction(Spawn::create(MoveTo::create(0.7f, restPosition), ScaleTo::create(0.7f, 0.29f * sceneScale), nullptr));
    startShakeDirt();
    // 0.7 s of travel and 0.3 s more of dirt, the same timing as on the way in.
    runAction(Sequence::create(DelayTime::create(1.0f), CallFuncN::create([this](Node* n) { moveStatueToStartAction(n); }),
                               nullptr));
}

void BonusAncientVolcanoScene::moveStatueToStartAction(Node* node) { moveStatueToEndAction1(node); }

void BonusAncientVolcanoScene::cleanup() {
    LocationRemoveSpriteFramesWithFile(bonusGameAssetPath("bgame8.plist"));
    BonusQuestionMarkScene::cleanup();
}

// ---- the cave --------------------------------------------------------------------------------------------------

void BonusAladdinCaveScene::computeScale() { scaleAgainst(1136, 640); }

Sprite* BonusAladdinCaveScene::makeMark(int row) {
    Sprite* mark = loadBonusSprite("bgame_question.png");
    // getScaleForStage shrinks the later rows, to 0.8 and then 0.7, as if they lay deeper in the
    // cave.
    if (mark) mark->setScale(getScaleForStage(row) * sceneScale);
    return mark;
}

Vec2 BonusAladdinCaveScene::markPosition(int row, int i) const {
    struct RowPlace {
        float x0, y0, d;
    };
    static const RowPlace rows[kQuestionRows] = {{0.23f, 0.09375f, 0.18f}, {0.346f, 0.231f, 0.154f}, {0.44f, 0.331f, 0.13f}};
    const RowPlace& r = rows[row];
    // Fractions of the window. The first row stands at 0.23, 0.41, 0.59 and 0.77 of the width,
    // evenly about the middle.
    return Vec2((r.x0 + i * r.d) * winSize.width, r.y0 * winSize.height);
}

// The scale belongs to the sprites inside the item, so the item's own is 1 and a tapped mark
// swells to 2.5 times its size as it fades.
float BonusAladdinCaveScene::tappedMarkScale(const Node* mark) const { return 2.5f * (mark ? mark->getScale() : 1.0f); }

void BonusAladdinCaveScene::finale() {
    // The rows have already been counted, so this short count only settles the label on the
    // credited win. The game ends 1.5 s later.
    countWinFrom(displayedWin, _cData ? _cData->bonusGameWin : displayedWin, 0.05);
    runAction(Sequence::create(DelayTime::create(1.5f), CallFuncN::create([this](Node* n) { gameDone(n); }), nullptr));
}

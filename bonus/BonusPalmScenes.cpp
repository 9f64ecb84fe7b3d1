/*
 * Plays a stage-by-stage picking round in which a tap only sets off the next composed stage and
 * never changes what it holds. selectGame fills stageSlots and prizeLadder; palmAction shakes the
 * tapped plant, palmAction1 drops the stage's items, and palmAction2 or palmAction3 hands each
 * landing to makePaymentOrFrog. The steps are chained by delayed actions, so they rely on shared
 * state: currentStage names the next stage, _falling counts items not yet landed, and _frogLanded
 * together with the per-class game-over flag stops further taps. The two subclasses at the end
 * supply positions, frames and decoration through virtual hooks.
 */
#include "bonus/BonusPalmScenes.h"

#include <cstdio>

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "slot/reels/GameFieldView.h"
#include "state/GameData.h"

using namespace engine;

// Static, so the value outlives the scene object. BonusPalmScene::init has to clear it, or a
// second visit would ignore taps and never reach the base gameDone.
bool BonusJungleVillageScene::gameOver = false;
bool BonusAliceScene::gameOver = false;

namespace {

// Drawing order within the scene. Fruit at 3 passes behind the jungle overlay that addDecoration
// puts at 4, while the frog at 5 stays in front of it; the frog's shadow goes one below the frog.
constexpr int kPlantZ = 0;
constexpr int kQuestionMarkZ = 1;
constexpr int kFruitZ = 3;
constexpr int kFrogZ = 5;

// The layout's reference plant size.
constexpr float kRefW = 468;
// plantPosition and the waves emitter measure their offsets from the screen centre in multiples of
// this width and height, not of the loaded sprite's size.
constexpr float kRefH = 94;

double u() { return Random::effectUniform(); }

}  // namespace

// ---- set-up ----------------------------------------------------------------------------------------

bool BonusPalmScene::init(BonusGameType type) {
    // Reset before the base init, so that whatever set-up it runs starts from empty arrays and a
    // cleared flag.
    gameOverFlag() = false;
    palms = {};
    palmItems = {};
    questionMarks = {};
    _falling = 0;
    _frogLanded = false;
    return BonusSceneFrame::init(type);
}

void BonusPalmScene::loadSceneSheets() {
    // A sheet that fails to load is noted and set-up carries on; the sprites that need it then
    // fall back to placeholders or are left out.
    if (!LocationAddSpriteFramesWithFile(bonusGameAssetPath(sheetName() + ".plist"))) noteMissing(sheetName() + ".plist");
    if (!LocationAddImage(bonusGameAssetPath(sheetName() + ".png"))) noteMissing(sheetName() + ".png");
}

void BonusPalmScene::initGameField() {
    const float s = sceneScale;
    auto* menu = Menu::create();
    menu->setPosition(Vec2::ZERO);
    for (int k = 0; k < kPlants; ++k) {
        Sprite* plant = Sprite::createWithSpriteFrameName(plantFrame(k));
        // The placeholder keeps palms[k] non-null. The mark loop below and Alice's addDecoration
        // dereference the array without a check.
        if (!plant) plant = placeholderSprite();
        plant->setScale(s);
        plant->setAnchorPoint(plantAnchor());
        plant->setPosition(plantPosition(k));
        addChild(plant, kPlantZ);
        palms[k] = plant;

        // The touch item is a second, fully transparent copy of the plant. The visible plant can
        // then shake or change its frame while the touch area stays still.
        Sprite* look = Sprite::createWithSpriteFrameName(plantFrame(k));
        if (!look) look = placeholderSprite();
        look->setScale(s);
        look->setOpacity(0);
        auto* item = MenuItemSprite::create(look, nullptr, [this](Ref* sender) { palmAction(sender); });
        const Rect box = plant->getBoundingBox();
        // The bounding box already includes the scale, and the item itself is unscaled, so its
        // touch area matches the plant as drawn.
        item->setContentSize(box.size);
        item->setTag(k);
        // The plant is anchored near its foot and the item at its centre, so the item is raised by
        // about half a height. In the jungle the anchor 0.01 plus touchHeight 0.49 gives 0.5, the
        // middle of the plant.
        item->setPosition(plant->getPositionX(), plant->getPositionY() + touchHeight() * box.size.height);
        menu->addChild(item);
        palmItems[k] = item;
    }
    addChild(menu, kPlantZ);

    // The first plant's height serves for the three marks, so each stands equally far above its
    // own plant's foot.
    const float h1 = palms[0]->getBoundingBox().size.height;
    for (int k = 0; k < kPlants; ++k) {
        Sprite* mark = Sprite::createWithSpriteFrameName("bgame5_question");
        // A missing mark leaves a null in questionMarks, which the later loops test for. The plant
        // can still be tapped.
        if (!mark) continue;
        mark->setScale(s);
        mark->setPosition(palms[k]->getPositionX(), palms[k]->getPositionY() + 0.85f * h1);
        addChild(mark, kQuestionMarkZ, kQuestionMarkTagBase + k);
        questionMarks[k] = mark;
    }
    addDecoration();
}

void BonusPalmScene::afterInterface() {
    // The marks start invisible and are faded in by pulseCTA.
    for (Sprite* mark : questionMarks)
        if (mark) mark->setOpacity(0);
    if (hasPalmParticles()) {
        if (ParticleSystemQuad* waves = loadBonusParticle("bgame5_waves.plist")) {
            waves->setScale(stretchX, stretchY);
            waves->setPosition(winSize.width / 2 - 0.3f * kRefW, winSize.height / 2 + 2.2f * kRefH);
            addChild(waves, -1);
        }
    }
    // Taps stay closed for the first half second. The delay runs on the scene itself, not on a
    // menu item.
    disableAllBoxes();
    runAction(Sequence::create(DelayTime::create(0.5f), CallFuncN::create([this](Node* n) { enableAllBoxes(n); }), nullptr));
}

// ---- the composition ---------------------------------------------------------------------------------

int BonusPalmScene::makeGame() {
    const double T = _cData ? _cData->bonusGameWin : 0;
    prizeLadder = makeStageLadder(T, _cData ? _cData->currentBet : 0);
    const StageGame game = makeStageGame(T, prizeLadder, compositionSource());
    stageSlots = game.slots;
    composedTotal = game.composedTotal;
    currentStage = 0;
    return game.stages;
}

void BonusPalmScene::selectGame() {
    // targetWin keeps the amount asked for, while bonusGameWin is overwritten below with what the
    // chosen stages pay. The two can differ, so the original has to be read first.
    targetWin = _cData ? _cData->bonusGameWin : 0;
    const StageSelection pick =
        selectStageGame(targetWin, _cData ? _cData->currentBet : 0, StageFamily::kPalm, compositionSource());
    prizeLadder = pick.ladder;
    stageSlots = pick.game.slots;
    composedTotal = pick.game.composedTotal;
    stageCount = pick.stageCount;
    playedStages = pick.playedStages;
    selection = pick.outcome;
    currentStage = 0;
    // What the scene will pay is what the slot screen credits.
    if (_cData) _cData->bonusGameWin = pick.win;
}

Node* BonusPalmScene::getFrogNode() {
    // The frog sprite sits inside a wrapper node. The wrapper carries the kStageFrog tag by which
    // palmAction1 tells it from fruit, and the child, found by kFrogSpriteTag, is what moves and
    // animates. A plain node replaces the batch if that cannot be made.
    Node* batch = LocationCreateSpriteBatchNode(bonusGameAssetPath(sheetName() + ".png"), 29);
    if (!batch) batch = Node::create();
    Sprite* frog = Sprite::createWithSpriteFrameName("bgame5_frog1");
    if (!frog) frog = placeholderSprite();
    frog->setScale(sceneScale);
    batch->addChild(frog, 0, kFrogSpriteTag);
    batch->setTag(kStageFrog);
    return batch;
}

std::vector<Node*> BonusPalmScene::getPrizesForStage(int stage) {
    // Indexed by the prize's place in the ladder, so a dearer prize is drawn larger: place 1 at
    // 0.4 of the scene scale, place 6 at full size. Place 0 is no prize and is never looked up.
    static const float kValueScale[kPrizeLadderSize] = {0, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 1.0f};
    std::vector<Node*> items;
    // A stage outside the table yields an empty list. Slots holding neither the frog nor a valid
    // ladder place are skipped too, so the list may be shorter than the slot row.
    if (stage < 0 || stage >= kStageCountMax) return items;
    for (int v : stageSlots[stage]) {
        if (v == kStageFrog) {
            items.push_back(getFrogNode());
        } else if (v >= 1 && v < kPrizeLadderSize) {
            char name[32];
            // The picture is random and unrelated to the value. Rounding favours the middle one: a
            // draw of 0.2 gives 0.9, cut to 0, fruit 1; 0.5 gives 1.5, fruit 2; 0.8 gives 2.1,
            // fruit 3.
            std::snprintf(name, sizeof name, "bgame5_fruit%d", static_cast<int>(2 * u() + 0.5) + 1);
            Sprite* fruit = Sprite::createWithSpriteFrameName(name);
            if (!fruit) fruit = placeholderSprite();
            // The tag carries the ladder place to palmAction2, which pays by it.
            fruit->setTag(v);
            fruit->setScale(sceneScale * kValueScale[v]);
            items.push_back(fruit);
        }
    }
    return items;
}

// ---- entry and call-to-action ------------------------------------------------------------------------

void BonusPalmScene::animateOpenUpAction(Node*) { beginAnimations(); }

void BonusPalmScene::beginAnimations() {
    phase = kPhaseAppearing;
    runAction(Sequence::create(DelayTime::create(0.5f), CallFuncN::create([this](Node* n) { beginAnimationsAction(n); }),
                               nullptr));
}

void BonusPalmScene::beginAnimationsAction(Node*) {
    if (interfacePanel) {
        const float hp = interfacePanel->getBoundingBox().size.height;
        interfacePanel->runAction(
            EaseSineOut::create(MoveTo::create(0.3f, Vec2(winSize.width / 2, winSize.height - hp / 2))));
    }
    // A tap may already have moved the phase on to revealing, and that must not be set back to
    // waiting.
    if (phase == kPhaseAppearing) phase = kPhaseWaiting;
    pulseCTA();
}

void BonusPalmScene::pulseCTA() {
    // The marks fade in together, but their bobbing starts staggered, after 0.21, 0.41 and 0.61 s.
    // plantWaiting runs for each plant, even one without a mark, so Alice's bushes return to their
    // waiting frame between stages.
    for (int k = 0; k < kPlants; ++k) {
        plantWaiting(k);
        Sprite* mark = questionMarks[k];
        if (!mark) continue;
        mark->runAction(Sequence::create(FadeIn::create(0.2f), DelayTime::create(0.01f + 0.2f * k),
                                         CallFuncN::create([this](Node* n) { pulseCTAAction(n); }), nullptr));
    }
}

void BonusPalmScene::pulseCTAAction(Node* mark) {
    if (!mark) return;
    const float rise = 0.08f * mark->getBoundingBox().size.height;
    // Up and down by the same amount, so a full cycle brings the mark back to its height.
    mark->runAction(RepeatForever::create(
        Sequence::create(MoveBy::create(0.8f, Vec2(0, rise)), MoveBy::create(0.8f, Vec2(0, -rise)), nullptr)));
}

void BonusPalmScene::fadeCTA() {
    for (Sprite* mark : questionMarks) {
        if (!mark) continue;
        mark->runAction(
            Sequence::create(FadeOut::create(0.2f), CallFuncN::create([this](Node* n) { fadeCTAAction(n); }), nullptr));
    }
}

void BonusPalmScene::fadeCTAAction(Node* mark) {
    // The bobbing repeats forever and would go on under the invisible mark; the next pulseCTA
    // would then add a second one on top of it.
    if (mark) mark->stopAllActions();
}

void BonusPalmScene::enableAllBoxes(Node*) {
    for (MenuItem* item : palmItems)
        if (item) item->setEnabled(true);
}

void BonusPalmScene::disableAllBoxes(Node*) {
    for (MenuItem* item : palmItems)
        if (item) item->setEnabled(false);
}

// ---- a tap and its stage ------------------------------------------------------------------------------

void BonusPalmScene::palmAction(Ref* sender) {
    if (gameOverFlag()) return;
    auto* item = dynamic_cast<Node*>(sender);
    if (!item) return;
    const int k = item->getTag();
    if (k < 0 || k >= kPlants || !palms[k]) return;
    // Closed before anything is scheduled, so one tap reveals one stage. palmAction4 opens the
    // plants again.
    disableAllBoxes();
    fadeCTA();
    playEffect("sound/bgame5_tree_shake.mp3");
    phase = kPhaseRevealing;

    Sprite* plant = palms[k];
    // Returns a random value between base and twice base, so spread(2) is a swing of 2 to 4
    // degrees and no two shakes look alike.
    auto spread = [](float base) { return base + base * static_cast<float>(u()); };
    // The whole shake takes 0.7 to 1.3 s, depending on the draws. The last step turns to an
    // absolute 0, so the plant ends upright whatever the random swings were.
    plant->runAction(Sequence::create(
        RotateBy::create(0.1f, -spread(2)), RotateTo::create(spread(0.05f), spread(2)),
        RotateTo::create(spread(0.05f), -spread(2)), RotateTo::create(spread(0.1f), -spread(1.5f)),
        RotateTo::create(spread(0.1f), spread(1.5f)), RotateTo::create(spread(0.1f), -spread(1)),
        RotateTo::create(spread(0.1f), spread(1)), RotateTo::create(spread(0.1f), 0), nullptr));
    // Run as a separate action beside the shake, so the first item appears while the plant is
    // still moving.
    plant->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([this, plant, k] { palmAction1(plant, k); }),
                                      nullptr));
}

void BonusPalmScene::palmAction1(Sprite* plant, int k) {
    if (!plant || currentStage < 0 || currentStage >= kStageCountMax) return;
    // A sideways nudge for each plant, as a fraction of its width.
    static const float kShift[kPlants] = {-0.08f, 0.02f, 0.0125f};
    const float s = sceneScale;
    const Size box = plant->getBoundingBox().size;
    const Vec2 p = plant->getPosition();
    const std::vector<Node*> items = getPrizesForStage(currentStage);
    // Must equal the number of landings to come, since makePaymentOrFrog takes one off for each
    // and the end of the game waits for zero.
    _falling = static_cast<int>(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        Node* item = items[i];
        // Scatters the items up to 0.11 of the plant's width to either side. With a width of 200,
        // a draw of 0.5 and plant 0, the scatter is 0 and the nudge is -16.
        float x = p.x + box.width * static_cast<float>(0.22 * u() - 0.11);
        const float y = p.y + 0.75f * box.height + static_cast<float>(0.15 * u());
        x += kShift[k < 0 || k >= kPlants ? 0 : k] * box.width;
        const Vec2 start(x, y);
        // The start is 0.75 of the height above the foot, so falling 0.77 lands the item about
        // 0.02 of the height below it.
        const Vec2 landing(x, y - 0.77f * box.height);
        const float wait = static_cast<float>(i);

        if (hasPalmParticles()) {
            if (ParticleSystemQuad* tap = loadBonusParticle("bgame5_palm_tap.plist")) {
                tap->setScale(s);
                tap->setPosition(p.x, p.y + 0.75f * box.height);
                tap->setAutoRemoveOnFinish(true);
                addChild(tap, plant->getLocalZOrder() + 1);
            }
        }

        if (item->getTag() != kStageFrog) {
            // The scale set by getPrizesForStage shows the prize's value. It is kept here because
            // the item is shrunk to 0.05 and must grow back to exactly that size.
            const float a = item->getScaleX();
            item->setScale(0.05f);
            item->setOpacity(0);
            item->setPosition(start);
            item->setAnchorPoint(Vec2(0.5f, 0.1f));
            addChild(item, kFruitZ);
            item->runAction(Sequence::create(
                DelayTime::create(wait), Spawn::create(FadeIn::create(0.2f), ScaleTo::create(0.2f, a), nullptr),
                EaseSineInOut::create(MoveTo::create(0.4f, landing)),
                CallFuncN::create([this, plant](Node* fruit) { palmAction2(fruit, plant); }), nullptr));
            // Repeats forever beside the fall and is tagged, so palmAction2 can stop it on landing
            // without touching other actions.
            auto* wobble = RepeatForever::create(
                Sequence::create(RotateBy::create(0.2f, -3), RotateBy::create(0.2f, 3), nullptr));
            wobble->setTag(kWobbleTag);
            item->runAction(wobble);
        } else {
            addChild(item, kFrogZ);
            Node* frog = item->getChildByTag(kFrogSpriteTag);
            if (!frog) continue;
            // Measured before the shrink to 0.05; taken after it, the frog would hardly be
            // lowered. The wrapper stays at the origin, so the child's position can be read as a
            // scene position.
            const float lower = 0.15f * frog->getBoundingBox().size.height;
            frog->setPosition(start);
            frog->setScale(0.05f);
            frog->setOpacity(0);
            frog->runAction(Sequence::create(
                DelayTime::create(wait), Spawn::create(FadeIn::create(0.2f), ScaleTo::create(0.2f, s), nullptr),
                EaseSineInOut::create(MoveTo::create(0.4f, Vec2(landing.x, landing.y - lower))),
                CallFuncN::create([this, item](Node* f) { palmAction3(f, item); }), nullptr));
        }
    }
    // Advanced at the reveal, not at the last landing; the items of this stage already hold what
    // they need.
    currentStage += 1;
    // No stage is offered after the frog's: its prizes would not be paid.
    if (currentStage < stageCount && currentStage < playedStages) {
        // With two items the last lands 1.6 s after the reveal and the plants reopen at 2.2 s, so
        // one stage's payments are finished before the next begins.
        runAction(Sequence::create(DelayTime::create(static_cast<float>(items.size()) + 0.2f),
                                   CallFuncN::create([this](Node* n) { palmAction4(n); }), nullptr));
    }
}

void BonusPalmScene::palmAction2(Node* fruit, Sprite* plant) {
    if (!fruit) return;
    // The plant changes its frame with the first prize that lands from it; later prizes set the
    // same frame again.
    plantPaid(plant);
    makePaymentOrFrog(fruit->getTag(), fruit);
    fruit->stopActionByTag(kWobbleTag);
    if (hasPalmParticles() && plant) {
        if (ParticleSystemQuad* fall = loadBonusParticle("bgame5_korzina_fruitfall.plist")) {
            fall->setScale(sceneScale);
            fall->setPosition(plant->getPositionX(), plant->getPositionY() + 20 * sceneScale);
            fall->setAutoRemoveOnFinish(true);
            addChild(fall, plant->getLocalZOrder() + 10);
        }
    }
}

void BonusPalmScene::palmAction3(Node* frog, Node* frogItem) {
    if (hasFrogShadow() && frog && frogItem) {
        if (Sprite* shadow = loadBonusSprite("bgame5_frog_shadow.png")) {
            shadow->setScale(sceneScale);
            const Size b = shadow->getBoundingBox().size;
            shadow->setPosition(frog->getPositionX() - 0.2f * b.width, frog->getPositionY() - 0.8f * b.height);
            addChild(shadow, frogItem->getLocalZOrder() - 1);
        }
    }
    makePaymentOrFrog(kStageFrog, frogItem);
}

void BonusPalmScene::palmAction4(Node*) {
    // The frog may land in the stage that scheduled this call, and then the plants must stay
    // closed.
    if (gameOverFlag() || _frogLanded) return;
    enableAllBoxes();
    phase = kPhaseWaiting;
    for (Sprite* mark : questionMarks)
        if (mark) mark->runAction(FadeTo::create(0.2f, 255));
    pulseCTA();
}

// ---- payment and the frog -----------------------------------------------------------------------------

void BonusPalmScene::makePaymentOrFrog(int v, Node* item) {
    // Counted down before the branches, so that the tests for zero include the item landing now.
    if (_falling > 0) --_falling;
    if (v == kStageFrog) {
        phase = kPhaseFrog;
        _frogLanded = true;
        addAndBeginFrogAnimationAt(item);
        runAction(Sequence::create(DelayTime::create(0.8f), CallFuncN::create([this](Node* n) { makePaymentOrFrogAction(n); }),
                                   nullptr));
        return;
    }
    if (v < 1 || v >= kPrizeLadderSize) return;
    const double prize = prizeLadder[v];
    const double newTotal = displayedWin + prize;
    playEffect("sound/bonus1-revealprize.mp3");
    if (item) {
        // Half the drawn height above the item's position, which for fruit is a point near its
        // foot.
        const Vec2 at(item->getPositionX(), item->getPositionY() + 0.5f * item->getContentSize().height * item->getScaleY());
        GameFieldView::addSwingLabel(this, at, numberWithCommas(prize), 0.8f, true);
    }
    countWinFrom(displayedWin, newTotal, 0.5);
    // Takes the full total at once while the label is still counting, so the next prize adds to
    // the right sum: 100 shown and 50 won makes 150.
    displayedWin = newTotal;
    // The frog's end waited for this stage's last prize.
    if (_frogLanded && _falling == 0 && !gameOverFlag()) endAfterFrog();
}

// Ends the game only if the frog came last. As the first of three items it lands at 0.6 s and this
// check at 1.4 s finds two still falling; the last lands at 2.6 s and endAfterFrog closes the game
// at 3.4 s. gameOverFlag keeps the two routes from ending it twice.
void BonusPalmScene::makePaymentOrFrogAction(Node*) {
    if (gameOverFlag()) return;
    // The stage's later prizes land and are paid before the game ends.
    if (_falling > 0) return;
    gameDone(nullptr);
}

void BonusPalmScene::endAfterFrog() {
    runAction(Sequence::create(DelayTime::create(0.8f), CallFuncN::create([this](Node*) {
                                   if (!gameOverFlag()) gameDone(nullptr);
                               }),
                               nullptr));
}

void BonusPalmScene::addAndBeginFrogAnimationAt(Node* frogItem) {
    if (!frogItem) return;
    auto* frog = dynamic_cast<Sprite*>(frogItem->getChildByTag(kFrogSpriteTag));
    // The sound does not depend on the picture: it plays even when no frog frames are found.
    playEffect("sound/lucky-failure.mp3");
    const std::vector<SpriteFrame*> frames = animationArrayForFrog();
    if (!frog || frames.empty()) return;
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f);
    // Six frames of 0.1 s take 0.6 s, inside the 0.8 s pause before the end, and the frog returns
    // to the frame it had.
    animation->setRestoreOriginalFrame(true);
    frog->runAction(Animate::create(animation));
}

std::vector<SpriteFrame*> BonusPalmScene::animationArrayForFrog() {
    std::vector<SpriteFrame*> frames;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    // Plays forwards and back again. A frame absent from the cache is left out and merely shortens
    // the animation.
    for (int i : {1, 2, 3, 3, 2, 1})
        if (SpriteFrame* f = cache->getSpriteFrameByName("bgame5_frog" + std::to_string(i))) frames.push_back(f);
    return frames;
}

void BonusPalmScene::gameDone(Ref* sender) {
    // Safe to reach more than once: the flag is set before the base call, so the base runs a
    // single time.
    if (gameOverFlag()) return;
    gameOverFlag() = true;
    disableAllBoxes();
    BonusSceneFrame::gameDone(sender);
}

// ---- leaving --------------------------------------------------------------------------------------------

void BonusPalmScene::onExit() {
    TextureCache::getInstance()->removeUnusedTextures();
    BonusSceneFrame::onExit();
}

void BonusPalmScene::cleanup() {
    // Takes out the frames that loadSceneSheets put into the shared cache; both build the path
    // from sheetName, so they must stay in step.
    LocationRemoveSpriteFramesWithFile(bonusGameAssetPath(sheetName() + ".plist"));
    BonusSceneFrame::cleanup();
}

// ---- the jungle village ---------------------------------------------------------------------------------

Vec2 BonusJungleVillageScene::plantPosition(int k) const {
    static const float kx[kPlants] = {-0.658f, -0.072f, 0.578f};
    static const float ky[kPlants] = {-2.97f, -2.8f, -2.82f};
    // At a stretch of 1 the left palm stands 0.658 * 468, about 308, left of the centre and 2.97 *
    // 94, about 279, below it.
    return Vec2(winSize.width / 2 + kx[k] * kRefW * stretchX, winSize.height / 2 + ky[k] * kRefH * stretchY);
}

void BonusJungleVillageScene::addDecoration() {
    const float W = winSize.width, H = winSize.height;
    if (Sprite* before = Sprite::createWithSpriteFrameName("bgame5_beforepalms")) {
        before->setScale(stretchX, stretchY);
        before->setPosition(W / 2 + 0.0274f * kRefW * stretchX, H / 2 - 2.625f * kRefH * stretchY);
        addChild(before, 1);
    }
    if (Sprite* front = Sprite::createWithSpriteFrameName("bgame5_nakladka")) {
        // The overlay's foot is set level with the lower edge of a centred background, which may
        // reach past the screen: 700 high on a 640 screen gives -30.
        const float hb = background ? background->getBoundingBox().size.height : H;
        front->setScale(stretchX, stretchY);
        front->setAnchorPoint(Vec2(0.5f, 0));
        front->setPosition(W / 2, -(hb - H) / 2);
        addChild(front, 4);
    }
}

// ---- Alice -------------------------------------------------------------------------------------------------

void BonusAliceScene::computeScale() { scaleAgainst(1136, 640); }

Vec2 BonusAliceScene::plantPosition(int k) const {
    static const Vec2 at[kPlants] = {{0.217f, 0.172f}, {0.506f, 0.145f}, {0.768f, 0.172f}};
    return Vec2(at[k].x * winSize.width, at[k].y * winSize.height);
}

void BonusAliceScene::addDecoration() {
    // plantPaid receives only the sprite, so the plant's number has to travel in its tag, counted
    // from 1. The palms already exist when initGameField calls this.
    for (int k = 0; k < kPlants; ++k) palms[k]->setTag(k + 1);
    static const float kx[kPlants] = {0.224f, 0.505f, 0.772f};
    for (float x : kx) {
        Sprite* basket = Sprite::createWithSpriteFrameName("basket");
        if (!basket) continue;
        basket->setScale(sceneScale);
        basket->setPosition(x * winSize.width, 0.109f * winSize.height);
        // Same level as the bushes but added after them, so the basket is drawn over the bush and
        // beneath the falling fruit.
        addChild(basket, 0);
    }
}

void BonusAliceScene::plantWaiting(int k) {
    if (palms[k]) palms[k]->setSpriteFrame("rose_1" + std::to_string(k + 1));
}

void BonusAliceScene::plantPaid(Sprite* plant) {
    if (!plant) return;
    const int tag = plant->getTag();
    // Pads the number to two digits: bush 1 changes from rose_11 while waiting to rose_01 once a
    // prize has landed.
    plant->setSpriteFrame(std::string("rose_") + (tag >= 0 && tag < 10 ? "0" : "") + std::to_string(tag));
}

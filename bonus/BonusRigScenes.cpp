/*
 * Runs a shooting bonus: the player taps rings one at a time, a shot flies or plays, and each hit
 * shows either a coin prize or the picture that ends the game. Control passes through timed
 * callbacks, from ringAction to shoot, ringAction1, animatePrizeFor and makePaymentOrFrog, which
 * pays and unlocks the rings or leads to animationEnd. What a hit gives is read from pickSequence
 * at pickIndex, so the tapped ring decides only the place. The rings stay disabled from a tap
 * until its payment is over, which keeps one shot in play. The slingshot scene reuses this chain
 * and supplies its own background, shooter, rings, shot and hit.
 */
#include "bonus/BonusRigScenes.h"

#include <algorithm>
#include <climits>

#include "bonus/RevealSceneParts.h"
#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Tables.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AnimationCache.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "slot/GameControllerView.h"
#include "state/GameData.h"

using namespace engine;

// Lower left corners of the targets, in the units of the background art before stretching.
// makeRigs puts each ring 59 to the right of its corner and 72 above it.
const BonusHiddenCaveScene::Offset BonusHiddenCaveScene::rigLayoutTable[kRigCount] = {
    {908.5f, 581.1f}, {812.5f, 110.5f}, {670, 355}, {543, 507}, {395.5f, 521}, {500, 288.5f}, {324, 265.5f}, {662.5f, 604},
};
// Offsets of the prizes from the window's centre, before stretching. They nearly match the ring
// places: in a window 1136 wide with no stretch, the first prize has x = 568 + 398 = 966 and its
// ring 908.5 + 59 = 967.5.
const BonusHiddenCaveScene::Offset BonusHiddenCaveScene::prizeOffsetTable[kRigCount] = {
    {398, 250}, {292.5f, -190}, {150, 38}, {32.5f, 189}, {-113, 204}, {-17.5f, -28}, {-189, -68}, {140, 272.5f},
};

namespace {

constexpr float kArtWidth = 1136;
// These depths order children of the same parent only. Rings, questions and prizes go into
// rigParent(), which in the slingshot scene is the background picture, so there they are sorted
// inside it and not against the scene's panel or batch.
constexpr int kBackgroundZ = -3;
constexpr int kTargetZ = 0;
constexpr int kRingZ = 1;
constexpr int kQuestionZ = 2;
constexpr int kPrizeZ = 1;
constexpr int kBatchZ = 3;
constexpr int kPanelZ = 4;
constexpr int kHitPictureZ = 0;
// The shot's smoke and cannonball pass under the rings and targets; its boom lies over them.
constexpr int kShotBelowZ = -1;
constexpr int kShotAboveZ = 1;

// Key in the shared animation cache: the slingshot's makeShooter stores the shot under it and its
// shoot fetches it again.
const char* const kSlingshotAnimation = "SlingShotAnimation";

}  // namespace

BonusHiddenCaveScene::~BonusHiddenCaveScene() { clearHeld(); }

// Gives back the references taken in addRing and makeRigs. The lists are emptied too, so the calls
// from init, onExit and the destructor can follow one another without releasing anything twice.
void BonusHiddenCaveScene::clearHeld() {
    for (MenuItem* item : rigItems) item->release();
    for (Sprite* target : targetSprites) target->release();
    rigItems.clear();
    targetSprites.clear();
}

// ---- set-up ------------------------------------------------------------------------------------------

bool BonusHiddenCaveScene::init(BonusGameType type) {
    if (!beginSetUp(type)) return false;
    clearHeld();
    prizeSprites.fill(nullptr);

    loadBonusSheet(sheetName());
    addCoinSheet();

    // The scale has to be settled before anything is built, because the background, panel, shooter
    // and rigs are sized and placed with sceneScale and the stretch factors.
    scaleAgainst(kArtWidth, referenceHeight());
    makeBackground();
    CommonUtiles::makeUp(topCurtain, bottomCurtain, true, this);

    initBegin();
    makeBestGame();
    phase = kPhaseComposed;
    return true;
}

void BonusHiddenCaveScene::makeBackground() {
    background = loadBonusSprite("bgame6_back.jpg");
    addStretchedBackground(background, kBackgroundZ);
}

void BonusHiddenCaveScene::initBegin() {
    interfacePanel = Sprite::createWithSpriteFrameName(panelFrame());
    if (interfacePanel) {
        interfacePanel->setScale(sceneScale);
        // Starts a full panel height below the window's lower edge, out of sight, until entryMoves
        // slides it in. Without the panel picture there is no win label either.
        interfacePanel->setPosition(winSize.width / 2, -interfacePanel->getBoundingBox().size.height);
        addChild(interfacePanel, kPanelZ);
        addPanelWinLabel(0.5f);
    }
    makeShooter();
    makeRigs();
    // The rings exist from here on but are still invisible; they must not take taps until
    // beginAnimationsAction3 enables them.
    disableAllRigs();
    if (Node* corners = createCornersNode()) addChild(corners, INT_MAX);
}

void BonusHiddenCaveScene::makeShooter() {
    const float s = sceneScale;
    const float wp = interfacePanel ? interfacePanel->getBoundingBox().size.width : 0;
    // The ship rests one panel width left of the centre and 0.6 of that width below it. With a
    // 1136 x 640 window and a panel 400 wide this is (168, 80); without a panel it is the centre
    // itself.
    shipRestPoint = Vec2(winSize.width / 2 - wp, winSize.height / 2 - 0.6f * wp);
    SpriteBatchNode* batch = LocationCreateSpriteBatchNode(bonusGameAssetPath("bgame6.png"), 29);
    shipSprite = Sprite::createWithSpriteFrameName("bgame6_ship_1");
    if (!shipSprite) return;
    shipSprite->setScale(s);
    if (batch) {
        addChild(batch, kBatchZ);
        batch->addChild(shipSprite);
    } else {
        addChild(shipSprite, kBatchZ);
    }
    // Parked beyond the left edge: with its middle 1.1 widths out, even its right side is 0.6
    // widths outside the window. entryMoves brings it to shipRestPoint.
    shipSprite->setPosition(-1.1f * shipSprite->getBoundingBox().size.width, shipRestPoint.y);
    Animation* sailing = reveal::frameAnimation("bgame6_ship_%d", 8, 8 * 0.25f, false);
    shipSprite->runAction(RepeatForever::create(Animate::create(sailing)));
}

void BonusHiddenCaveScene::addRing(int k, const std::string& frame, float scale, const Vec2& at,
                                   const std::string& question) {
    Node* parent = rigParent();
    MenuItemSprite* item = reveal::frameItem(frame, scale, [this](Ref* sender) { ringAction(sender); });
    if (!item) return;
    item->setPosition(at);
    item->setOpacity(0);
    Menu* menu = Menu::create(item, nullptr);
    // With the menu at the origin, the item's position is read in the parent's own coordinates,
    // the same ones the question mark uses, so the two coincide.
    menu->setPosition(Vec2::ZERO);
    parent->addChild(menu, kRingZ);
    // Held beyond the parent's ownership because rigItems keeps bare pointers; clearHeld releases
    // it.
    item->retain();
    rigItems.push_back(item);
    if (Sprite* mark = Sprite::createWithSpriteFrameName(question)) {
        if (scale != 1.0f) mark->setScale(scale);
        mark->setPosition(at);
        mark->setOpacity(0);
        // The tag carries the rig's index, which is how questionMarkOf finds the mark later
        // without a list of its own.
        parent->addChild(mark, kQuestionZ, kQuestionTagBase + k);
    }
}

void BonusHiddenCaveScene::makeRigs() {
    const float s = sceneScale, sx = stretchX, sy = stretchY;
    for (int k = 0; k < kRigCount; ++k) {
        const Offset& t = rigLayoutTable[k];
        addRing(k, "bgame6_ring", s, Vec2(sx * (t.x + 59), sy * (t.y + 72)), "bgame6_question");
    }
    for (int k = 0; k < kRigCount; ++k) {
        const Offset& t = rigLayoutTable[k];
        const std::string file = "bgame6_e" + std::to_string(k + 1) + "_1.png";
        Sprite* target = loadBonusSprite(file);
        // An empty sprite stands in for a missing picture, so that targetSprites keeps one entry
        // per rig and index k still means rig k.
        if (!target) target = Sprite::create();
        target->setScale(sx, sy);
        // Anchored at the lower left corner, since the table gives corners and not centres;
        // ringAction1 relies on this when it works out the middle of the target.
        target->setAnchorPoint(Vec2::ZERO);
        target->setPosition(sx * t.x, sy * t.y);
        target->setOpacity(0);
        addChild(target, kTargetZ);
        target->retain();
        targetSprites.push_back(target);
    }
    // Computed in every scene from the table, with this scene's stretch.
    for (int k = 0; k < kRigCount; ++k)
        prizePoints[k] =
            Vec2(winSize.width / 2 + sx * prizeOffsetTable[k].x, winSize.height / 2 + sy * prizeOffsetTable[k].y);
}

// Returns null when the mark's picture could not be made, so callers test the result. The cast is
// needed because rigParent is not const.
Node* BonusHiddenCaveScene::questionMarkOf(int k) const {
    Node* parent = const_cast<BonusHiddenCaveScene*>(this)->rigParent();
    return parent->getChildByTag(kQuestionTagBase + k);
}

// Matches by identity, as the menu callback hands over only the tapped item. The result is -1 for
// an item that is not a ring, which ringAction ignores.
int BonusHiddenCaveScene::ringIndexOf(const Ref* item) const {
    for (size_t k = 0; k < rigItems.size(); ++k)
        if (rigItems[k] == item) return static_cast<int>(k);
    return -1;
}

void BonusHiddenCaveScene::disableAllRigs() {
    for (MenuItem* item : rigItems) item->setEnabled(false);
}

// Opacity 0 marks a ring as used up, so the ring's fade must be finished before this runs. In the
// ship scene it lasts 0.3 s and the rings return about 1.8 s after the tap; in the slingshot scene
// it lasts 0.5 s and they return 0.71 s after the hit.
void BonusHiddenCaveScene::enableAllRigs() {
    for (MenuItem* item : rigItems)
        if (item->getOpacity() != 0) item->setEnabled(true);
}

// ---- entry -------------------------------------------------------------------------------------------------

void BonusHiddenCaveScene::animateOpenUpAction(Node*) { beginAnimations(); }

// Two independent timers: the panel and shooter move after 1.0 s and the rings begin to appear
// after 1.6 s, while the ship, which needs 0.8 s, is still sailing in.
void BonusHiddenCaveScene::beginAnimations() {
    phase = kPhaseAppearing;
    runAction(Sequence::create(DelayTime::create(1.0f), CallFuncN::create([this](Node* n) { beginAnimationsAction1(n); }),
                               nullptr));
    runAction(Sequence::create(DelayTime::create(1.6f), CallFuncN::create([this](Node* n) { beginAnimationsAction2(n); }),
                               nullptr));
}

void BonusHiddenCaveScene::beginAnimationsAction1(Node*) { entryMoves(); }

void BonusHiddenCaveScene::entryMoves() {
    if (interfacePanel) {
        // The resting centre lies slightly under half the height, so the lower edge is just
        // outside the window and no gap shows: a panel 200 high stops at y = 99, with its edge at
        // -1.
        const float hp = interfacePanel->getBoundingBox().size.height;
        interfacePanel->runAction(EaseSineOut::create(MoveTo::create(0.3f, Vec2(winSize.width / 2, 0.495f * hp))));
    }
    if (shipSprite) shipSprite->runAction(EaseSineOut::create(MoveTo::create(0.8f, shipRestPoint)));
    playEffect("sound/bgame6_ship_arrive.mp3");
}

// Fades the rings in one by one in random order, by drawing from a shrinking list of indices and
// starting each draw 0.1 s after the one before.
void BonusHiddenCaveScene::beginAnimationsAction2(Node*) {
    std::vector<int> waiting;
    for (int k = 0; k < static_cast<int>(rigItems.size()); ++k) waiting.push_back(k);
    float t = 0;
    while (!waiting.empty()) {
        const int n = static_cast<int>(waiting.size());
        // Rounds the draw to a place in the list: with eight waiting, a draw of 0.5 gives 0.5 * 7
        // + 0.5 = 4. The clamp keeps the index inside the list.
        const int j = std::clamp(static_cast<int>(Random::effectUniform() * (n - 1) + 0.5), 0, n - 1);
        const int k = waiting[j];
        rigItems[k]->runAction(Sequence::create(DelayTime::create(t), FadeIn::create(0.2f), nullptr));
        if (Node* mark = questionMarkOf(k)) {
            mark->runAction(reveal::bobForever(0.08f * mark->getBoundingBox().size.height));
            mark->runAction(Sequence::create(DelayTime::create(t), FadeIn::create(0.2f), nullptr));
        }
        waiting.erase(waiting.begin() + j);
        t += 0.1f;
    }
    // Waits for the last fade to end. With eight rings the last starts at 0.7 s and takes 0.2 s,
    // and t is then 0.8, so the rings are enabled at 0.9 s, when their opacity is no longer 0.
    runAction(Sequence::create(DelayTime::create(t + 0.1f),
                               CallFuncN::create([this](Node* n) { beginAnimationsAction3(n); }), nullptr));
}

void BonusHiddenCaveScene::beginAnimationsAction3(Node*) {
    if (_over) return;
    enableAllRigs();
    phase = kPhaseWaiting;
}

// ---- a shot --------------------------------------------------------------------------------------------------

void BonusHiddenCaveScene::ringAction(Ref* sender) {
    const int k = ringIndexOf(sender);
    if (k < 0 || _over) return;
    phase = kPhaseRevealing;
    // Locks every ring before the shot starts, so a second tap cannot begin another chain that
    // would read the same pickIndex.
    disableAllRigs();
    if (Node* mark = questionMarkOf(k)) mark->runAction(FadeOut::create(0.5f));
    shoot(k);
}

void BonusHiddenCaveScene::shoot(int k) {
    const float s = sceneScale;
    const Vec2 S = shipSprite ? shipSprite->getPosition() : Vec2(winSize.width / 2, winSize.height / 2);
    const Size ship = shipSprite ? shipSprite->getBoundingBox().size : Size();
    // The smoke and boom come from a point right of and below the ship's middle, measured in ship
    // sizes so that it follows the scale. The ball itself starts from the middle.
    const Vec2 muzzle(S.x + 0.17f * ship.width, S.y - 0.23f * ship.height);
    const std::pair<const char*, int> smoke[] = {{"bgame6_ship_smoke.plist", kShotBelowZ},
                                                 {"bgame6_ship_boom.plist", kShotAboveZ}};
    for (const auto& [file, z] : smoke) {
        if (ParticleSystemQuad* ps = loadBonusParticle(file)) {
            ps->setScale(s);
            ps->setPosition(muzzle);
            addChild(ps, z);
        }
    }
    MenuItem* ring = rigItems[k];
    const Vec2 P = prizePoints[k];
    auto* hit = CallFuncN::create([this, k](Node* n) { ringAction1(n, k); });
    FiniteTimeAction* flight = reveal::arcTo(0.5f, S, P, 0.5f * ring->getContentSize().height);
    if (Sprite* ball = Sprite::createWithSpriteFrameName("bgame6_cannonball")) {
        ball->setScale(s);
        ball->setPosition(S);
        addChild(ball, kShotBelowZ);
        // The hit is called when the flight ends and the ball fades afterwards. Without a ball
        // picture, the scene waits the same 0.5 s and calls the hit itself, so the round still
        // goes on.
        ball->runAction(Sequence::create(flight, hit, FadeOut::create(0.1f), nullptr));
    } else {
        runAction(Sequence::create(DelayTime::create(0.5f), hit, nullptr));
    }
    // Besides hiding the ring, this brings its opacity to 0, which keeps enableAllRigs from making
    // it tappable again.
    ring->runAction(FadeOut::create(0.3f));
    playEffect("sound/bgame6_shoot.mp3");
}

void BonusHiddenCaveScene::ringAction1(Node*, int k) {
    const float s = sceneScale;
    Sprite* target = k < static_cast<int>(targetSprites.size()) ? targetSprites[k] : nullptr;
    auto* shown = CallFuncN::create([this, k](Node* n) { animatePrizeFor(n, k); });
    if (!target) {
        // Same length as the target's path below, 0.1 s of waiting plus 0.5 s of fading in the
        // wreck, so the prize comes at the same moment either way.
        runAction(Sequence::create(DelayTime::create(0.6f), shown, nullptr));
        return;
    }
    target->setOpacity(0);
    Sprite* wreck = loadBonusSprite("bgame6_e" + std::to_string(k + 1) + "_11.png");
    if (!wreck) wreck = Sprite::create();
    wreck->setScale(stretchX, stretchY);
    wreck->setAnchorPoint(Vec2::ZERO);
    wreck->setOpacity(0);
    wreck->setPosition(target->getPosition());
    // Same depth as the target but added later, so the wreck is drawn over it as it fades in; the
    // explosions go one layer higher.
    addChild(wreck, target->getLocalZOrder());
    const Size box = target->getBoundingBox().size;
    const Vec2 centre = target->getPosition() + Vec2(box.width / 2, box.height / 2);
    for (const char* file : {"bgame6_explosion_smoke.plist", "bgame6_explosion2.plist", "bgame6_explosion.plist"}) {
        if (ParticleSystemQuad* ps = loadBonusParticle(file)) {
            ps->setScale(s);
            ps->setPosition(centre);
            addChild(ps, target->getLocalZOrder() + 1);
        }
    }
    playEffect("sound/bgame6_popal.mp3");
    target->runAction(FadeIn::create(0.1f));
    wreck->runAction(Sequence::create(DelayTime::create(0.1f), FadeIn::create(0.5f), shown, nullptr));
}

void BonusHiddenCaveScene::animatePrizeFor(Node*, int k) {
    runAction(Sequence::create(DelayTime::create(0.31f), CallFunc::create([this, k] { makePaymentOrFrog(k); }), nullptr));
}

// ---- payment or end ---------------------------------------------------------------------------------------------

std::string BonusHiddenCaveScene::prizeFrameName(int v) const {
    // Codes other than the ending pick and 1 to 6 give an empty name, and addPrize then shows no
    // picture.
    if (v == kFrogPick) return "bgame6_endofchapter";
    return v >= 1 && v <= 6 ? getPrizeFrameName(v) : std::string();
}

Sprite* BonusHiddenCaveScene::addPrize(int k, const Vec2& at) {
    // Running past the end of the sequence counts as the ending pick. makePaymentOrFrog uses the
    // same rule, so picture and outcome agree.
    const int v = pickIndex < static_cast<int>(pickSequence.size()) ? pickSequence[pickIndex] : kFrogPick;
    const std::string frame = prizeFrameName(v);
    if (frame.empty()) return nullptr;
    Sprite* prize = Sprite::createWithSpriteFrameName(frame);
    if (!prize) return nullptr;
    const float scale = prizeScale();
    prize->setScale(scale);
    prize->setPosition(at);
    prize->setOpacity(0);
    rigParent()->addChild(prize, kPrizeZ);
    if (v == kFrogPick) {
        // The ending picture takes 0.2 s each to appear, stand and burst, 0.6 s in all, which fits
        // into the 0.8 s before makePaymentOrFrog ends the game.
        prize->runAction(Sequence::create(FadeIn::create(0.2f), DelayTime::create(0.2f),
                                          Spawn::create(FadeOut::create(0.2f), ScaleTo::create(0.2f, 2.5f * scale), nullptr),
                                          nullptr));
    } else {
        prize->runAction(FadeIn::create(0.2f));
    }
    if (k >= 0 && k < kRigCount) prizeSprites[k] = prize;
    return prize;
}

// Settles the current pick; k is used only for where things appear. With a sequence of 2, 4 and
// the ending pick, the first ring tapped pays prizeLadder[2], the second prizeLadder[4] and the
// third ends the game, whichever rings they are.
void BonusHiddenCaveScene::makePaymentOrFrog(int k) {
    const Vec2 P = prizePointOf(k);
    const int v = pickIndex < static_cast<int>(pickSequence.size()) ? pickSequence[pickIndex] : kFrogPick;
    if (v == kFrogPick) {
        phase = kPhaseFrog;
        addPrize(k, P);
        runAction(Sequence::create(DelayTime::create(0.8f),
                                   CallFuncN::create([this](Node* n) { makePaymentOrFrogAction2(n); }), nullptr));
        return;
    }
    phase = kPhasePaying;
    // A code outside the ladder pays 0 but still uses up the pick, and play continues.
    const double amount = v >= 0 && v < kPrizeLadderSize ? prizeLadder[v] : 0.0;
    const double newTotal = displayedWin + amount;
    playEffect("sound/bonus1-revealprize.mp3");
    addPrize(k, P);
    addSwingLabel(P, numberWithCommas(amount), 0.8, true, rigParent());
    runAction(Sequence::create(DelayTime::create(0.4f), CallFuncN::create([this](Node* n) { makePaymentOrFrogAction1(n); }),
                               nullptr));
    // The count needs the old total as its start, so displayedWin is changed only afterwards: 150
    // with a prize of 50 counts from 150 to 200.
    countWinFrom(displayedWin, newTotal, 1.0);
    displayedWin = newTotal;
}

void BonusHiddenCaveScene::makePaymentOrFrogAction1(Node*) {
    // Moves on to the next pick before the rings open, so that the next tap cannot be settled with
    // the one just paid.
    pickIndex += 1;
    enableAllRigs();
    phase = kPhaseWaiting;
}

void BonusHiddenCaveScene::makePaymentOrFrogAction2(Node*) { animationEnd(); }

void BonusHiddenCaveScene::animationEnd() {
    // _over lets gameDone be called from here once only, and also makes ringAction and
    // beginAnimationsAction3 do nothing afterwards.
    if (_over) return;
    _over = true;
    phase = kPhaseEnding;
    disableAllRigs();
    gameDone(nullptr);
}

// ---- leaving ---------------------------------------------------------------------------------------------------------

void BonusHiddenCaveScene::onExit() {
    TextureCache::getInstance()->removeUnusedTextures();
    BonusSceneFrame::onExit();
    // The rings and targets are let go after the base class has done its own leaving work; the
    // destructor then finds the lists empty.
    clearHeld();
}

void BonusHiddenCaveScene::cleanup() {
    LocationRemoveSpriteFramesWithFile(bonusGameAssetPath(std::string(sheetName()) + ".plist"));
    BonusSceneFrame::cleanup();
}

// ---- the slingshot -------------------------------------------------------------------------------------------------

void BonusPinnochioScene::makeBackground() {
    backgroundSprite = loadBonusSprite("bg_back.jpg");
    if (!backgroundSprite) {
        // Without the picture the rings stand on an empty one of its size, in their places.
        backgroundSprite = Sprite::create();
        backgroundSprite->setContentSize(Size(kArtWidth, kRigBackgroundHeight));
    }
    background = backgroundSprite;
    // Rings, questions, hit pictures and prizes become children of this sprite and inherit its
    // scale, which is why makeRigs passes 1.0 as the ring scale.
    backgroundSprite->setScale(sceneScale);
    backgroundSprite->setPosition(winSize.width / 2, winSize.height / 2);
    addChild(backgroundSprite, kBackgroundZ);
    // The third item is the one with a picture before it is hit; ringAction1 hides it when the hit
    // picture takes its place.
    itemThreeSprite = Sprite::createWithSpriteFrameName("bg_item_3_normal.png");
    if (itemThreeSprite) {
        itemThreeSprite->setPosition(rigScenePoint(rigItemPositions[2]));
        backgroundSprite->addChild(itemThreeSprite);
    }
    itemSprites.fill(nullptr);
}

void BonusPinnochioScene::makeShooter() {
    const float wp = interfacePanel ? interfacePanel->getBoundingBox().size.width : 0;
    slingshotRestPoint = Vec2(winSize.width / 2, winSize.height / 2 - 0.1f * wp);
    SpriteBatchNode* batch = LocationCreateSpriteBatchNode(bonusGameAssetPath("bonus_pinno.png"), 29);
    slingshotSprite = Sprite::createWithSpriteFrameName("slingshot_1.png");
    if (slingshotSprite) {
        slingshotSprite->setScale(sceneScale);
        // Anchored close to the top of the picture, so when shoot moves the sprite onto a ring, it
        // is this upper point that lands there and the rest hangs below.
        slingshotSprite->setAnchorPoint(Vec2(0.5f, 0.944f));
        slingshotSprite->setPosition(slingshotRestPoint);
        if (batch) {
            addChild(batch, kBatchZ);
            batch->addChild(slingshotSprite);
        } else {
            addChild(slingshotSprite, kBatchZ);
        }
    }
    AnimationCache::getInstance()->addAnimation(reveal::frameAnimation("slingshot_%d.png", 12, 1.0f, false),
                                                kSlingshotAnimation);
}

void BonusPinnochioScene::makeRigs() {
    // Only rings and questions are made here. targetSprites stays empty, and prizePointOf takes
    // the ring's own place instead of prizePoints.
    for (int k = 0; k < kRigCount; ++k) addRing(k, "bg_round.png", 1.0f, rigScenePoint(rigPositions[k]), "bg_question.png");
}

Node* BonusPinnochioScene::rigParent() {
    if (backgroundSprite) return backgroundSprite;
    return this;
}

// In the background's coordinates, matching rigParent(), to which the prize and its amount label
// are added.
Vec2 BonusPinnochioScene::prizePointOf(int k) const { return rigScenePoint(rigPositions[k]); }

std::string BonusPinnochioScene::prizeFrameName(int v) const {
    if (v == kFrogPick) return "bg_eoc.png";
    return BonusHiddenCaveScene::prizeFrameName(v);
}

void BonusPinnochioScene::entryMoves() {
    if (interfacePanel) {
        const float hp = interfacePanel->getBoundingBox().size.height;
        interfacePanel->runAction(EaseSineOut::create(MoveTo::create(0.3f, Vec2(winSize.width / 2, 0.495f * hp))));
    }
    playEffect("sound/bgame6_ship_arrive.mp3");
}

void BonusPinnochioScene::shoot(int k) {
    MenuItem* ring = rigItems[k];
    auto* hit = CallFuncN::create([this, k](Node* n) { ringAction1(n, k); });
    Animation* shot = AnimationCache::getInstance()->getAnimation(kSlingshotAnimation);
    if (slingshotSprite) {
        Node* menu = ring->getParent();
        // The ring lies inside the scaled background and the slingshot outside it, so the position
        // has to go through world space to reach the slingshot's parent.
        const Vec2 world = menu ? menu->convertToWorldSpace(ring->getPosition()) : ring->getPosition();
        Node* into = slingshotSprite->getParent() ? slingshotSprite->getParent() : this;
        slingshotSprite->setPosition(into->convertToNodeSpace(world));
        // The hit follows the end of the shot animation. If the animation or the sprite is
        // missing, a delay of 1 s takes its place, so the round cannot stall.
        slingshotSprite->runAction(Sequence::create(
            shot ? static_cast<FiniteTimeAction*>(Animate::create(shot)) : DelayTime::create(1.0f), hit, nullptr));
    } else {
        runAction(Sequence::create(DelayTime::create(1.0f), hit, nullptr));
    }
    playEffect("sound/bgame6_shoot.mp3");
}

void BonusPinnochioScene::ringAction1(Node*, int k) {
    if (k == 2 && itemThreeSprite) itemThreeSprite->setVisible(false);
    if (Sprite* picture = Sprite::createWithSpriteFrameName(reveal::numbered("bg_item_%d.png", k + 1))) {
        picture->setPosition(rigScenePoint(rigItemPositions[k]));
        backgroundSprite->addChild(picture, kHitPictureZ);
        itemSprites[k] = picture;
    }
    // Starts the prize timer at once, as there is no wreck to wait for. The payment comes 0.31 s
    // later and the rings open 0.4 s after that, leaving 0.21 s to spare once this ring's 0.5 s
    // fade is done.
    animatePrizeFor(nullptr, k);
    rigItems[k]->runAction(FadeOut::create(0.5f));
    // Back from the ring to its resting place, ready for the next shot.
    if (slingshotSprite) slingshotSprite->setPosition(slingshotRestPoint);
}

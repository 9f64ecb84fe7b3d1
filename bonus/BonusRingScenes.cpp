/*
 * Runs bonus games in which an orbit mover carries pieces across a set of rings, and a tap on a
 * ring with a piece inside plays the next entry of pickSequence: a prize, or the frog that ends
 * the game. The base class holds the behaviour, and three scenes differ by the Layout each
 * supplies. init() builds the picture with the rings dark and disabled, and beginAnimations()
 * brings them in step by step, then starts update(), which lights rings that hold a piece. After a
 * catch the rings stay disabled until continueAfterPayment() moves on to the next pick. liveScenes
 * gives access to the running scene of each kind.
 */
#include "bonus/BonusRingScenes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {

// A z value only ranks children of the same parent, and three parents are mixed here: the scene
// (background, mover, menus, highlights, frog), a ring (its two particles) and a piece's block
// (trail and batch).
constexpr int kBackgroundZ = -2;
constexpr int kMoverZ = 2;
constexpr int kRingMenuZ = -1;
constexpr int kHighlightZ = -1;
constexpr int kAppearParticleZ = 1;
constexpr int kStandbyParticleZ = -2;
constexpr int kFrogZ = 100;
constexpr int kTrailZ = -10;
constexpr int kBatchZ = 1;
constexpr int kBatchCapacity = 29;
constexpr int kCtaPulseTag = 502;

constexpr float kSlowFlapRate = 1.9f;

}  // namespace

// One slot per mover kind, null while no such scene is live. The slots are plain pointers that own
// nothing, and the size relies on kOrbitOwnerPeter being the largest kind used as an index.
BonusRingScene* BonusRingScene::liveScenes[kOrbitOwnerPeter + 1] = {};

// ---- the three scenes -------------------------------------------------------------------------------

const BonusRingScene::Layout BonusEnchantedLakeScene::kLayout = {
    kOrbitOwnerEnchantedLake, 28, "bgame3", "bgame3_bg.jpg", false, 1.25f, 0.5f, 0.14f, 6, "bgame3", 0.5f, "bonus3",
    "bgame3_bug1_%d_%02d", 12, true, 1.0f / 15, 0, &kLakePrizeRules,
    {{2, -1}, {1, -1}, {0, 3}, {4, -1}, {5, -1}},
    {{0, -1}, {1, -1}, {2, 5}, {4, -1}, {3, -1}},
};

// The last two tables give the rings that start to fade in at each 0.2 s step, with -1 for no
// ring. With four rings some steps are empty: the second order runs 0, 1, 2, a pause, then 3.
// pieceFrame takes one number here because pieceVariants is false; the two settings must change
// together.
const BonusRingScene::Layout BonusDuvudivScene::kLayout = {
    kOrbitOwnerDuvudiv, 15, "bgame12", "bonus12_bg.jpg", true, 1.1f, 0.7f, 0.15f, 4, "bgame12", 0.3f, "bonus12",
    "bgame12_bug_%d", 8, false, 0.125f, 0, &kFourRingPrizeRules,
    {{2, -1}, {1, -1}, {0, 3}, {-1, -1}, {-1, -1}},
    {{0, -1}, {1, -1}, {2, -1}, {-1, -1}, {3, -1}},
};

// Same rings and orders as the four-ring layout above, but the 0.5 before the prize rules is a
// fixed piece scale that replaces the scene scale in particleBlock().
const BonusRingScene::Layout BonusPeterScene::kLayout = {
    kOrbitOwnerPeter, 15, "bgame_fairly", "bgame_bg.jpg", true, 1.1f, 0.7f, 0.15f, 4, "bgame14", 0.3f, "bonus14",
    "bgame_fairy%d", 9, false, 0.125f, 0.5f, &kFourRingPrizeRules,
    {{2, -1}, {1, -1}, {0, 3}, {-1, -1}, {-1, -1}},
    {{0, -1}, {1, -1}, {2, -1}, {-1, -1}, {3, -1}},
};

// Returns null when no such scene is live. The static_cast holds because setShared() files a scene
// under its own layout's mover kind, so two classes must not share a kind.
BonusEnchantedLakeScene* BonusEnchantedLakeScene::sharedScene() {
    return static_cast<BonusEnchantedLakeScene*>(liveScenes[kOrbitOwnerEnchantedLake]);
}
BonusDuvudivScene* BonusDuvudivScene::sharedScene() {
    return static_cast<BonusDuvudivScene*>(liveScenes[kOrbitOwnerDuvudiv]);
}
BonusPeterScene* BonusPeterScene::sharedScene() { return static_cast<BonusPeterScene*>(liveScenes[kOrbitOwnerPeter]); }

// ---- names ------------------------------------------------------------------------------------------------

std::string BonusRingScene::frameName(const char* suffix) const { return std::string(layout().framePrefix) + suffix; }
std::string BonusRingScene::particleName(const char* suffix) const {
    return std::string(layout().particlePrefix) + suffix;
}
// Loading, batching and the final unload all build the path here, so the sheet removed in
// cleanup() is the one init() added.
std::string BonusRingScene::sheetFile(const char* extension) const {
    return bonusGameAssetPath(std::string(layout().sheet) + extension);
}

// Clearing touches the slot only if it still points to this scene. When a new scene of the same
// kind has registered before the old one leaves, the old one's exit must not wipe the new entry.
void BonusRingScene::setShared(bool live) {
    BonusRingScene*& slot = liveScenes[layout().moverKind];
    if (live) {
        slot = this;
    } else if (slot == this) {
        slot = nullptr;
    }
}

// ---- set-up ---------------------------------------------------------------------------------------------------

BonusRingScene::~BonusRingScene() {
    // All slots are scanned instead of calling setShared(false), because the derived part is
    // already destroyed here and its layout can no longer be asked for the kind.
    for (BonusRingScene*& slot : liveScenes)
        if (slot == this) slot = nullptr;
}

bool BonusRingScene::init(BonusGameType type) {
    gameType = type;
    if (!Layer::init()) return false;
    // Registered before the mover is created below, so a lookup by that kind already finds this
    // scene.
    setShared(true);
    const Layout& L = layout();
    topCurtain = bottomCurtain = nullptr;
    ctaSprite = nullptr;
    interfacePanel = nullptr;
    winLabel = nullptr;
    magicParticle = nullptr;
    displayedWin = 0;
    countUpState = CountUpState{};
    countUpSound = false;
    xFadeMusic();

    // A missing sheet is noted and set-up carries on.
    if (!LocationAddSpriteFramesWithFile(sheetFile(".plist"))) noteMissing(std::string(L.sheet) + ".plist");
    if (!LocationAddImage(sheetFile(".png"))) noteMissing(std::string(L.sheet) + ".png");
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Coins.plist");
    TextureCache::getInstance()->addImage("Coins.png");

    const float W = winSize.width, H = winSize.height;
    background = loadBonusSprite(L.background);
    computeScale();
    if (background) {
        // The even case uses one factor for both axes, which keeps the picture's proportions:
        // stretches of 1.2 and 1.0 give 1.2 for both. Otherwise each axis gets its own stretch.
        if (L.backgroundEven) {
            background->setScale(std::max(stretchX, stretchY));
        } else {
            background->setScale(stretchX, stretchY);
        }
        background->setPosition(W / 2, H / 2);
        addChild(background, kBackgroundZ);
    }

    // Both sides are fractions of the screen height, so the orbit area keeps its shape on wide
    // screens. At 1136 x 640 the lake's area is 800 x 320, and the mover's origin lands at x =
    // (1136 - 800) / 2 = 168, y = 0.14 * 640 = 89.6.
    orbitArea = Size(L.areaWidth * H, L.areaHeight * H);
    orbitMover = ZVOribitsMovement::initWithOrbit(L.orbit, orbitArea, L.moverKind);
    if (orbitMover) {
        orbitMover->setPosition((W - orbitArea.width) / 2, L.moverBottom * H);
        addChild(orbitMover, kMoverZ);
    }
    CommonUtiles::makeUp(topCurtain, bottomCurtain, true, this);

    initBegin();
    makeBestGame();
    phase = kPhaseComposed;
    return true;
}

// Gives ring i's centre in scene coordinates; h is the ring's scaled height and matters only for
// the six-ring layout. There the columns follow the orbit area and the middle ring of each row
// sits 0.17 h further out than its neighbours. With an 800 x 320 area on 1136 x 640 and h = 100,
// ring 0 is at (292.8, 349.44), ring 1 at (568, 366.44) and ring 4 at (568, 173.44).
Vec2 BonusRingScene::ringPosition(int i, float h) const {
    const float W = winSize.width, H = winSize.height;
    if (layout().ringCount == kMaxRings) {
        const float side = 0.344f * orbitArea.width;
        const float J = W / 2 - side, K = H / 2 + 0.092f * orbitArea.height;
        const Vec2 places[kMaxRings] = {{J, K},
                                        {W / 2, K + 0.17f * h},
                                        {W / 2 + side, K},
                                        {J, K - 1.59f * h},
                                        {W / 2, K - 1.76f * h},
                                        {W / 2 + side, K - 1.59f * h}};
        return places[i];
    }
    // Four rings use fixed screen fractions: 0 and 1 are the upper pair, 2 and 3 the lower pair,
    // left before right.
    static const float fx[4] = {0.35f, 0.65f, 0.35f, 0.65f};
    static const float fy[4] = {0.65f, 0.65f, 0.35f, 0.35f};
    return Vec2(fx[i % 4] * W, fy[i % 4] * H);
}

void BonusRingScene::initBegin() {
    const Layout& L = layout();
    const float s = sceneScale;
    const float W = winSize.width, H = winSize.height;

    ctaSprite = Sprite::createWithSpriteFrameName(frameName("_cta"));
    if (ctaSprite) {
        ctaSprite->setScale(s);
        // Measured after scaling, so the drop of 1.8 heights follows the size on screen: with H =
        // 640, ctaHeight 0.5 and a 40 high sprite, y is 320 - 72 = 248.
        const float hc = ctaSprite->getBoundingBox().size.height;
        ctaSprite->setPosition(W / 2, L.ctaHeight * H - 1.8f * hc);
        ctaSprite->setOpacity(0);
        addChild(ctaSprite, 0);
    }

    interfacePanel = loadBonusSprite("bgame_interface.png");
    if (interfacePanel) {
        interfacePanel->setScale(s);
        interfacePanel->setPosition(W / 2, H - interfacePanel->getBoundingBox().size.height / 2);
        addChild(interfacePanel, 0);
        addPanelWinLabel();
    }

    rings.fill(nullptr);
    ringHighlights.fill(nullptr);
    for (int i = 0; i < L.ringCount; ++i) {
        Sprite* normal = Sprite::createWithSpriteFrameName(frameName("_circle"));
        Sprite* selected = Sprite::createWithSpriteFrameName(frameName("_circle"));
        normal->setScale(s);
        selected->setScale(s);
        MenuItemSprite* ring = MenuItemSprite::create(normal, selected, [this](Ref* sender) { catchAction(sender); });
        // The sprites are scaled but the item is not, so the item takes their scaled size. Half of
        // this width is the catch radius in checkOutRindsAt() and pieceInRing(): a 160 wide circle
        // at scale 0.5 gives a radius of 40.
        ring->setContentSize(normal->getBoundingBox().size);
        ring->setTag(kRingTagBase + i);
        ring->setPosition(ringPosition(i, ring->getContentSize().height));
        rings[i] = ring;

        // The highlight lies centred under the ring it lights, the circle the catch test uses.
        Sprite* highlight = Sprite::createWithSpriteFrameName(frameName("_circle!"));
        highlight->setScale(s);
        highlight->setPosition(ring->getPosition());
        highlight->setOpacity(0);
        // The highlight and the ring's menu share z -1, so the order of adding decides: the
        // highlight goes in first and is drawn beneath the ring.
        addChild(highlight, kHighlightZ, kHighlightTag);
        ringHighlights[i] = highlight;

        Menu* menu = Menu::create(ring, nullptr);
        // With the menu at the origin a ring's position is also its scene position, which the
        // distance tests against blockInScene() depend on.
        menu->setPosition(Vec2::ZERO);
        addChild(menu, kRingMenuZ);
        // Invisible and untappable until fadeInRing() shows the ring and the last appearance step
        // enables it.
        ring->setOpacity(0);
        ring->setEnabled(false);
    }
}

// ---- entry and the rings' appearance ------------------------------------------------------------------------

void BonusRingScene::beginAnimations() {
    phase = kPhaseAppearing;
    // Picks one of the layout's two appearance orders at about even odds. The call-to-action
    // starts at 0.5 s, while the rings are still coming in; they take taps from 1.0 s.
    if (Random::effectUniform() > 0.5) {
        animateRingsAppearA();
    } else {
        animateRingsAppearB();
    }
    runAction(Sequence::create(DelayTime::create(0.5f), CallFuncN::create([this](Node* n) { beginAnimationsAction(n); }),
                               nullptr));
}

void BonusRingScene::beginAnimationsAction(Node*) { pulseCTA(); }

void BonusRingScene::animateRingsAppearA() { ringsAppearStep(true, 0); }
void BonusRingScene::animateRingsAppearB() { ringsAppearStep(false, 0); }

// Plays one step, then schedules itself 0.2 s later with the next. Steps 0 to 4 start fades, and
// the call with step 5, about 1.0 s after the first, enables the rings and starts the highlight
// updates. The end test must come before order[step] is read, since the table has five rows.
void BonusRingScene::ringsAppearStep(bool orderA, int step) {
    constexpr int kSteps = 5;
    if (step >= kSteps) {
        enableAllRings();
        highlighting = true;
        scheduleUpdate();
        // Guarded so that a phase which has already moved on is not set back to waiting.
        if (phase == kPhaseAppearing) phase = kPhaseWaiting;
        return;
    }
    const int(&order)[5][2] = orderA ? layout().appearA : layout().appearB;
    for (int ring : order[step])
        if (ring >= 0 && ring < ringCount()) fadeInRing(ring);
    runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([this, orderA, step] {
                                   ringsAppearStep(orderA, step + 1);
                               }),
                               nullptr));
}

void BonusRingScene::fadeInRing(int i) {
    if (i < 0 || i >= ringCount() || !rings[i]) return;
    MenuItem* ring = rings[i];
    ring->runAction(FadeIn::create(0.4f));
    // Both particles are children of the ring, so they disappear with it when catchAction2() hides
    // it.
    addBonusParticle(ring, particleName("_circle_appear.plist"), kAppearParticleZ);
    addBonusParticle(ring, particleName("_circle_sparks_standby.plist"), kStandbyParticleZ);
}

// Visibility is the record of which rings are used up: a caught ring is hidden and is skipped
// here. This relies on its 0.4 s fade ending before the 0.8 s payment wait, or the ring would
// become tappable again.
void BonusRingScene::enableAllRings() {
    for (int i = 0; i < ringCount(); ++i)
        if (rings[i] && rings[i]->isVisible()) rings[i]->setEnabled(true);
}

void BonusRingScene::disableAllRings() {
    for (int i = 0; i < ringCount(); ++i)
        if (rings[i]) rings[i]->setEnabled(false);
}

// ---- the call-to-action ----------------------------------------------------------------------------------------

void BonusRingScene::pulseCTA() {
    if (!ctaSprite) return;
    Sprite* cta = ctaSprite;
    // Clears a running fade-out or earlier pulse, which would otherwise fight over the opacity.
    cta->stopAllActions();
    // The endless pulse is started from a callback because a RepeatForever has no end and cannot
    // serve as a step of a Sequence.
    cta->runAction(Sequence::create(FadeIn::create(0.2f), CallFunc::create([cta] {
                                        auto* pulse = RepeatForever::create(Sequence::create(
                                            FadeTo::create(0.8f, 92), FadeTo::create(0.8f, 255), nullptr));
                                        pulse->setTag(kCtaPulseTag);
                                        cta->runAction(pulse);
                                    }),
                                    nullptr));
}

void BonusRingScene::fadeCTA() {
    if (!ctaSprite) return;
    ctaSprite->stopAllActions();
    ctaSprite->runAction(FadeTo::create(0.5f, 0));
}

// ---- the pieces ----------------------------------------------------------------------------------------------------

float BonusRingScene::flapRate(double speed) {
    const double a = std::clamp(speed - 0.22, 0.0, 0.78);
    return static_cast<float>(kSlowFlapRate - 0.9 * a / 0.78);
}

// Builds the node tree for one piece: a block holding the trail and a batch, with the animated
// sprite inside the batch. particleUserData() and catchAction() find the sprite again by its tags,
// so the nesting and the tags must stay as they are.
Node* BonusRingScene::particleBlock() {
    const Layout& L = layout();
    const float s = sceneScale;
    Node* block = Node::create();

    ParticleSystemQuad* trail = loadBonusParticle(particleName("_behind_svetlyachok.plist"));
    if (trail) {
        trail->setScale(s);
        block->addChild(trail, kTrailZ, kTrailTag);
    }

    Node* batch = LocationCreateSpriteBatchNode(sheetFile(".png"), kBatchCapacity);
    // A plain node stands in for a batch that could not be made, so the lookups by tag still work.
    if (!batch) batch = Node::create();

    // Rounding gives 0 to 3, and the name uses the value plus one. The outer two come up about
    // half as often as the inner two: a draw below 1/6 gives 0, one from 1/6 to 1/2 gives 1. A
    // draw of 0.5 gives 2, and the first frame name is then bgame3_bug1_3_01.
    const int variant = L.pieceVariants ? static_cast<int>(3 * Random::effectUniform() + 0.5) : 0;
    std::vector<SpriteFrame*> frames;
    std::string first;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (int k = 1; k <= L.pieceFrames; ++k) {
        char name[64];
        if (L.pieceVariants) {
            std::snprintf(name, sizeof name, L.pieceFrame, variant + 1, k);
        } else {
            std::snprintf(name, sizeof name, L.pieceFrame, k);
        }
        // Kept even when the frame is not in the cache, so the fallback sprite below still has a
        // name to ask for. Frames that are not found are left out of the animation.
        if (first.empty()) first = name;
        if (SpriteFrame* frame = cache->getSpriteFrameByName(name)) frames.push_back(frame);
    }
    Sprite* piece = frames.empty() ? Sprite::createWithSpriteFrameName(first) : Sprite::createWithSpriteFrame(frames.front());
    // A pieceScale of 0 means the scene's own scale.
    piece->setScale(L.pieceScale > 0 ? L.pieceScale : s);
    if (!frames.empty()) {
        Animation* animation = Animation::createWithSpriteFrames(frames, L.pieceFrameTime);
        // Speed wraps the loop so that its rate can change while it runs. The lake's 12 frames at
        // 1/15 s take 0.8 s a round at rate 1.0 and about 0.42 s at 1.9.
        auto* flap = Speed::create(RepeatForever::create(Animate::create(animation)), 1.0f);
        flap->setTag(kPieceSpeedTag);
        piece->runAction(flap);
    }
    batch->addChild(piece, 0, kPieceSpriteTag);

    block->setContentSize(piece->getBoundingBox().size);
    block->addChild(batch, kBatchZ, kPieceBatchTag);
    if (trail) trail->setPosition(piece->getPosition());
    block->setUserData(ZVOribitsMovement::kindUserData(L.moverKind));
    return block;
}

// Moves a block to its particle's place, in the mover's coordinates, and matches the flapping to
// the particle's speed. A piece built without frames has no Speed action and only moves.
void BonusRingScene::particleUserData(_particle* particle, Node* block) {
    if (!particle || !block) return;
    block->setPosition(particle->screenX, particle->screenY);
    // At zero speed the piece keeps its last flap rate instead of jumping to the fastest one.
    if (particle->speed == 0) return;
    Node* batch = block->getChildByTag(kPieceBatchTag);
    Node* piece = batch ? batch->getChildByTag(kPieceSpriteTag) : nullptr;
    if (auto* flap = piece ? dynamic_cast<Speed*>(piece->getActionByTag(kPieceSpeedTag)) : nullptr)
        flap->setSpeed(flapRate(particle->speed));
}

// Goes through world space because blocks live in the mover's coordinates and rings in the
// scene's. With the mover unscaled at (168, 89.6), a block at (100, 50) comes out at (268, 139.6).
Vec2 BonusRingScene::blockInScene(const Node* block) const {
    if (!block || !orbitMover) return Vec2::ZERO;
    return convertToNodeSpace(orbitMover->convertToWorldSpace(block->getPosition()));
}

// ---- the highlight -------------------------------------------------------------------------------------------------

void BonusRingScene::update(float) {
    if (!highlighting || !orbitMover) return;
    // Rings are marked over all pieces first and lit or darkened afterwards; switching inside the
    // loop would let a piece elsewhere put out a ring that another piece had lit. While the rings
    // are disabled nothing gets marked, so the lights go out during a payment.
    bool marked[kMaxRings] = {};
    for (int i = 0; i < orbitMover->count; ++i) {
        Node* block = orbitMover->getParticleNodeIndex(i);
        if (!orbitMover->getParticeIndex(i) || !block || !block->isVisible()) continue;
        const int c = checkOutRindsAt(blockInScene(block));
        if (c >= 0 && rings[c]->isEnabled()) marked[c] = true;
    }
    for (int i = 0; i < ringCount(); ++i) {
        if (marked[i]) {
            fadeInUnder(i);
        } else {
            fadeOutUnder(i);
        }
    }
}

// Returns the first enabled ring whose circle holds the point, or -1. The rings share one frame
// and scale, so ring 0's half width serves for all. The edge is outside: with radius 40, a
// distance of 39.9 counts and 40 does not.
int BonusRingScene::checkOutRindsAt(const Vec2& point) const {
    if (!rings[0]) return -1;
    const float r = rings[0]->getContentSize().width / 2;
    for (int i = 0; i < ringCount(); ++i) {
        if (!rings[i] || !rings[i]->isEnabled()) continue;
        if (point.distance(rings[i]->getPosition()) < r) return i;
    }
    return -1;
}

// Sets the opacity directly because update() calls this each frame; a fade action started here
// would pile up.
void BonusRingScene::fadeInUnder(int ring) {
    if (ring >= 0 && ring < ringCount() && ringHighlights[ring]) ringHighlights[ring]->setOpacity(255);
}

void BonusRingScene::fadeOutUnder(int ring) {
    if (ring >= 0 && ring < ringCount() && ringHighlights[ring]) ringHighlights[ring]->setOpacity(0);
}

// ---- a tap ------------------------------------------------------------------------------------------------------------

int BonusRingScene::ringIndexOf(const Ref* ring) const {
    for (int i = 0; i < ringCount(); ++i)
        if (ring && rings[i] == ring) return i;
    return -1;
}

// Uses the same radius and strict comparison as the highlight test, so an enabled ring that is lit
// has a piece to catch. If several pieces are inside, the one with the lowest index is taken.
int BonusRingScene::pieceInRing(int ring) const {
    if (ring < 0 || ring >= ringCount() || !rings[ring] || !rings[0] || !orbitMover) return -1;
    const float r = rings[0]->getContentSize().width / 2;
    const Vec2 centre = rings[ring]->getPosition();
    for (int j = 0; j < orbitMover->count; ++j) {
        Node* block = orbitMover->getParticleNodeIndex(j);
        if (!orbitMover->getParticeIndex(j) || !block || !block->isVisible()) continue;
        if (blockInScene(block).distance(centre) < r) return j;
    }
    return -1;
}

// A tap on an empty ring gives the sound and push effect and fades the call-to-action, but uses up
// no pick and leaves the rings enabled. A catch disables the rings, fades out piece and ring, and
// hands the ring to makePaymentOrFrogWithSprite().
void BonusRingScene::catchAction(Ref* sender) {
    playEffect("sound/bonus3-tapcircle.mp3");
    auto* tapped = dynamic_cast<Node*>(sender);
    if (tapped) {
        if (ParticleSystemQuad* push = loadBonusParticle(particleName("_circle_push.plist"))) {
            const Size c = tapped->getContentSize();
            push->setPosition(c.width / 2, c.height / 2);
            tapped->addChild(push, kRingMenuZ + 1, kPushTag);
        }
    }
    const int i = ringIndexOf(sender);
    if (i < 0) return;
    fadeCTA();
    const int j = pieceInRing(i);
    if (j < 0) return;

    // Comes before anything else in a catch, so a second tap cannot take the same pick while this
    // one plays.
    disableAllRings();
    Node* block = orbitMover->getParticleNodeIndex(j);
    block->runAction(ScaleTo::create(0.5f, 3.0f));
    Node* batch = block->getChildByTag(kPieceBatchTag);
    Node* piece = batch ? batch->getChildByTag(kPieceSpriteTag) : nullptr;
    // The action runs on the piece, so the callback receives the piece; the block has to be
    // captured, because it is the node to hide.
    auto* hide = CallFuncN::create([this, block](Node* n) { catchAction1(n, block); });
    if (piece) {
        piece->runAction(Sequence::create(FadeOut::create(0.5f), hide, nullptr));
    } else {
        block->runAction(Sequence::create(DelayTime::create(0.5f), hide, nullptr));
    }
    MenuItem* ring = rings[i];
    ring->runAction(Sequence::create(FadeOut::create(0.4f), CallFuncN::create([this](Node* n) { catchAction2(n); }),
                                     nullptr));
    makePaymentOrFrogWithSprite(ring);
}

void BonusRingScene::catchAction1(Node*, Node* block) {
    // Hiding the block takes it out of play: update() and pieceInRing() pass over invisible
    // blocks.
    if (block) block->setVisible(false);
}

void BonusRingScene::catchAction2(Node* ring) {
    if (ring) ring->setVisible(false);
}

void BonusRingScene::makePaymentOrFrogWithSprite(Node* ring) {
    // An index outside the sequence counts as the frog, so running out of picks ends the game.
    // Only values from 1 up to the ladder's last index are prizes; others take the frog path
    // below.
    const int v = pickIndex >= 0 && pickIndex < static_cast<int>(pickSequence.size()) ? pickSequence[pickIndex] : kFrogPick;
    const Vec2 at = ring ? ring->getPosition() : Vec2(winSize.width / 2, winSize.height / 2);
    if (v > 0 && v < kPrizeLadderSize) {
        phase = kPhasePaying;
        const double prize = prizeLadder[v];
        const double newTotal = displayedWin + prize;
        playEffect("sound/bonus1-revealprize.mp3");
        const Size c = ring ? ring->getContentSize() : Size();
        // The ring's position is its centre, so the label point is the upper right corner of its
        // box: a ring of 80 x 80 at (300, 400) gives (340, 440).
        addSwingLabel(Vec2(at.x + c.width / 2, at.y + c.height / 2), numberWithCommas(prize), 0.8, true);
        // The count starts from the old total, so displayedWin is raised only after this call:
        // from 150 with a prize of 50 it counts 150 to 200, then stores 200.
        countWinFrom(displayedWin, newTotal, 0.5);
        displayedWin = newTotal;
        // The wait outlasts the ring's 0.4 s and the piece's 0.5 s fade, so both are hidden before
        // the next tap is possible.
        runAction(Sequence::create(DelayTime::create(0.8f),
                                   CallFuncN::create([this](Node* n) { makePaymentOrFrogWithSpriteAction1(n); }), nullptr));
        return;
    }
    phase = kPhaseFrog;
    Sprite* frog = Sprite::createWithSpriteFrameName(frameName("_endofchapter"));
    frog->setScale(sceneScale);
    frog->setPosition(at);
    frog->setOpacity(0);
    addChild(frog, kFrogZ);
    // The frog is gone after 0.49 s and the game ends at 0.8 s. Nothing on this path enables the
    // rings again, so no tap gets in between.
    frog->runAction(Sequence::create(FadeIn::create(0.24f),
                                     Spawn::create(ScaleTo::create(0.25f, 2.5f), FadeOut::create(0.25f), nullptr), nullptr));
    runAction(Sequence::create(DelayTime::create(0.8f),
                               CallFuncN::create([this](Node* n) { makePaymentOrFrogWithSpriteAction2(n); }), nullptr));
}

void BonusRingScene::makePaymentOrFrogWithSpriteAction1(Node*) { continueAfterPayment(); }

void BonusRingScene::makePaymentOrFrogWithSpriteAction2(Node*) { gameDone(nullptr); }

void BonusRingScene::continueAfterPayment() {
    // Advanced before the rings are enabled, so the next catch reads the next pick and not the one
    // just paid.
    pickIndex += 1;
    enableAllRings();
    phase = kPhaseWaiting;
    pulseCTA();
}

Node* BonusRingScene::pickNode(int pick) const { return pick >= 0 && pick < ringCount() ? rings[pick] : nullptr; }

// ---- leaving --------------------------------------------------------------------------------------------------------

void BonusRingScene::onEnter() {
    BonusSceneFrame::onEnter();
    // onExit() empties the slot, so a scene that is entered again has to register anew; on the
    // first entry this repeats what init() did.
    setShared(true);
}

void BonusRingScene::onExitTransitionDidStart() {
    // Highlighting stops when the leaving transition begins, so rings do not go on lighting up
    // while the scene moves out.
    highlighting = false;
    unscheduleUpdate();
    BonusSceneFrame::onExitTransitionDidStart();
}

void BonusRingScene::onExit() {
    // The mover outlives nothing of ours: from here on it finds no scene to call.
    setShared(false);
    highlighting = false;
    unscheduleUpdate();
    TextureCache::getInstance()->removeUnusedTextures();
    BonusSceneFrame::onExit();
}

void BonusRingScene::cleanup() {
    // The frames go here and not in onExit(), which may be followed by another onEnter() that
    // still needs them.
    LocationRemoveSpriteFramesWithFile(sheetFile(".plist"));
    BonusSceneFrame::cleanup();
}

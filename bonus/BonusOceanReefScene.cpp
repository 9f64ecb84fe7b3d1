/*
 * Runs a drag-and-feed bonus round. The orbit mover gets its seahorse blocks from particleBlock
 * and hands them back to particleUserData, which places each one according to its entry in
 * seahorseStates. The touch handlers take a block out of that flow, and a release over an open
 * oyster starts a chain of delayed callbacks: touchEndAction, beginPayoutOysterIndex,
 * makePaymentOrFrog and its numbered actions. The chain ends either by unlocking touches for the
 * next pick or in gameDone. inputLocked holds touches off from the feeding until the payout is
 * over, and pickIndex counts the feedings and so selects the entry of pickSequence.
 */
#include "bonus/BonusOceanReefScene.h"

#include <cmath>
#include <cstdio>

#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/Event.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {

// Drawing order runs from the background at -3 to the interface at 4. The mover lies above the
// oysters, so a dragged seahorse passes in front of them; a prize gets its oyster's z plus 1,
// which is the mover's own level.
constexpr int kBackgroundZ = -3;
constexpr int kFallingZ = -2;
constexpr int kOysterZ = 1;
constexpr int kBubblesZ = 0;
constexpr int kMoverZ = 2;
constexpr int kWavesZ = 3;
constexpr int kInterfaceZ = 4;
constexpr int kBatchCapacity = 29;
constexpr int kOceanOrbit = 2;

std::string framed(const std::string& pattern, int n) {
    char name[96];
    std::snprintf(name, sizeof name, pattern.c_str(), n);
    return name;
}

// Falls back to a plain node when the batch cannot be made, so callers can add and tag children
// without a null check.
Node* sheetBatch() {
    Node* batch = LocationCreateSpriteBatchNode(bonusGameAssetPath("bgame7.png"), kBatchCapacity);
    return batch ? batch : Node::create();
}

}  // namespace

bool BonusOceanReefScene::inputLocked = false;

namespace {
BonusOceanReefScene* liveReef = nullptr;
}  // namespace

BonusOceanReefScene* BonusOceanReefScene::sharedBonusGame() { return liveReef; }

// ---- the oyster ------------------------------------------------------------------------------------

BGOyster* BGOyster::initWithIndex(int index) { return createObject<BGOyster>(index); }

BGOyster::~BGOyster() = default;

bool BGOyster::init(int index) {
    if (!Node::init()) return false;
    framePattern = "bgame_oyster_" + std::to_string(index + 1) + "_%d";
    Node* batch = sheetBatch();
    addChild(batch, 0, kBatchTag);
    sprite = Sprite::createWithSpriteFrameName(framed(framePattern, 1));
    if (!sprite) sprite = BonusSceneFrame::placeholderSprite();
    batch->addChild(sprite, 0, kSpriteTag);
    // The node takes the sprite's size because hoverBox measures the oyster node, not the sprite
    // inside it.
    setContentSize(sprite->getContentSize());
    state = kOysterIdle;
    return true;
}

void BGOyster::onExit() {
    // Once the oyster has left the stage, setState still changes the state but no longer touches
    // the sprite.
    sprite = nullptr;
    Node::onExit();
}

// Asking for the current state does nothing, so onTouchesMoved may call this on each move and the
// opening sound still plays once per opening. The old state is needed to choose the way back to
// idle, which is why state is written last.
void BGOyster::setState(_BGOysterState next) {
    if (next == state) return;
    if (sprite) sprite->stopAllActions();
    Animation* animation = nullptr;
    switch (next) {
        case kOysterOpen:
            playEffect("sound/bgame7_clam_open.mp3");
            animation = BonusOceanReefScene::createOysterAnimation(framePattern, 0, 4, 0.2f, false);
            break;
        case kOysterEat:
            playEffect("sound/bgame7_eat.mp3");
            animation = BonusOceanReefScene::createOysterAnimation(framePattern, 4, 20, 1.0f, false);
            break;
        case kOysterIdle:
            if (state == kOysterOpen) animation = BonusOceanReefScene::createOysterAnimation(framePattern, 0, 4, 0.2f, true);
            // Closing after a meal plays frames 24 down to 19, the tail of the eating run (5 to
            // 24) backwards; closing from open plays 4 down to 1.
            if (state == kOysterEat) animation = BonusOceanReefScene::createOysterAnimation(framePattern, 18, 6, 0.2f, true);
            break;
    }
    if (animation && sprite) sprite->runAction(Animate::create(animation));
    state = next;
}

// Frame names count from 1 while start counts from 0: start 4, count 20 gives frames 5 to 24, and
// reversed, start 0, count 4 gives 4, 3, 2, 1. Frames not in the cache are skipped without
// changing the time per frame, so the animation then runs shorter than duration.
Animation* BonusOceanReefScene::createOysterAnimation(const std::string& pattern, int start, int count, float duration,
                                                      bool reverse) {
    std::vector<SpriteFrame*> frames;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (int k = 0; k < count; ++k) {
        const int n = reverse ? start + count - k : start + 1 + k;
        if (SpriteFrame* f = cache->getSpriteFrameByName(framed(pattern, n))) frames.push_back(f);
    }
    Animation* animation = Animation::createWithSpriteFrames(frames, count > 0 ? duration / count : 0);
    // The last frame stays on show, so an opened oyster remains open until its next state.
    animation->setRestoreOriginalFrame(false);
    return animation;
}

// ---- set-up ------------------------------------------------------------------------------------------

BonusOceanReefScene::~BonusOceanReefScene() {
    // Cleared only if it still points here: another reef may have been set up before this one is
    // destroyed.
    if (liveReef == this) liveReef = nullptr;
}

bool BonusOceanReefScene::init(BonusGameType type) {
    gameType = type;
    if (!Layer::init()) return false;
    // Set before the mover is created, so that sharedBonusGame already answers with this scene
    // while the blocks are being made.
    liveReef = this;
    // Whatever an earlier reef left (its frog keeps touches locked), this game starts unlocked.
    inputLocked = false;
    topCurtain = bottomCurtain = nullptr;
    ctaSprite = nullptr;
    interfacePanel = nullptr;
    winLabel = nullptr;
    displayedWin = 0;
    pickIndex = 0;
    countUpState = CountUpState{};
    seahorseStates.fill(kReturning);
    fedSeahorse.fill(-1);
    oysters.fill(nullptr);
    // Must be zero before the mover asks for blocks, since particleBlock numbers them from this
    // counter.
    _blocksMade = 0;
    _ending = false;
    dragging = false;
    draggedIndex = 0;
    xFadeMusic();

    if (!LocationAddSpriteFramesWithFile(bonusGameAssetPath("bgame7.plist"))) noteMissing("bgame7.plist");
    if (!LocationAddImage(bonusGameAssetPath("bgame7.png"))) noteMissing("bgame7.png");
    addCoinSheet();

    const float W = winSize.width, H = winSize.height;
    computeScale();
    background = loadBonusSprite("bgame7_bg.jpg");
    if (background) {
        background->setScale(stretchX, stretchY);
        background->setPosition(W / 2, H / 2);
        addChild(background, kBackgroundZ);
    }

    // A square of 1.6 screen heights centred on the screen. With W 960 and H 640 its side is 1024
    // and its corner lies at (-32, -192), so the orbit runs beyond the screen's edges.
    orbitArea = Size(1.6f * H, 1.6f * H);
    orbitMover = ZVOribitsMovement::initWithOrbit(kOceanOrbit, orbitArea, kOrbitOwnerOceanReef);
    if (orbitMover) {
        orbitMover->setPosition((W - orbitArea.width) / 2, H / 2 - 0.8f * H);
        addChild(orbitMover, kMoverZ);
    }
    CommonUtiles::makeUp(topCurtain, bottomCurtain, true, this);
    initBegin();
    makeBestGame();
    setTouchEnabled(true);
    phase = kPhaseComposed;
    return true;
}

// Lays out the panel first, because the call-to-action and the oysters are placed by its scaled
// width and height.
void BonusOceanReefScene::initBegin() {
    const float s = sceneScale;
    const float W = winSize.width, H = winSize.height;
    float hp = 0, wp = 0;
    interfacePanel = loadBonusSprite("bgame_interface.png");
    if (interfacePanel) {
        interfacePanel->setScale(s);
        wp = interfacePanel->getBoundingBox().size.width;
        hp = interfacePanel->getBoundingBox().size.height;
        interfacePanel->setPosition(W / 2, H - hp / 2);
        addChild(interfacePanel, kInterfaceZ);
        addPanelWinLabel();
    }

    ctaSprite = Sprite::createWithSpriteFrameName("bgame7_cta");
    if (ctaSprite) {
        ctaSprite->setScale(s);
        ctaSprite->setPosition(W / 2, H - 1.4f * hp);
        addChild(ctaSprite, kInterfaceZ);
    }

    auto addParticle = [this, s](const char* file, int z, const Vec2& at) {
        if (ParticleSystemQuad* ps = loadBonusParticle(file)) {
            ps->setScale(s);
            ps->setPosition(at);
            addChild(ps, z);
        }
    };
    addParticle("Water_BackgroundWaves.plist", kWavesZ, Vec2(W / 2, H / 2));
    addParticle("Water_FallingPieces.plist", kFallingZ, Vec2(W / 2, H / 2));

    for (int i = 0; i < kOysters; ++i) {
        BGOyster* oyster = BGOyster::initWithIndex(i);
        if (!oyster) continue;
        oyster->setScale(s);
        // Oyster 1 is in the middle and the others are 0.66 panel widths to either side. With W
        // 960, H 640 and a panel of 600 x 80, x is 84, 480 and 876 and y is 148.
        const Vec2 at(W / 2 + (i - 1) * 0.66f * wp, H / 2 - 2.15f * hp);
        oyster->setPosition(at);
        addChild(oyster, kOysterZ);
        oysters[i] = oyster;
        addParticle("Water_BubblesOyster.plist", kBubblesZ, at);
    }
    pulseCTA();
}

void BonusOceanReefScene::animateOpenUpAction(Node*) {
    // The curtains are open: nothing else comes in, the seahorses already swim.
    phase = kPhaseWaiting;
}

// ---- the call-to-action --------------------------------------------------------------------------------

void BonusOceanReefScene::pulseCTA() {
    if (!ctaSprite) return;
    const float s = sceneScale;
    // Ends a fade or an earlier pulse first; otherwise two scale loops would work against each
    // other.
    ctaSprite->stopAllActions();
    ctaSprite->runAction(
        RepeatForever::create(Sequence::create(ScaleTo::create(0.4f, 1.2f * s), ScaleTo::create(0.4f, s), nullptr)));
    ctaSprite->runAction(FadeTo::create(0.4f, 255));
}

void BonusOceanReefScene::fadeCTA() {
    if (!ctaSprite) return;
    ctaSprite->runAction(
        Sequence::create(FadeOut::create(0.2f), CallFuncN::create([this](Node* n) { fadeCTAAction(n); }), nullptr));
}

void BonusOceanReefScene::continueAfterPayment() {
    // Full opacity means the picture was not faded, so its pulse is left running; anything less
    // starts it again and brings it back to 255.
    if (ctaSprite && ctaSprite->getOpacity() == 255) return;
    pulseCTA();
}

// ---- the seahorses ----------------------------------------------------------------------------------------

void BonusOceanReefScene::setBlocksForBtn(Sprite*, Node*, Sprite*) { inputLocked = false; }

Node* BonusOceanReefScene::particleBlock() {
    const float s = sceneScale;
    Node* block = Node::create();
    // The creation number serves as the index into seahorseStates, which the touch code reads by
    // particle index. Both must agree, so blocks have to be made in particle order.
    const int index = _blocksMade++;

    // Adding 0.5 before the cut makes the middle look twice as likely: for uniform() in 0..1, 0.2
    // gives 0, 0.5 gives 1 and 0.8 gives 2, with shares of a quarter, a half and a quarter.
    const int variant = static_cast<int>(2 * Random::uniform() + 0.5);
    const std::string pattern = "seahorze" + std::to_string(variant + 1) + "_%d";
    Node* batch = sheetBatch();
    Sprite* seahorse = Sprite::createWithSpriteFrameName(framed(pattern, 1));
    if (!seahorse) seahorse = placeholderSprite();
    seahorse->setScale(s);
    batch->addChild(seahorse, 0, kSeahorseSpriteTag);
    auto* swim = RepeatForever::create(Animate::create(createOysterAnimation(pattern, 0, 10, 1.8f, false)));
    swim->setTag(kSwimActionTag);
    seahorse->runAction(swim);
    block->setContentSize(seahorse->getBoundingBox().size);
    block->addChild(batch, 1, kSeahorseBatchTag);

    // Fully transparent: this sprite is there to carry the pointer to the seahorse's state. Its
    // tag, 102, is also that of the visible seahorse, which is told apart by its parent, the
    // batch.
    Sprite* stateSprite = Sprite::createWithSpriteFrameName(framed(pattern, 1));
    if (!stateSprite) stateSprite = placeholderSprite();
    stateSprite->setScale(1.5f * s);
    stateSprite->setOpacity(0);
    const Size b = stateSprite->getBoundingBox().size;
    stateSprite->setPosition(-b.width / 2, -b.height / 2);
    block->addChild(stateSprite, 2, kSeahorseStateTag);

    // The block names its owner for the mover; the seahorse's state is the scene's, apart from it.
    block->setUserData(ZVOribitsMovement::kindUserData(kOrbitOwnerOceanReef));
    // The pointer goes into the scene's own array, so it holds as long as the scene does. A block
    // beyond the capacity gets none, and particleUserData then leaves it alone.
    if (index < ZVOribitsMovement::kCapacity) {
        seahorseStates[index] = kReturning;
        stateSprite->setUserData(&seahorseStates[index]);
    }
    // This call ignores its arguments and clears inputLocked, so making a block also unlocks
    // touches.
    setBlocksForBtn(seahorse, block, stateSprite);
    return block;
}

Sprite* BonusOceanReefScene::seahorseSprite(int i) const {
    Node* block = orbitMover ? orbitMover->getParticleNodeIndex(i) : nullptr;
    Node* batch = block ? block->getChildByTag(kSeahorseBatchTag) : nullptr;
    return batch ? dynamic_cast<Sprite*>(batch->getChildByTag(kSeahorseSpriteTag)) : nullptr;
}

// Moves a block to where its particle is, as far as the seahorse's state allows. Held and
// being-eaten seahorses are left to the finger or to their running actions; the others are placed
// here, then turned and scaled to match the particle's movement.
void BonusOceanReefScene::particleUserData(_particle* p, Node* block) {
    if (!p || !block) return;
    Node* stateSprite = block->getChildByTag(kSeahorseStateTag);
    int* state = stateSprite ? static_cast<int*>(stateSprite->getUserData()) : nullptr;
    if (!state) return;
    Node* batch = block->getChildByTag(kSeahorseBatchTag);
    Node* seahorse = batch ? batch->getChildByTag(kSeahorseSpriteTag) : nullptr;
    const Vec2 t(p->screenX, p->screenY);
    bool placed = false;
    switch (*state) {
        case kHeld:
        case kBeingEaten: return;
        case kReturning: {
            const Vec2 at = block->getPosition();
            // A released seahorse closes a quarter of the gap per call and swims again once within
            // half its block's width. From 400 away it goes to 300, then 225; with a block 100
            // wide and a target standing still it arrives after eight steps.
            if (at.distance(t) < block->getContentSize().width / 2) {
                *state = kSwimming;
                block->setPosition(t);
            } else {
                block->setPosition(at + (t - at) * 0.25f);
            }
            placed = true;
            break;
        }
        case kEaten: {
            // m is how far the orbit square reaches past the screen on the left and right, 32 for
            // W 960 and H 640. An eaten seahorse comes back only when its particle is beyond the
            // edge, so the player does not see it reappear.
            const float m = (orbitArea.width - winSize.width) / 2;
            const Size b = seahorse ? seahorse->getBoundingBox().size : Size();
            if (p->screenX > orbitArea.width - m + b.height / 2 || p->screenY < m - b.width / 2) {
                *state = kSwimming;
                if (seahorse) {
                    seahorse->stopAllActions();
                    seahorse->setOpacity(255);
                }
                block->setPosition(t);
                placed = true;
            }
            break;
        }
        default:
            block->setPosition(t);
            placed = true;
            break;
    }
    if (!placed) return;
    const float d = p->screenX - p->lastScreenX;
    if (d < 0 && seahorse) seahorse->setRotation(static_cast<float>(-33.0 * p->y));
    // The scale grows with the distance of the particle's y from zero: 0 gives 0.95 and 1.61 gives
    // 1.45. It also undoes the shrinking left by a feeding.
    const float f = static_cast<float>(std::fabs(p->y / 3.22) + 0.95);
    block->setScaleY(f);
    // Mirrors the seahorse to face its way: moving left keeps the x scale positive, moving right
    // or standing still makes it negative. This is why sizes read from boxes go through fabs
    // elsewhere.
    block->setScaleX(d < 0 ? f : -f);
}

bool BonusOceanReefScene::seahorseAvailable() const {
    if (!orbitMover) return false;
    // Eaten seahorses do not count, though they may swim back later, so the answer can change from
    // false to true as the particles move on.
    for (int i = 0; i < orbitMover->count; ++i) {
        const int st = seahorseStates[i];
        if (orbitMover->getParticleNodeIndex(i) && (st == kSwimming || st == kHeld || st == kReturning)) return true;
    }
    return false;
}

// ---- touches ------------------------------------------------------------------------------------------------

Vec2 BonusOceanReefScene::toMover(const Vec2& world) const {
    // Blocks are positioned in the mover's space and oysters in the scene's, so a touch has to be
    // converted separately for each.
    return orbitMover ? orbitMover->convertToNodeSpace(world) : world;
}

Rect BonusOceanReefScene::hoverBox(const Node* oyster) {
    if (!oyster) return Rect();
    const Rect box = oyster->getBoundingBox();
    const Vec2 at = oyster->getPosition();
    const float w = std::fabs(box.size.width), h = std::fabs(box.size.height);
    // Only the box's size is used; the area is centred on the oyster's position across. An oyster
    // at (480, 148) sized 200 x 160 reacts for x 380 to 580 and y 68 to 188.
    return Rect(at.x - w / 2, at.y - h / 2, w, 0.75f * h);
}

int BonusOceanReefScene::oysterAt(const Vec2& point) const {
    for (int i = 0; i < kOysters; ++i)
        if (oysters[i] && hoverBox(oysters[i]).containsPoint(point)) return i;
    return -1;
}

void BonusOceanReefScene::onTouchesBegan(const std::vector<Touch*>& touches, Event*) {
    dragging = false;
    if (touches.empty() || !orbitMover) return;
    const Vec2 p = toMover(touches.front()->getLocation());
    int found = -1;
    // The first block in index order wins where several overlap, whichever is drawn on top. If
    // that one cannot be taken, the touch takes nothing.
    for (int j = 0; j < orbitMover->count; ++j) {
        Node* block = orbitMover->getParticleNodeIndex(j);
        if (!orbitMover->getParticeIndex(j) || !block || !block->isVisible()) continue;
        const Size b = block->getBoundingBox().size;
        const float w = std::fabs(b.width), h = std::fabs(b.height);
        const Vec2 c = block->getPosition();
        if (Rect(c.x - w / 2, c.y - h / 2, w, h).containsPoint(p)) {
            found = j;
            break;
        }
    }
    if (found < 0 || inputLocked) return;
    // Only a seahorse in the swarm can be taken (one being eaten or gone stays where it is).
    const int st = seahorseStates[found];
    if (st != kSwimming && st != kReturning) return;
    draggedIndex = found;
    dragging = true;
    Node* block = orbitMover->getParticleNodeIndex(found);
    // Raised by one while held; letting go and cancelling lower it by one again, so the steps must
    // stay paired.
    block->setLocalZOrder(block->getLocalZOrder() + 1);
    // From here particleUserData stops placing the block, which leaves its position to the finger.
    seahorseStates[found] = kHeld;
    if (Sprite* seahorse = seahorseSprite(found)) seahorse->setRotation(0);
    playEffect("sound/bgame7-takehorze.mp3");
}

void BonusOceanReefScene::onTouchesMoved(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || !dragging || inputLocked || !orbitMover) return;
    Node* block = orbitMover->getParticleNodeIndex(draggedIndex);
    if (!block) return;
    const Vec2 world = touches.front()->getLocation();
    block->setPosition(toMover(world));
    const Vec2 at = convertToNodeSpace(world);
    for (BGOyster* oyster : oysters) {
        // An oyster that is eating keeps its state, as a change would cut its animation short.
        if (!oyster || oyster->state == kOysterEat) continue;
        oyster->setState(hoverBox(oyster).containsPoint(at) ? kOysterOpen : kOysterIdle);
    }
    if (Sprite* seahorse = seahorseSprite(draggedIndex)) seahorse->runAction(ScaleTo::create(0.2f, 1.2f * sceneScale));
}

void BonusOceanReefScene::onTouchesEnded(const std::vector<Touch*>& touches, Event*) {
    if (touches.empty() || !dragging || inputLocked || !orbitMover) return;
    dragging = false;
    Node* block = orbitMover->getParticleNodeIndex(draggedIndex);
    if (!block) return;
    const Vec2 world = touches.front()->getLocation();
    block->setPosition(toMover(world));
    const Vec2 at = convertToNodeSpace(world);
    bool fed = false;
    for (int i = 0; i < kOysters; ++i) {
        BGOyster* oyster = oysters[i];
        if (!oyster) continue;
        // Feeding needs an oyster that a move has already opened, and the fed flag lets just one
        // of them take the seahorse.
        if (!fed && oyster->state == kOysterOpen && hoverBox(oyster).containsPoint(at)) {
            fed = true;
            // Counted before the payout, so later steps find the current pick at pickIndex - 1.
            pickIndex += 1;
            oyster->setState(kOysterEat);
            seahorseStates[draggedIndex] = kBeingEaten;
            fedSeahorse[i] = draggedIndex;
            // The mouth is a quarter of the oyster's height below its position. It is worked out
            // in the scene's space and passed through world space, because the block moves in the
            // mover's.
            const Vec2 mouth = toMover(convertToWorldSpace(
                Vec2(oyster->getPositionX(), oyster->getPositionY() - 0.25f * std::fabs(oyster->getBoundingBox().size.height))));
            block->runAction(Spawn::create(ScaleTo::create(0.2f, 0.01f * block->getScaleX(), 0.01f * block->getScaleY()),
                                           MoveTo::create(0.2f, mouth), nullptr));
            // The payout waits 0.7 s, well past the 0.2 s in which the seahorse shrinks into the
            // mouth.
            block->runAction(Sequence::create(DelayTime::create(0.7f),
                                              CallFuncN::create([this, i](Node* n) { touchEndAction(n, i); }), nullptr));
            // Stays set through the whole payout. makePaymentOrFrogAction2 clears it if the game
            // goes on.
            inputLocked = true;
            if (Sprite* seahorse = seahorseSprite(draggedIndex)) seahorse->runAction(FadeOut::create(0.2f));
            fadeCTA();
            phase = kPhaseRevealing;
        } else if (oyster->state != kOysterEat) {
            oyster->setState(kOysterIdle);
        }
    }
    if (fed) return;
    // Not fed: undo the raise and let particleUserData bring the seahorse back to its particle.
    block->setLocalZOrder(block->getLocalZOrder() - 1);
    seahorseStates[draggedIndex] = kReturning;
    inputLocked = false;
    playEffect("sound/bgame7_letgohorze.mp3");
}

void BonusOceanReefScene::onTouchesCancelled(const std::vector<Touch*>&, Event*) {
    if (!dragging || inputLocked || !orbitMover) return;
    dragging = false;
    for (BGOyster* oyster : oysters)
        if (oyster && oyster->state != kOysterEat) oyster->setState(kOysterIdle);
    Node* block = orbitMover->getParticleNodeIndex(draggedIndex);
    if (!block) return;
    block->setLocalZOrder(block->getLocalZOrder() - 1);
    seahorseStates[draggedIndex] = kReturning;
    playEffect("sound/bgame7_letgohorze.mp3");
}

// ---- the payout ----------------------------------------------------------------------------------------------

void BonusOceanReefScene::touchEndAction(Node*, int oyster) {
    if (oyster < 0 || oyster >= kOysters) return;
    const int fed = fedSeahorse[oyster];
    // Moves on from being eaten, so that particleUserData starts watching for the particle to
    // leave the screen.
    if (fed >= 0 && fed < ZVOribitsMovement::kCapacity) seahorseStates[fed] = kEaten;
    beginPayoutOysterIndex(oyster, pickIndex - 1);
}

void BonusOceanReefScene::beginPayoutOysterIndex(int oyster, int k) {
    // A pick outside the sequence counts as the frog, so a short sequence ends the game instead of
    // reading past its end.
    const int v = k >= 0 && k < static_cast<int>(pickSequence.size()) ? pickSequence[k] : kFrogPick;
    const std::string frame = getPrizeFrameName(v);
    if (v < 1 || frame.empty()) {
        // Packs oyster and pick into one number: oyster 2 and pick 5 give 205, which the callback
        // splits by / 100 and % 100. It works while picks stay below 100.
        const int code = oyster * 100 + k;
        runAction(Sequence::create(DelayTime::create(0.1f),
                                   CallFuncN::create([this, code](Node* n) { beginPayoutOysterIndexActionNull(n, code); }),
                                   nullptr));
        return;
    }
    BGOyster* shell = oyster >= 0 && oyster < kOysters ? oysters[oyster] : nullptr;
    Sprite* prize = Sprite::createWithSpriteFrameName(frame);
    if (!prize) prize = placeholderSprite();
    prize->setOpacity(0);
    // The tag carries the pick to beginPayoutOysterIndexAction.
    prize->setTag(k);
    if (shell) prize->setPosition(shell->getPosition());
    addChild(prize, (shell ? shell->getLocalZOrder() : kOysterZ) + 1);
    prize->runAction(FadeIn::create(0.3f));
    phase = kPhasePaying;
    // Slightly longer than the 0.3 s fade-in, so the prize is fully visible before it is paid.
    runAction(Sequence::create(DelayTime::create(0.31f), CallFunc::create([this, prize, oyster] {
                                   beginPayoutOysterIndexAction(prize, oyster);
                               }),
                               nullptr));
}

void BonusOceanReefScene::beginPayoutOysterIndexAction(Node* prize, int oyster) {
    makePaymentOrFrog(oyster, dynamic_cast<Sprite*>(prize), prize ? prize->getTag() : pickIndex - 1);
}

void BonusOceanReefScene::beginPayoutOysterIndexActionNull(Node*, int code) {
    makePaymentOrFrog(code / 100, nullptr, code % 100);
}

void BonusOceanReefScene::makePaymentOrFrog(int oyster, Sprite* prize, int k) {
    const int v = k >= 0 && k < static_cast<int>(pickSequence.size()) ? pickSequence[k] : kFrogPick;
    BGOyster* shell = oyster >= 0 && oyster < kOysters ? oysters[oyster] : nullptr;
    const float s = sceneScale;
    // A missing prize sprite counts as the frog too, which is how the path without a prize picture
    // arrives here.
    if (v < 1 || v >= kPrizeLadderSize || !prize) {
        phase = kPhaseFrog;
        _ending = true;
        playEffect("sound/bgame7_clame_burp.mp3");
        const int z = (shell ? shell->getLocalZOrder() : kOysterZ) + 1;
        const Vec2 at = shell ? shell->getPosition() : Vec2(winSize.width / 2, winSize.height / 2);
        if (ParticleSystemQuad* sparks = makeParticle("Particles/sparks1.plist")) {
            sparks->setScale(s);
            sparks->setPosition(at);
            addChild(sparks, z);
            // makeParticle's result is released here once the scene holds it; the one from
            // loadBonusParticle below is not, so the two must not be treated alike.
            sparks->release();
        }
        if (ParticleSystemQuad* bubbles = loadBonusParticle("Water_BubblesEmpty.plist")) {
            bubbles->setScale(s);
            bubbles->setPosition(at);
            addChild(bubbles, z);
        }
        runAction(Sequence::create(DelayTime::create(0.8f), CallFuncN::create([this](Node* n) { makePaymentOrFrogAction3(n); }),
                                   nullptr));
        return;
    }
    const double amount = prizeLadder[v];
    // Lasts 1.3 s in all: the win is credited at 0.25 s, at the peak of the swell, and the
    // clean-up follows the fade.
    prize->runAction(Sequence::create(
        ScaleTo::create(0.25f, 1.2f * s), CallFuncN::create([this, amount](Node* n) { makePaymentOrFrogAction1(n, amount); }),
        ScaleTo::create(0.25f, s), DelayTime::create(0.6f), FadeOut::create(0.2f),
        CallFuncN::create([this, oyster](Node* n) { makePaymentOrFrogAction2(n, oyster); }), nullptr));
}

void BonusOceanReefScene::makePaymentOrFrogAction1(Node* prize, double amount) {
    playEffect("sound/bonus1-revealprize.mp3");
    const Vec2 at = prize ? prize->getPosition() : Vec2(winSize.width / 2, winSize.height / 2);
    addSwingLabel(at, numberWithCommas(amount), 0.8, true);
    // Has to run before displayedWin is raised: with 500 shown and a prize of 200 it counts from
    // 500 to 700, and only then does the total become 700.
    countWinFrom(displayedWin, displayedWin + amount, 0.5);
    displayedWin += amount;
}

void BonusOceanReefScene::makePaymentOrFrogAction2(Node* prize, int oyster) {
    if (oyster >= 0 && oyster < kOysters && oysters[oyster]) oysters[oyster]->setState(kOysterIdle);
    if (prize) prize->removeFromParentAndCleanup(true);
    // No seahorse left to feed, or nothing but the frog left in the sequence: the game ends here,
    // as it would after the frog, having paid every prize it composed.
    if (!seahorseAvailable() || pickIndex >= kSeahorses) {
        endAfterLastSeahorse();
        return;
    }
    inputLocked = false;
    phase = kPhaseWaiting;
    continueAfterPayment();
}

void BonusOceanReefScene::endAfterLastSeahorse() {
    // Does nothing if the end is already under way, so gameDone is not scheduled twice. Touches
    // remain locked, since the caller returns before unlocking them.
    if (_ending) return;
    _ending = true;
    phase = kPhaseFrog;
    runAction(Sequence::create(DelayTime::create(0.8f), CallFuncN::create([this](Node* n) { makePaymentOrFrogAction3(n); }),
                               nullptr));
}

void BonusOceanReefScene::makePaymentOrFrogAction3(Node*) { gameDone(nullptr); }

// ---- leaving --------------------------------------------------------------------------------------------------

void BonusOceanReefScene::onEnter() {
    BonusSceneFrame::onEnter();
    // onExit clears the pointer, so a scene that comes back on stage has to claim it again.
    liveReef = this;
}

void BonusOceanReefScene::onExit() {
    // During a change of scenes a newer reef may already have claimed the pointer; its claim must
    // survive this exit.
    if (liveReef == this) liveReef = nullptr;
    setTouchEnabled(false);
    TextureCache::getInstance()->removeUnusedTextures();
    BonusSceneFrame::onExit();
}

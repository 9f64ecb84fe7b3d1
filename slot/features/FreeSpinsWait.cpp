/*
 * Announces won free spins and, after a tap, hands control back to the reels view. init builds the
 * hidden pieces and attaches the layer to its owner; from there delayed actions drive it:
 * beginAnimations, then beginAction2, which opens it to touches. A tap fades the pieces and leads
 * through exitDo, which cross-fades the reel symbols, to exitDoAction, which runs the view's end
 * block and removes the layer. The tapped flag and pending keep the closing from running twice.
 */
#include "slot/features/FreeSpinsWait.h"

#include <cstdio>

#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "slot/reels/GameFieldView.h"

using namespace engine;

namespace {

constexpr int kFreeSpinSymbol = 10;

// Turns fractions of a node's unscaled content size into a point for its children, whose positions
// are scaled along with the node. On a 400 x 200 node, (0.5, 0.26) gives (200, 52).
Vec2 at(const Node* node, float fx, float fy) {
    const Size s = node->getContentSize();
    return Vec2(fx * s.width, fy * s.height);
}

// The returned pointer carries a reference of its own besides the parent's; the destructor gives
// it up.
ParticleSystemQuad* bannerParticle(const char* file, Node* parent, int z, const Vec2& position) {
    ParticleSystemQuad* ps = makeParticle(file);
    if (!ps) return nullptr;
    ps->setPosition(position);
    parent->addChild(ps, z);
    return ps;
}

}  // namespace

FreeSpinsWait* FreeSpinsWait::initWithNumSpins(int spins, Node* owner, int pending) {
    return createObject<FreeSpinsWait>(spins, owner, pending);
}

bool FreeSpinsWait::init(int spins, Node* owner, int pendingStep) {
    if (!owner || !Layer::init()) return false;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("congratsfree.plist", "congratsfree.png");
    pending = pendingStep;
    setPosition(Vec2(winSize.width / 2, winSize.height / 2));

    backdrop = Sprite::create("temno.png", Rect(0, 0, winSize.width, winSize.height));
    backdrop->setOpacity(0);
    backdrop->setPosition(Vec2::ZERO);
    addChild(backdrop, -9);
    owner->addChild(this, 100);

    banner = Sprite::createWithSpriteFrameName("congrats_freespins");
    banner->setScale(fScaleN);
    // The layer's origin is the window's centre, so this height lies well above the top edge and
    // the banner starts out of sight.
    banner->setPosition(Vec2(0, winSize.height + banner->getBoundingBox().size.height));
    addChild(banner, 10);

    scheduleOnce(&FreeSpinsWait::beginAnimations, 0.3f);

    char text[16];
    std::snprintf(text, sizeof text, "%d", spins);
    countLabel = Label::createWithBMFont("fonts/Gold.fnt", text, TextHAlignment::CENTER);
    countLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    countLabel->setScale(1.0f);
    countLabel->runAction(RepeatForever::create(
        Sequence::create(ScaleTo::create(0.8f, 0.8f), ScaleTo::create(0.8f, 1.0f), nullptr)));
    countLabel->setPosition(at(banner, 0.5f, 0.26f));
    banner->addChild(countLabel, 0);

    fireLeft = bannerParticle("Particles/Congrats_Fire.plist", banner, 1, at(banner, 0.132f, 0.385f));
    fireRight = bannerParticle("Particles/Congrats_Fire.plist", banner, 1, at(banner, 0.868f, 0.385f));
    sparkle = bannerParticle("Particles/Congrats_Freespins.plist", banner, 3, countLabel->getPosition());

    tapLabel = Label::createWithBMFont("fonts/PauseBigBlue.fnt", "TAP TO START...", TextHAlignment::CENTER);
    tapLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    tapLabel->setPosition(Vec2(0, -0.45f * banner->getBoundingBox().size.height));
    tapLabel->setOpacity(0);
    tapLabel->setScale(0.5f);
    addChild(tapLabel, 3);
    return true;
}

FreeSpinsWait::~FreeSpinsWait() {
    // Loops over the addresses of the members so that each one can be cleared after its release.
    for (ParticleSystemQuad** ps : {&fireLeft, &fireRight, &sparkle}) {
        if (*ps) (*ps)->release();
        *ps = nullptr;
    }
}

void FreeSpinsWait::beginAnimations(float) {
    if (backdrop) backdrop->runAction(FadeIn::create(0.3f));
    playEffect("sound/feature-freespins-reveal.mp3");
    if (banner)
        banner->runAction(EaseExponentialOut::create(
            MoveTo::create(0.7f, Vec2(0, 0.25f * banner->getContentSize().height))));
    if (tapLabel) tapLabel->runAction(FadeIn::create(0.7f));
    runAction(Sequence::create(DelayTime::create(0.6f), CallFunc::create([this] { beginAction1(); }), nullptr));
    runAction(Sequence::create(DelayTime::create(0.7f), CallFunc::create([this] { beginAction2(); }), nullptr));
}

void FreeSpinsWait::beginAction1() { playEffect("sound/freespins.mp3"); }

void FreeSpinsWait::beginAction2() {
    // 0.3 s before beginAnimations plus 0.7 s here makes 1.0 s, the moment the banner's drop ends.
    if (!tapped) setTouchEnabled(true);
}

void FreeSpinsWait::onTouchesBegan(const std::vector<Touch*>&, Event*) {
    if (tapped) return;
    // Set before anything else, so a second tap during the fade can't start another closing
    // sequence.
    tapped = true;
    setTouchEnabled(false);
    playEffect("sound/tap_start_bonus_or_freespins.mp3");

    if (backdrop) {
        backdrop->runAction(Sequence::create(DelayTime::create(0.3f), FadeOut::create(0.3f), RemoveSelf::create(), nullptr));
        // RemoveSelf takes the node away later, so the pointer is dropped now while the action
        // still runs.
        backdrop = nullptr;
    }
    if (countLabel) countLabel->runAction(FadeOut::create(0.3f));
    // The systems only stop emitting here. Their pointers stay valid after the banner goes because
    // the layer holds its own references.
    for (ParticleSystemQuad* ps : {fireLeft, fireRight, sparkle})
        if (ps) ps->stopSystem();
    if (banner) {
        banner->runAction(Sequence::create(FadeOut::create(0.3f), RemoveSelf::create(), nullptr));
        banner = nullptr;
        countLabel = nullptr;  // goes with the banner
    }
    if (tapLabel) {
        tapLabel->runAction(Sequence::create(FadeOut::create(0.3f), RemoveSelf::create(), nullptr));
        tapLabel = nullptr;
    }
    // Later than the longest fade above, the backdrop's 0.3 s delay plus 0.3 s.
    runAction(Sequence::create(DelayTime::create(0.65f), CallFunc::create([this] { exitDo(); }), nullptr));
}

void FreeSpinsWait::exitDo() {
    if (pending != 1) return;
    if (GameFieldView* view = GameFieldView::getInstance()) {
        if (Node* field = view->getAnimationField()) {
            for (int reel = 0; reel < 5; ++reel) {
                if (view->isReel(reel, kFreeSpinSymbol) > 0) {
                    for (int row = 0; row < playlinesCount; ++row) {
                        // Cell tags count reels in the units and rows in the tens: reel 3 in row 2
                        // is the base plus 23.
                        Node* cell = field->getChildByTag(GameFieldView::kFieldCellTagBase + reel + 10 * row);
                        if (!cell) continue;
                        cell->runAction(FadeIn::create(0.8f));
                        cell->setScale(static_cast<float>(realN));
                    }
                }
                // The big picture fades out over the same 0.8 s in which the cells fade in, and
                // the next step waits just as long.
                if (Node* big = field->getChildByTag(GameFieldView::kBigSpinTagBase + reel))
                    big->runAction(Sequence::create(FadeOut::create(0.8f), RemoveSelf::create(), nullptr));
            }
        }
    }
    runAction(Sequence::create(DelayTime::create(0.8f), CallFunc::create([this] { exitDoAction(); }), nullptr));
}

void FreeSpinsWait::exitDoAction() {
    if (pending != 1) return;
    // Cleared before the end block runs, so a repeated call returns at the check above.
    pending = 0;
    // Removal drops the parent's reference; this one keeps the object alive until the last line.
    retain();
    if (GameFieldView* view = GameFieldView::getInstance()) view->invokeBigSpinEndBlock();
    TextureCache::getInstance()->removeUnusedTextures();
    setTouchEnabled(false);
    unscheduleAllCallbacks();
    unscheduleUpdate();
    removeFromParentAndCleanup(true);
    release();
}

/*
 * Plays the interlude as a chain of timed steps, each setting off the next: init builds the hidden
 * pieces and schedules beginAnimations, which leads through delayAction3 to delayAction07, where
 * the tap button goes live, and touchAction then leads to exitDo. The steps share the node
 * pointers, and a pointer is cleared once its node is on its way out, so later steps test it
 * before use. Symbols and particle systems are also held by references of the overlay's own, which
 * must be given back exactly once. The tap menu hangs on the owner rather than the overlay, so
 * onExit has to disconnect it.
 */
#include "bonus/BonusGameWait.h"

#include <cmath>

#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/Rules.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "slot/GameControllerView.h"
#include "slot/reels/SymbolFrames.h"

using namespace engine;

namespace {

// The overlay and the tap menu are siblings on the owner, so these two values are compared with
// each other; the remaining ones order children inside the overlay.
constexpr int kOverlayZ = 255;
constexpr int kTapMenuZ = 256;
// Negative, so it draws behind the symbols and the banner; the glow goes one step above it, at -8.
constexpr int kDimZ = -9;
constexpr int kSymbolZ = 1;
constexpr int kBurstZ = 1;
constexpr int kBannerZ = 10;
constexpr int kTapBaseZ = 2;
constexpr int kNameZ = 30;
constexpr int kBonusSymbol = 11;

// A point given as fractions of the node's unscaled content size, which is the space its children
// are placed in. The node's own scale therefore does not enter here.
Vec2 at(const Node* node, float fx, float fy) {
    const Size s = node->getContentSize();
    return Vec2(fx * s.width, fy * s.height);
}

// The bonus game's name of the current machine in upper case (ASCII letters only).
std::string bonusNameOfCurrentMachine() {
    const int kind = locationIdAt(locationIndex);
    // The kind indexes the name table directly, so a kind outside it yields an empty name.
    if (kind < 0 || kind >= kBonusGameNameSlots) return "";
    std::string name = bonusGameNames[kind];
    for (char& c : name)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return name;
}

}  // namespace

BonusGameWait* BonusGameWait::initWithSpritePos(const Point* places, int count, Node* owner, int flag) {
    return createObject<BonusGameWait>(places, count, owner, flag);
}

BonusGameWait::~BonusGameWait() {
    releaseSymbols();
    for (ParticleSystemQuad* ps : _particles) ps->release();
    _particles.clear();
}

// Takes over a reference the caller already holds, without a retain here; the destructor releases
// it. Null passes through, so callers can test the result.
ParticleSystemQuad* BonusGameWait::keepParticle(ParticleSystemQuad* ps) {
    if (ps) _particles.push_back(ps);
    return ps;
}

// Gives up only the overlay's reference; a symbol still in the tree lives on through its parent.
// Clearing the list makes repeated calls harmless, as delayAction07, onExit and the destructor all
// come here.
void BonusGameWait::releaseSymbols() {
    for (Sprite* s : symbols) s->release();
    symbols.clear();
}

bool BonusGameWait::isWaitingForTap() const { return tapButton && tapButton->isEnabled() && isRunning(); }

// ---- E1 layout ----------------------------------------------------------------------------------------

bool BonusGameWait::init(const Point* places, int count, Node* owner, int flag) {
    if (!Layer::init()) return false;
    const float W = winSize.width, H = winSize.height;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("congratsbonus.plist");
    TextureCache::getInstance()->addImage("congratsbonus.png");
    closeUpFlag = flag;

    dim = Sprite::create("temno.png", Rect(0, 0, W, H));
    if (dim) {
        dim->setPosition(W / 2, H / 2);
        dim->setOpacity(0);
        addChild(dim, kDimZ);
    }
    if (owner) owner->addChild(this, kOverlayZ);

    // A null array or negative count means no symbols; the rest of the sequence still runs,
    // because its timing does not depend on them.
    if (count < 0 || !places) count = 0;
    if (count > kBonusSymbolPlaceCount) count = kBonusSymbolPlaceCount;
    for (int i = 0; i < count; ++i) {
        Sprite* symbol = Sprite::createWithSpriteFrameName(textureFileNames[kBonusSymbol]);
        if (!symbol) continue;
        symbol->setScale(static_cast<float>(realN));
        symbol->setPosition(places[i]);
        addChild(symbol, kSymbolZ);
        // Each symbol removes itself from the tree after its flight; this reference keeps the
        // pointer in the list valid until releaseSymbols.
        symbol->retain();
        symbols.push_back(symbol);
    }

    banner = Sprite::createWithSpriteFrameName("congrats_bonusgame");
    banner->setScale(fScaleN);
    // Half the scaled height above the top edge puts the banner just out of sight. The bounding
    // box includes the scale, so the scale has to be set first.
    banner->setPosition(W / 2, H + banner->getBoundingBox().size.height / 2);
    addChild(banner, kBannerZ);

    scheduleOnce(&BonusGameWait::beginAnimations, 0.3f);

    badge = Sprite::createWithSpriteFrameName("congrats_bonus");
    badge->setPosition(at(banner, 0.5f, 0.305f));
    banner->addChild(badge, 0);
    badge->runAction(RepeatForever::create(Sequence::create(ScaleTo::create(0.8f, 0.7f), ScaleTo::create(0.8f, 1.0f), nullptr)));

    // Fills both fields in one loop; the address tells which side is being placed, and 0.132 and
    // 0.868 mirror each other about the banner's middle.
    for (ParticleSystemQuad** fire : {&fireLeft, &fireRight}) {
        *fire = keepParticle(makeParticle("Particles/Congrats_Fire.plist"));
        if (!*fire) continue;
        (*fire)->setPosition(at(banner, fire == &fireLeft ? 0.132f : 0.868f, 0.385f));
        banner->addChild(*fire, 1);
    }

    tapBase = Sprite::createWithSpriteFrameName("feature_taptostart_base");
    tapBase->setScale(fScaleN);
    tapBase->setPosition(W / 2, -tapBase->getBoundingBox().size.height / 2);
    addChild(tapBase, kTapBaseZ);
    Sprite* tapText = Sprite::createWithSpriteFrameName("feature_taptostart_label");
    tapText->setPosition(at(tapBase, 0.5f, 0.25f));
    tapBase->addChild(tapText, 0);
    // Lets the fade in touchAction, which runs on the base alone, take the text with it.
    tapBase->setCascadeOpacityEnabled(true);

    nameLabel = Label::createWithBMFont("fonts/PauseBigBlue.fnt", bonusNameOfCurrentMachine(), TextHAlignment::CENTER);
    if (nameLabel) {
        nameLabel->setScale(fScaleN * 0.5f);
        nameLabel->setPosition(W / 2, -nameLabel->getBoundingBox().size.height);
        addChild(nameLabel, kNameZ);
    }

    // Invisible sprites of screen size give the button its touch area, which is what makes a tap
    // anywhere count.
    Sprite* normal = Sprite::create("temno.png", Rect(0, 0, W, H));
    Sprite* pressed = Sprite::create("temno.png", Rect(0, 0, W, H));
    normal->setOpacity(0);
    pressed->setOpacity(0);
    tapButton = MenuItemSprite::create(normal, pressed, [this](Ref* sender) { touchAction(sender); });
    tapButton->setPosition(W / 2, H / 2);
    tapButton->setEnabled(false);
    tapMenu = Menu::create(tapButton, nullptr);
    // With the menu at the origin, the button's position is read directly in the owner's
    // coordinates.
    tapMenu->setPosition(Vec2::ZERO);
    if (owner) owner->addChild(tapMenu, kTapMenuZ);
    return true;
}

// ---- E2 symbol flight ------------------------------------------------------------------------------------

void BonusGameWait::beginAnimations(float) {
    const float W = winSize.width, H = winSize.height;
    for (Sprite* symbol : symbols) {
        const Vec2 from = symbol->getPosition();
        const Vec2 end(W / 2, H / 2 + symbol->getContentSize().height / 2);
        const float f = W / 2 - from.x;
        const float g = end.y - from.y;
        const float d = std::sqrt(f * f + g * g);
        const double u1 = Random::effectUniform();
        const double u2 = Random::effectUniform();
        // The sideways swing is 20 to 55 percent of the distance, for draws from 0 to 1, and the
        // second draw chooses its side.
        float bend = static_cast<float>(d * (0.2 + 0.35 * u1));
        if (u2 > 0.5) bend = -bend;
        BezierConfig path;
        // The two control points swing to opposite sides, giving an S-shaped path. From (100, 100)
        // to (500, 400) the distance is 500; a first draw of 0.5 gives a bend of 187.5, so the
        // points are (387.5, -12.5) and (212.5, 512.5).
        path.controlPoint_1 = Vec2(from.x + 0.25f * f + bend, from.y + 0.25f * g - bend);
        path.controlPoint_2 = Vec2(from.x + 0.75f * f - bend, from.y + 0.75f * g + bend);
        path.endPosition = end;

        if (ParticleSystemQuad* trail = keepParticle(makeParticle("Particles/behind_bonus.plist"))) {
            trail->setPosition(at(symbol, 0.5f, 0.5f));
            symbol->addChild(trail);
        }
        symbol->runAction(Sequence::create(EaseSineOut::create(BezierTo::create(2.0f, path)),
                                           CallFuncN::create([this](Node* n) { addPQFunc(n); }), FadeOut::create(0.4f),
                                           CallFuncN::create([this](Node* n) { removeSelfAction(n); }), nullptr));
    }
    // Runs on the overlay, not on a symbol, so the banner comes even with no symbols. The 3 s
    // outlast the 2.4 s of flight and fade.
    runAction(Sequence::create(DelayTime::create(3.0f), CallFunc::create([this] { delayAction3(); }), nullptr));
}

// The burst is added to the overlay at the symbol's place, since a child of the symbol would go
// when the symbol is removed.
void BonusGameWait::addPQFunc(Node* symbol) {
    if (ParticleSystemQuad* burst = keepParticle(makeParticle("Particles/AdvancedSymbolWin.plist"))) {
        burst->setPosition(symbol ? symbol->getPosition() : Vec2::ZERO);
        addChild(burst, kBurstZ);
    }
    playEffect("sound/feature_lazer.mp3");
}

void BonusGameWait::removeSelfAction(Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

// ---- E3 banner in, E4 ready -----------------------------------------------------------------------------

void BonusGameWait::delayAction3() {
    const float W = winSize.width, H = winSize.height;
    const float b = banner ? banner->getBoundingBox().size.height : 0;
    // The banner's centre stops a quarter of its height above the middle, so its lower edge is at
    // -0.25 b; the name at -0.3 b lands just beneath it.
    if (banner) banner->runAction(EaseExponentialOut::create(MoveTo::create(0.7f, Vec2(W / 2, H / 2 + b / 4))));
    if (nameLabel) nameLabel->runAction(EaseExponentialOut::create(MoveTo::create(0.7f, Vec2(W / 2, H / 2 - 0.3f * b))));
    if (tapBase)
        tapBase->runAction(
            EaseExponentialOut::create(MoveBy::create(0.7f, Vec2(0, tapBase->getBoundingBox().size.height))));
    playEffect("sound/feature.mp3");
    if (dim) dim->runAction(FadeIn::create(0.7f));
    // Same length as the moves above, so the button goes live when they have landed.
    runAction(Sequence::create(DelayTime::create(0.7f), CallFuncN::create([this](Node* n) { delayAction07(n); }), nullptr));
}

void BonusGameWait::delayAction07(Node*) {
    playEffect("sound/feature-freespins-reveal.mp3");
    enableKeys();
    releaseSymbols();
    glow = keepParticle(makeParticle("Particles/LevelUpBackground.plist"));
    if (glow) {
        glow->setPosition(winSize.width / 2, winSize.height);
        addChild(glow, kDimZ + 1);
    }
}

void BonusGameWait::enableKeys() {
    if (tapButton) tapButton->setEnabled(true);
}

// ---- E5 the tap ---------------------------------------------------------------------------------------------

void BonusGameWait::touchAction(Ref*) {
    // Disabling the button at once makes a second tap return here, so exitDo is queued a single
    // time.
    if (!tapButton || !tapButton->isEnabled()) return;
    tapButton->setEnabled(false);
    playEffect("sound/tap_start_bonus_or_freespins.mp3");
    if (dim) {
        // Waits out the other fades and is gone at 0.6 s, just before exitDo at 0.65 s. The
        // pointer is cleared now because the node removes itself.
        dim->runAction(Sequence::create(DelayTime::create(0.3f), FadeOut::create(0.3f), RemoveSelf::create(), nullptr));
        dim = nullptr;
    }
    if (banner) {
        // The badge and the fires go with the banner.
        if (badge) badge->runAction(FadeOut::create(0.3f));
        banner->runAction(Sequence::create(FadeOut::create(0.3f), RemoveSelf::create(), nullptr));
        banner = nullptr;
        badge = nullptr;
    }
    if (nameLabel) {
        nameLabel->runAction(Sequence::create(FadeOut::create(0.3f), RemoveSelf::create(), nullptr));
        nameLabel = nullptr;
    }
    if (tapBase) tapBase->runAction(FadeOut::create(0.3f));
    // These pointers are still valid because the overlay holds its own references. Stopping only
    // ends emission; particles already out live their time.
    for (ParticleSystemQuad* ps : {fireLeft, fireRight, glow})
        if (ps) ps->stopSystem();
    runAction(Sequence::create(DelayTime::create(0.65f), CallFuncN::create([this](Node* n) { exitDo(n); }), nullptr));
}

void BonusGameWait::exitDo(Node*) {
    if (closeUpFlag != 1) return;
    GameControllerView* screen = GameControllerView::getInstance();
    if (!screen) return;
    // Cleared before the curtains start, so a repeated call cannot ask for them twice.
    closeUpFlag = 0;
    Sprite* top = nullptr;
    Sprite* bottom = nullptr;
    CommonUtiles::makeUp(top, bottom, false, screen);
    screen->animateCloseUp(top, bottom, 1);
}

// ---- leaving ------------------------------------------------------------------------------------------------

void BonusGameWait::onExit() {
    setTouchEnabled(false);
    // The tap button lives on the owner: it must not call an overlay that has gone.
    if (tapButton) {
        tapButton->setEnabled(false);
        tapButton->setCallback(nullptr);
    }
    // Drops a beginAnimations still pending if the overlay leaves within its first 0.3 s.
    unscheduleAllCallbacks();
    unscheduleUpdate();
    Layer::onExit();
    releaseSymbols();
    removeAllChildrenWithCleanup(true);
    // The children have just been removed and may be freed, so no pointer to them may remain.
    dim = banner = badge = tapBase = nullptr;
    nameLabel = nullptr;
}

void BonusGameWait::cleanup() {
    SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("congratsbonus.plist");
    Layer::cleanup();
}

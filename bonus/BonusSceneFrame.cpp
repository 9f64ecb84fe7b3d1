/*
 * Runs the course of a bonus scene from its set-up to the return to the caller. init loads the
 * art, fixes the scale, builds the interface and composes the prize sequence before anything is
 * shown. From then on engine actions and their callbacks carry the control: the curtains open, the
 * picks appear, a pick is revealed and then paid or answered by the frog, and the end sweep leads
 * to the closing curtains. The phase member records the step reached, pickIndex the next entry of
 * the composed sequence, and displayedWin the sum paid so far. Derived scenes supply the pick
 * nodes and may replace single steps through the overridable methods.
 */
#include "bonus/BonusSceneFrame.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "catalogue/AssetAccess.h"
#include "catalogue/CommonUtiles.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/Animation.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"
#include "slot/GameControllerView.h"
#include "state/GameData.h"

using namespace engine;

namespace {

// The art of the scenes is drawn for this size (not the 960 x 640 design size).
constexpr float kReferenceWidth = 1136;
constexpr float kReferenceHeight = 768;

// Children added without a z order get 0, so the negative value keeps the background behind them,
// and 10 puts the sweep and the floating labels in front.
constexpr int kBackgroundZ = -2;
constexpr int kSweepZ = 10;
constexpr int kSwingLabelZ = 10;

constexpr int kCtaPulseTag = 501;

// The scheduler finds a callback by its key, so scheduling and unscheduling must use the same
// constant.
const char* const kCountUpKey = "bonusCountWin";
const char* const kMusicFadeKey = "bonusXFadeMusic";

}  // namespace

// Static, so one count-up state serves whichever scene is live; beginSetUp clears it for that
// reason.
BonusSceneFrame::CountUpState BonusSceneFrame::countUpState;
// While this is empty, compositionSource falls back to the main generator; setting it replaces the
// draws for scenes composed afterwards.
PrizeDrawSource BonusSceneFrame::compositionDraws;

const char* BonusSceneFrame::phaseName(Phase phase) {
    switch (phase) {
        case kPhaseComposed: return "composed";
        case kPhaseOpening: return "opening";
        case kPhaseAppearing: return "appearing";
        case kPhaseWaiting: return "waiting";
        case kPhaseRevealing: return "revealing";
        case kPhasePaying: return "paying";
        case kPhaseFrog: return "frog";
        case kPhaseEnding: return "ending";
        case kPhaseClosing: return "closing";
        case kPhaseReturned: return "returned";
    }
    return "?";
}

BonusSceneFrame::~BonusSceneFrame() = default;

// ---- F1 creation ---------------------------------------------------------------------------------

Scene* BonusSceneFrame::wrapLayer(BonusSceneFrame* layer, BonusGameType type,
                                  const std::function<void(BonusSceneFrame*)>& afterInit) {
    // The layer arrives with one reference owned by this function, and each path gives it up:
    // release on failure, autorelease once init has succeeded. A failed init still returns a
    // scene, only without the layer; null means that the scene itself could not be created.
    // afterInit runs on a fully composed layer that is not yet attached to the scene.
    Scene* scene = Scene::create();
    if (!scene) {
        layer->release();
        return nullptr;
    }
    if (layer->init(type)) {
        if (afterInit) afterInit(layer);
        layer->autorelease();
        scene->addChild(layer);
    } else {
        layer->release();
    }
    return scene;
}

// ---- F2 set-up -------------------------------------------------------------------------------------

bool BonusSceneFrame::beginSetUp(BonusGameType type) {
    gameType = type;
    if (!Layer::init()) return false;

    topCurtain = bottomCurtain = nullptr;
    ctaSprite = nullptr;
    interfacePanel = nullptr;
    winLabel = nullptr;
    magicParticle = nullptr;
    displayedWin = 0;
    // A count-up left by an earlier scene neither continues nor leaks its step into this one.
    countUpState = CountUpState{};

    xFadeMusic();
    return true;
}

// A missing file is recorded and loading goes on, so a scene can open with part of its art absent.
void BonusSceneFrame::loadBonusSheet(const std::string& name) {
    if (!LocationAddSpriteFramesWithFile(bonusGameAssetPath(name + ".plist"))) noteMissing(name + ".plist");
    if (!LocationAddImage(bonusGameAssetPath(name + ".png"))) noteMissing(name + ".png");
}

// Width and height are scaled separately, so the picture fills the window exactly but may lose its
// proportions.
void BonusSceneFrame::addStretchedBackground(Sprite* picture, int z) {
    if (!picture) return;
    picture->setScale(stretchX, stretchY);
    picture->setPosition(winSize.width / 2, winSize.height / 2);
    addChild(picture, z);
}

// The order matters: the sheets come before sprites made from frame names, and the scale before
// initBegin, which sizes its nodes by sceneScale. The phase is set last because
// onEnterTransitionDidFinish opens the curtains only for a composed scene.
bool BonusSceneFrame::init(BonusGameType type) {
    if (!beginSetUp(type)) return false;

    loadSceneSheets();

    // F3 and F4: the background first, since a family may scale against it.
    background = loadBonusSprite(backgroundFile());
    computeScale();
    addStretchedBackground(background, kBackgroundZ);
    CommonUtiles::makeUp(topCurtain, bottomCurtain, true, this);

    initBegin();
    composeGame();
    phase = kPhaseComposed;
    return true;
}

void BonusSceneFrame::loadSceneSheets() {
    if (usesSceneSheet()) loadBonusSheet("bgame");
    addCoinSheet();
}

void BonusSceneFrame::addCoinSheet() {
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Coins.plist");
    TextureCache::getInstance()->addImage("Coins.png");
}

void BonusSceneFrame::computeScale() { scaleAgainst(kReferenceWidth, kReferenceHeight); }

// Keeps both stretches and takes the smaller as the even scale, so art drawn for the given size
// fits in both directions. A 960 x 640 window against 1136 x 768 gives 0.845 and 0.833, hence a
// sceneScale of 0.833.
void BonusSceneFrame::scaleAgainst(float width, float height) {
    stretchX = winSize.width / width;
    stretchY = winSize.height / height;
    sceneScale = std::min(stretchX, stretchY);
}

PrizeDrawSource BonusSceneFrame::compositionSource() { return compositionDraws ? compositionDraws : mainGeneratorDraws(); }

Sprite* BonusSceneFrame::placeholderSprite() {
    return Sprite::createWithTexture(TextureCache::getInstance()->getPlaceholderTexture());
}

// ---- F5 interface ----------------------------------------------------------------------------------

Sprite* BonusSceneFrame::makeCallToAction() { return Sprite::createWithSpriteFrameName("bgame_cta"); }

// Places the panel just above the window, from where beginAnimationsAction2 slides it in, and the
// call-to-action where it will hang below the panel at rest.
void BonusSceneFrame::initBegin() {
    const float s = sceneScale;
    const float W = winSize.width, H = winSize.height;

    float panelHeight = 0;
    interfacePanel = loadBonusSprite("bgame_interface.png");
    if (interfacePanel) {
        interfacePanel->setScale(s);
        // Measured after setScale, because the bounding box includes the scale and the positions
        // below need the size on screen.
        panelHeight = interfacePanel->getBoundingBox().size.height;
        interfacePanel->setPosition(W / 2, H + panelHeight / 2);
        addChild(interfacePanel);

        addPanelWinLabel();
    }

    ctaSprite = makeCallToAction();
    if (ctaSprite) {
        ctaSprite->setScale(s);
        const float hc = ctaSprite->getBoundingBox().size.height;
        // The centre lies 0.4 of the sprite's height below the resting panel's lower edge, so the
        // two overlap by a tenth of that height. With H 640, a panel of 100 and a sprite of 50,
        // the centre is at 520 and the top edge at 545, against a panel edge at 540.
        ctaSprite->setPosition(W / 2, H - panelHeight - 0.5f * hc + 0.1f * hc);
        // Starts invisible; pulseCTA fades it in.
        ctaSprite->setOpacity(0);
        addChild(ctaSprite);
    }

    initGameField();

    // The highest possible z order keeps the corners above whatever is added to the scene later.
    if (Node* corners = createCornersNode()) addChild(corners, INT_MAX);
    afterInterface();
}

// ---- F6 and F7 composition ---------------------------------------------------------------------------

void BonusSceneFrame::makeMonets() {
    pickIndex = 0;
    // Without game data the win counts as zero and the ladder is built from that.
    const double T = _cData ? _cData->bonusGameWin : 0;
    prizeLadder = makePrizeLadder(T, prizeRules());
}

// Composes a single candidate from the current ladder, so makeMonets must have run before. It
// replaces the stored sequence and total, and returns the candidate's count.
int BonusSceneFrame::makeGame() {
    const double T = _cData ? _cData->bonusGameWin : 0;
    const ComposedGame game =
        composeOneGame(T, prizeLadder, prizeRules(), compositionSource());
    pickSequence = game.sequence;
    composedTotal = game.total;
    return game.count;
}

// Builds the ladder from the asked win, lets composeBestGame choose a sequence for it, and keeps
// both the asked and the composed total.
void BonusSceneFrame::makeBestGame() {
    targetWin = _cData ? _cData->bonusGameWin : 0;
    makeMonets();
    const ComposedGame game = composeBestGame(targetWin, prizeLadder, prizeRules(),
                                              compositionSource());
    pickSequence = game.sequence;
    composedTotal = game.total;
    pickCount = game.count;
    // The composed total replaces the asked win, so the game data agrees with the chosen sequence;
    // targetWin keeps the asked value. A second call would therefore take the composed total as
    // its target.
    if (_cData) _cData->bonusGameWin = composedTotal;
}

// Turns the sequence's ladder indices into amounts, looking at no more entries than there are
// picks. The first index outside 1 to kPrizeLadderSize - 1 ends the list instead of being skipped.
std::vector<double> BonusSceneFrame::composedPrizes() const {
    std::vector<double> prizes;
    const int picks = pickTotal();
    for (int i = 0; i < static_cast<int>(pickSequence.size()) && i < picks; ++i) {
        const int v = pickSequence[i];
        if (v < 1 || v >= kPrizeLadderSize) break;
        prizes.push_back(prizeLadder[v]);
    }
    return prizes;
}

// Counts from 1, so that 0 can mean no frog within the reachable picks; a frog at index 2 gives 3.
int BonusSceneFrame::frogPick() const {
    const int picks = pickTotal();
    for (int i = 0; i < static_cast<int>(pickSequence.size()) && i < picks; ++i)
        if (pickSequence[i] == kFrogPick) return i + 1;
    return 0;
}

// ---- F8 music --------------------------------------------------------------------------------------

void BonusSceneFrame::xFadeMusic() {
    schedule([this](float dt) { xFadeMusicAction(dt); }, kMusicFadeKey);
}

// Fades the running music and then switches to the bonus track at full volume. The volume falls by
// 0.5 a second, so a fade from 1.0 takes about two seconds. Without game data there is no volume
// to follow, and the switch is given up.
void BonusSceneFrame::xFadeMusicAction(float dt) {
    AudioEngine* audio = AudioEngine::getInstance();
    if (!_cData) {
        unschedule(kMusicFadeKey);
        return;
    }
    GameData& d = *_cData;
    if (d.musicVolume > 0) {
        d.musicVolume -= 0.5f * dt;
        // The stored volume may dip below zero on the last step, so only the value handed to the
        // audio engine is clamped; the next call then sees the fade as finished.
        audio->setBackgroundMusicVolume(std::max(0.0f, d.musicVolume));
        return;
    }
    d.currentMusic = 1;
    unschedule(kMusicFadeKey);
    d.musicVolume = 1.0f;
    audio->stopBackgroundMusic();
    audio->setBackgroundMusicVolume(1.0f);
    audio->playBackgroundMusic(locationAssetPath("sound/bonus.mp3"), true);
    // With music off the track is stopped at once, but the volume and currentMusic have still been
    // set as for a played one.
    if (musicOff) audio->stopBackgroundMusic();
}

// ---- F9 opening ------------------------------------------------------------------------------------

void BonusSceneFrame::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // A transition that finishes again later must not restart the opening.
    if (phase != kPhaseComposed) return;
    animateOpenUp(topCurtain, bottomCurtain);
}

// The callback hangs on the bottom curtain alone so that it fires once. Without that curtain the
// scene waits the same 0.6 seconds, so the game starts either way.
void BonusSceneFrame::animateOpenUp(Sprite* top, Sprite* bottom) {
    phase = kPhaseOpening;
    const float W = winSize.width, H = winSize.height;
    if (top) top->runAction(EaseExponentialIn::create(MoveTo::create(0.6f, Vec2(W / 2, H))));
    auto* opened = CallFuncN::create([this](Node* n) { animateOpenUpAction(n); });
    if (bottom) {
        bottom->runAction(Sequence::create(EaseExponentialIn::create(MoveTo::create(0.6f, Vec2(W / 2, 0))), opened, nullptr));
    } else {
        runAction(Sequence::create(DelayTime::create(0.6f), opened, nullptr));
    }
}

void BonusSceneFrame::animateOpenUpAction(Node*) { beginAnimations(); }

// ---- F10 entry ---------------------------------------------------------------------------------------

void BonusSceneFrame::beginAnimations() {
    phase = kPhaseAppearing;
    const float W = winSize.width, H = winSize.height;
    magicParticle = loadBonusParticle("bgame1_verticalmagic.plist");
    if (magicParticle) {
        magicParticle->setScale(sceneScale);
        // The sweep starts half a window below the lower edge and ends half a window above the
        // upper one: for a height of 640, from -320 to 960 in three seconds.
        magicParticle->setPosition(W / 2, -H / 2);
        addChild(magicParticle, kSweepZ);
        magicParticle->runAction(MoveTo::create(3.0f, Vec2(W / 2, 1.5f * H)));
    }
    runAction(Sequence::create(DelayTime::create(3.0f), CallFuncN::create([this](Node* n) { beginAnimationsAction1(n); }),
                               nullptr));
    animatePicksAppear();
    runAction(Sequence::create(DelayTime::create(3.0f), CallFuncN::create([this](Node* n) { beginAnimationsAction2(n); }),
                               nullptr));
}

// Ends the emission but lets the living particles run out, after which the system removes itself.
// The pointer is dropped here because the node may be gone at any time afterwards. The closing
// sweep is finished by this method too.
void BonusSceneFrame::beginAnimationsAction1(Node*) {
    if (magicParticle) {
        magicParticle->stopSystem();
        magicParticle->setAutoRemoveOnFinish(true);
    }
    magicParticle = nullptr;
}

// The panel's upper edge meets the window's: with a height of 640 and a panel of 100 the centre is
// at 590.
Vec2 BonusSceneFrame::panelRestPosition() const {
    const float h = interfacePanel ? interfacePanel->getBoundingBox().size.height : 0;
    return Vec2(winSize.width / 2, winSize.height - h / 2);
}

void BonusSceneFrame::beginAnimationsAction2(Node*) {
    if (interfacePanel) interfacePanel->runAction(EaseSineOut::create(MoveTo::create(0.3f, panelRestPosition())));
    // Only a scene still appearing moves on to waiting, so a phase set in the meantime is kept.
    if (phase == kPhaseAppearing) phase = kPhaseWaiting;
    pulseCTA();
}

// ---- F11 call-to-action ----------------------------------------------------------------------------

void BonusSceneFrame::pulseCTA() {
    if (!ctaSprite) return;
    const float s = sceneScale;
    // Clears an earlier pulse or a fade-out still under way; otherwise they would run against the
    // new actions.
    ctaSprite->stopAllActions();
    Sprite* cta = ctaSprite;
    cta->runAction(Sequence::create(FadeIn::create(0.2f), CallFunc::create([cta, s] {
                                        // An endless action cannot be a step of a sequence, so a
                                        // callback starts it once the fade-in is done. One pulse
                                        // lasts 0.8 seconds and swings between s and 1.2 times s.
                                        auto* pulse = RepeatForever::create(Sequence::create(
                                            ScaleTo::create(0.4f, 1.2f * s), ScaleTo::create(0.4f, s), nullptr));
                                        pulse->setTag(kCtaPulseTag);
                                        cta->runAction(pulse);
                                    }),
                                    nullptr));
}

// The pulse goes on during the fade and is stopped by the callback, when the sprite can no longer
// be seen.
void BonusSceneFrame::fadeCTA() {
    if (!ctaSprite) return;
    ctaSprite->runAction(
        Sequence::create(FadeOut::create(0.2f), CallFuncN::create([this](Node* n) { fadeCTAAction(n); }), nullptr));
}

void BonusSceneFrame::fadeCTAAction(Node* node) {
    if (node) node->stopAllActions();
}

// ---- F12 reveal ---------------------------------------------------------------------------------------

int BonusSceneFrame::pickZOrder(int pick) const {
    const Node* node = pickNode(pick);
    return node ? node->getLocalZOrder() : 1;
}

// Raises the prize by half its height, so a centred prize stands on the pick's position: a prize
// 60 high on a pick at y 200 is centred at 230. The caller must have scaled the prize already, or
// the height is wrong. Without a node the window's centre is used.
Vec2 BonusSceneFrame::prizePositionFor(int pick, const Node* prize) const {
    const Node* node = pickNode(pick);
    if (!node) return Vec2(winSize.width / 2, winSize.height / 2);
    return Vec2(node->getPositionX(), node->getPositionY() + (prize ? prize->getBoundingBox().size.height / 2 : 0));
}

// The argument says where the prize appears, while pickIndex says which prize it is; the result
// therefore depends on how many picks came before and not on the one chosen.
void BonusSceneFrame::animatePrizeFor(int pick) {
    phase = kPhaseRevealing;
    // An index beyond the sequence counts as the frog, so running out of entries ends the game
    // instead of reading past the vector.
    const int v = pickIndex >= 0 && pickIndex < static_cast<int>(pickSequence.size()) ? pickSequence[pickIndex] : kFrogPick;
    Sprite* prize = Sprite::createWithSpriteFrameName(getPrizeFrameName(v));
    if (prize) {
        prize->setOpacity(0);
        prize->setScale(pickPrizeFactor(pick) * sceneScale);
        prize->setPosition(prizePositionFor(pick, prize));
        addChild(prize, pickZOrder(pick) + 1);
        prize->runAction(FadeIn::create(0.3f));
        setPickPrize(pick, prize);
    }
    if (Node* node = pickNode(pick)) node->runAction(FadeOut::create(0.3f));
    // Slightly longer than the 0.3 second fades, so they are over before the prize is scaled or
    // replaced. The scene runs the delay, which keeps the game going even when no prize sprite
    // could be made.
    runAction(Sequence::create(DelayTime::create(0.31f), CallFunc::create([this, pick] { makePaymentOrFrog(pick); }),
                               nullptr));
}

// ---- F13 payment and F16 frog ------------------------------------------------------------------------

void BonusSceneFrame::makePaymentOrFrog(int pick) {
    const int v = pickIndex >= 0 && pickIndex < static_cast<int>(pickSequence.size()) ? pickSequence[pickIndex] : kFrogPick;
    const float f = pickPrizeFactor(pick);
    const float s = sceneScale;
    Sprite* prize = pickPrize(pick);

    if (v != kFrogPick) {
        phase = kPhasePaying;
        // Fixed before the actions start and handed to the callback: 20 shown plus a prize of 5
        // gives 25. An index outside the ladder pays nothing.
        const double newTotal = displayedWin + (v >= 0 && v < kPrizeLadderSize ? prizeLadder[v] : 0.0);
        auto* paid = CallFunc::create([this, prize, newTotal] { makePaymentOrFrogAction1(prize, newTotal); });
        auto* next = CallFunc::create([this] { continueAfterPayment(); });
        if (prize) {
            prize->setScale(f * s);
            prize->runAction(Sequence::create(ScaleTo::create(0.25f, 1.2f * f * s), paid, ScaleTo::create(0.25f, f * s),
                                              DelayTime::create(0.6f), next, nullptr));
        } else {
            // Keeps the timing of the branch with a sprite: payment after 0.25 seconds and the
            // next step after 1.1 in all.
            runAction(Sequence::create(DelayTime::create(0.25f), paid, DelayTime::create(0.85f), next, nullptr));
        }
        return;
    }

    phase = kPhaseFrog;
    if (prize) {
        if (Sprite* animated = addAndBeginFrogAnimationAt(prize)) {
            // addAndBeginFrogAnimationAt sets the plain scene scale, so the pick's own factor has
            // to be applied afterwards.
            animated->setScale(f * s);
            if (Node* batch = animated->getParent()) reorderChild(batch, pickZOrder(pick) + 1 + pick);
        }
    }
    // With all three frames the frog animation takes 0.5 seconds plus a pause of a sixth, about
    // 0.67, so it is finished when the end begins at 0.8.
    runAction(Sequence::create(DelayTime::create(0.8f), CallFunc::create([this] { animationEnd(); }), nullptr));
}

// Must run before continueAfterPayment advances pickIndex, since the amount on the label is read
// through it.
void BonusSceneFrame::makePaymentOrFrogAction1(Node* prize, double newTotal) {
    playEffect("sound/bonus1-revealprize.mp3");
    const int v = pickIndex >= 0 && pickIndex < static_cast<int>(pickSequence.size()) ? pickSequence[pickIndex] : 0;
    const double amount = v >= 0 && v < kPrizeLadderSize ? prizeLadder[v] : 0.0;
    const Vec2 at = prize ? prize->getPosition() : Vec2(winSize.width / 2, winSize.height / 2);
    addSwingLabel(at, numberWithCommas(amount), 0.8, true);
    // The count-up needs the old total as its start, so displayedWin may only be overwritten
    // afterwards.
    countWinFrom(displayedWin, newTotal, 0.5);
    displayedWin = newTotal;
}

void BonusSceneFrame::continueAfterPayment() {
    pickIndex += 1;
    // A scene whose every pick has been paid ends there (the wig scene after its third prize).
    if (pickIndex >= pickTotal()) {
        animationEnd();
        return;
    }
    enablePicks();
    phase = kPhaseWaiting;
    pulseCTA();
}

// Lays an animated frog over the still one and hides the still one meanwhile. The still sprite is
// kept as a plain pointer for the closing callback, so it must not be destroyed while the
// animation runs.
Sprite* BonusSceneFrame::addAndBeginFrogAnimationAt(Sprite* still) {
    if (!still) return nullptr;
    // A batch node draws children of its own texture only, so the frog frames have to come from
    // this picture.
    SpriteBatchNode* batch = SpriteBatchNode::create("Coins.png", 29);
    if (!batch) return nullptr;
    Node* beside = still->getParent() ? still->getParent() : this;
    beside->addChild(batch, still->getLocalZOrder() + 1);
    const std::vector<SpriteFrame*> frames = animationArrayForFrog();
    Animation* animation = Animation::createWithSpriteFrames(frames, 1.0f / 6);
    // Leaves the last frame showing through the final pause instead of jumping back to the first.
    animation->setRestoreOriginalFrame(false);
    Sprite* animated = frames.empty() ? Sprite::create() : Sprite::createWithSpriteFrame(frames.front());
    animated->setScale(sceneScale);
    animated->setAnchorPoint(still->getAnchorPoint());
    animated->setPosition(still->getPosition());
    batch->addChild(animated, still->getLocalZOrder() + 12);
    still->setOpacity(0);
    playEffect("sound/lucky-failure.mp3");
    animated->runAction(Sequence::create(Animate::create(animation), DelayTime::create(1.0f / 6),
                                         CallFuncN::create([this, still](Node* n) {
                                             addAndBeginFrogAnimationAtAction(n, still);
                                         }),
                                         nullptr));
    return animated;
}

// Swaps back to the still frog, which was only made transparent and so keeps its place and scale.
void BonusSceneFrame::addAndBeginFrogAnimationAtAction(Node* animated, Sprite* still) {
    if (animated) animated->removeFromParentAndCleanup(true);
    if (still) still->setOpacity(255);
}

// Frames absent from the cache are skipped, which shortens the animation accordingly.
std::vector<SpriteFrame*> BonusSceneFrame::animationArrayForFrog() {
    std::vector<SpriteFrame*> frames;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (int i = 1; i <= 3; ++i)
        if (SpriteFrame* f = cache->getSpriteFrameByName("bg_frog" + std::to_string(i))) frames.push_back(f);
    return frames;
}

// ---- F14 floating label --------------------------------------------------------------------------------

void BonusSceneFrame::addSwingLabel(const Vec2& position, const std::string& text, double duration, bool big,
                                    Node* parent) {
    Label* label = Label::createWithBMFont("fonts/red1.fnt", text, TextHAlignment::CENTER);
    if (!label) return;
    label->setScale(0.5f);
    label->setPosition(position);
    (parent ? parent : this)->addChild(label, kSwingLabelZ);
    label->runAction(Sequence::create(getAnimationForSwing(position, duration),
                                      CallFuncN::create([this](Node* n) { removeSelfAction(n); }), nullptr));
    if (big) {
        // A big label pops up from a tenth of the normal size, overshoots to 0.6 and settles at
        // 0.5. Each step takes a tenth of the duration, 0.08 seconds for 0.8.
        label->setScale(0.05f);
        const float step = static_cast<float>(0.1 * duration);
        label->runAction(Sequence::create(ScaleTo::create(step, 0.6f), ScaleTo::create(step, 0.5f), nullptr));
    }
}

// Builds a rise of ten curved steps, 8 units each, bending one unit right and left in turn,
// together with a fade. The steps last a sixth of the duration each, so the rise outlasts the
// fade: for 0.8 seconds the label is invisible after 0.8, some 48 units up, and the action ends
// after 1.33. The moves are absolute, so p must be in the space of the label's parent.
FiniteTimeAction* BonusSceneFrame::getAnimationForSwing(const Vec2& p, double duration) {
    const float d = static_cast<float>(duration);
    std::vector<FiniteTimeAction*> moves;
    for (int i = 0; i < 10; ++i) {
        const float startY = p.y + 8.0f * i;
        const float wiggleX = i % 2 == 1 ? p.x - 1 : p.x + 1;
        BezierConfig c;
        c.controlPoint_1 = Vec2(wiggleX, startY + 4);
        c.controlPoint_2 = Vec2(wiggleX, startY + 4);
        c.endPosition = Vec2(p.x, startY + 8);
        moves.push_back(BezierTo::create(d / 6, c));
    }
    FiniteTimeAction* rise = Sequence::create(moves);
    FiniteTimeAction* fade =
        Sequence::create(FadeTo::create(0.7f * d, 255), EaseSineIn::create(FadeOut::create(0.3f * d)), nullptr);
    return Spawn::create(rise, fade, nullptr);
}

void BonusSceneFrame::removeSelfAction(Node* node) {
    if (node) node->removeFromParentAndCleanup(true);
}

// ---- F15 count-up ---------------------------------------------------------------------------------------

void BonusSceneFrame::countWinFrom(double from, double to, double duration) {
    // Equal values would give an increment of zero, which countWin could never finish on; the
    // label simply stays as it is.
    if (from == to) return;
    stopCountUp();
    CountUpState& c = countUpState;
    c.current = from;
    c.target = to;
    const double interval = Director::getInstance()->getAnimationInterval();
    // At least one step, whatever the duration or the frame interval.
    c.steps = interval > 0 ? static_cast<int>(duration / interval + 0.5) : 1;
    if (c.steps < 1) c.steps = 1;
    // From 100 to 160 in 0.5 seconds at 60 frames a second makes 30 steps of 2. A lower target
    // gives a negative increment, which countWin handles through absolute values.
    c.increment = (to - from) / c.steps;
    schedule([this](float dt) { countWin(dt); }, kCountUpKey);
}

void BonusSceneFrame::countWin(float) {
    CountUpState& c = countUpState;
    // Less than one increment left means the target is reached, and setting it exactly removes the
    // rounding error of the additions. Counting from 100 to 160 by 2, the 30th call reaches 160
    // and the 31st finds no difference and stops.
    if (std::fabs(c.current - c.target) < std::fabs(c.increment)) {
        unschedule(kCountUpKey);
        c.current = c.target;
    } else {
        c.current += c.increment;
        countUpStepSound();
    }
    setWinLabelByCurrrentValue();
}

void BonusSceneFrame::countUpStepSound() {
    if (countUpSound) playEffect("sound/payout-money.mp3");
}

// The label is a child of the panel, so it slides and scales with it; its position is therefore
// given in the panel's unscaled content size.
void BonusSceneFrame::addPanelWinLabel(float heightFraction) {
    if (!interfacePanel) return;
    winLabel = Label::createWithBMFont("fonts/scoreBig1.fnt", "0", TextHAlignment::CENTER);
    if (!winLabel) return;
    winLabel->setScale(0.5f);
    const Size p = interfacePanel->getContentSize();
    winLabel->setPosition(p.width / 2, heightFraction * p.height);
    interfacePanel->addChild(winLabel);
}

void BonusSceneFrame::setWinLabelByCurrrentValue() {
    if (winLabel) winLabel->setString(numberWithCommas(countUpState.current));
}

// Only stops the stepping; the state and the label keep the value they have reached.
void BonusSceneFrame::stopCountUp() { unschedule(kCountUpKey); }

// ---- F17 end ---------------------------------------------------------------------------------------------

void BonusSceneFrame::animationEnd() {
    // The end can be reached from the frog or from the last payment, and the flag lets only the
    // first call through.
    if (_ended) return;
    _ended = true;
    phase = kPhaseEnding;
    disablePicks();
    revealUnopenedPicks();
    const float W = winSize.width, H = winSize.height;
    magicParticle = loadBonusParticle("bgame1_verticalmagic.plist");
    if (magicParticle) {
        magicParticle->setScale(sceneScale);
        // The closing sweep runs downwards, the reverse of the opening one.
        magicParticle->setPosition(W / 2, 1.5f * H);
        addChild(magicParticle, kSweepZ);
        magicParticle->runAction(MoveTo::create(3.0f, Vec2(W / 2, -H / 2)));
    }
    // Leaves 0.3 seconds after the sweep's three before the curtains are asked to close.
    runAction(Sequence::create(DelayTime::create(3.3f), CallFuncN::create([this](Node* n) { animationEndAction2(n); }),
                               nullptr));
}

void BonusSceneFrame::animationEndAction2(Node* node) {
    beginAnimationsAction1(node);
    gameDone(nullptr);
}

// ---- F18 closing and return --------------------------------------------------------------------------------

void BonusSceneFrame::gameDone(Ref*) {
    // Stops the label from counting on behind the closing curtains.
    stopCountUp();
    animateCloseUp(topCurtain, bottomCurtain);
    TextureCache::getInstance()->removeUnusedTextures();
}

void BonusSceneFrame::animateCloseUp(Sprite* top, Sprite* bottom) {
    phase = kPhaseClosing;
    // Rounds the middle to a whole coordinate: a height of 375 gives 188 and not 187.5. Both
    // curtains move to this same point.
    const Vec2 closed(winSize.width / 2, static_cast<float>(static_cast<int>(winSize.height / 2 + 0.5f)));
    playEffect("sound/quenara_doors_close.mp3");
    if (top) top->runAction(EaseExponentialOut::create(MoveTo::create(0.6f, closed)));
    auto* closedUp = CallFuncN::create([this](Node* n) { animateCloseUpAction(n); });
    if (bottom) {
        bottom->runAction(Sequence::create(EaseExponentialOut::create(MoveTo::create(0.6f, closed)), closedUp, nullptr));
    } else {
        runAction(Sequence::create(DelayTime::create(0.6f), closedUp, nullptr));
    }
}

void BonusSceneFrame::animateCloseUpAction(Node*) {
    // Ensures that the return is asked for once per scene, even if the curtains are closed a
    // second time.
    if (_returnAsked) return;
    _returnAsked = true;
    phase = kPhaseReturned;
    returnFromBonusGame(gameType);
}

// ---- leaving and F19 clean-up ----------------------------------------------------------------------------

void BonusSceneFrame::onExit() {
    // Both callbacks act beyond this scene, on the shared count-up state and on the music. A scene
    // left in mid-fade thus does not start the bonus track later.
    stopCountUp();
    unschedule(kMusicFadeKey);
    Layer::onExit();
}

void BonusSceneFrame::cleanup() {
    // Tests the same condition as loadSceneSheets, so a scene removes these frames only if it also
    // asked for them.
    if (usesSceneSheet()) LocationRemoveSpriteFramesWithFile(bonusGameAssetPath("bgame.plist"));
    Layer::cleanup();
}

// ---- assets -------------------------------------------------------------------------------------------------

void BonusSceneFrame::noteMissing(const std::string& file) {
    // Each file is listed and logged once per scene, however often it is asked for.
    if (std::find(missingAssets.begin(), missingAssets.end(), file) != missingAssets.end()) return;
    missingAssets.push_back(file);
    log("bonus scene: the location has no \"%s\"; it is left out", file.c_str());
}

// Returns null for a missing picture after noting it, so callers have to check the result.
Sprite* BonusSceneFrame::loadBonusSprite(const std::string& file) {
    Sprite* sprite = LocationLoadSprite(bonusGameAssetPath(file));
    if (!sprite) noteMissing(file);
    return sprite;
}

ParticleSystemQuad* BonusSceneFrame::loadBonusParticle(const std::string& file) {
    ParticleSystemQuad* ps = LocationGetParticleSystemQuad(bonusGameAssetPath(file));
    if (!ps) noteMissing(file);
    return ps;
}

// Centres the effect on the parent in the parent's own space. A scale of zero or less leaves the
// system's scale as loaded.
void BonusSceneFrame::addBonusParticle(Node* parent, const std::string& file, int z, float scale) {
    if (!parent) return;
    ParticleSystemQuad* ps = loadBonusParticle(file);
    if (!ps) return;
    const Size c = parent->getContentSize();
    ps->setPosition(c.width / 2, c.height / 2);
    if (scale > 0) ps->setScale(scale);
    parent->addChild(ps, z);
}

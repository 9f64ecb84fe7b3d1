// The reels view: set-up, the spin with its start delays and anticipation, the landing of each
// reel, the report to the slot screen and the big-win shake.
#include "slot/reels/GameFieldView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "catalogue/AssetAccess.h"
#include "catalogue/Globals.h"
#include "catalogue/Helpers.h"
#include "catalogue/ZVMaskedSprite.h"
#include "engine/ActionEase.h"
#include "engine/Actions.h"
#include "engine/FileUtils.h"
#include "engine/GLProgram.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteBatchNode.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "engine/Texture2D.h"
#include "engine/TextureCache.h"
#include "slot/features/CoinRain.h"
#include "slot/math/SlotSymbols.h"
#include "slot/reels/GameFieldViewListener.h"
#include "slot/reels/GameFieldViewSupport.h"
#include "slot/reels/ReelGlobals.h"
#include "slot/reels/ReelRules.h"
#include "slot/reels/SymbolFrames.h"
#include "state/GameData.h"

using namespace engine;
using fieldview::gameData;
using fieldview::rows;
using fieldview::uniform;

// A plain pointer that keeps nothing alive. It is set near the end of init, so it stays null until
// a view has been built far enough to use.
GameFieldView* GameFieldView::instance = nullptr;

namespace {

// The eleven steps of the big-win shake: x and y offset (points) and angle (degrees).
struct ShakeStep {
    float x, y, angle;
};
// Offsets count from the home position, not from the step before, so they don't add up: the first
// step goes to home + (2, 1), the second to home + (-1, -2).
const ShakeStep kShakeData[11] = {{2, 1, 0},   {-1, -2, -1}, {-3, 0, 1},  {0, 2, 0},  {1, -1, 1}, {-1, 1, -1},
                                  {-3, -2, 0}, {2, 1, -1},   {-1, -2, 1}, {2, -1, 0}, {1, -2, -1}};

// Adds the source, scaled by its alpha, to what is already drawn. A bar at opacity 0 therefore
// adds nothing.
const BlendFunc kAdditive{GL_SRC_ALPHA, GL_ONE};

// The bar picture of the location, or the engine's stand-in when the location has none.
Texture2D* barTexture(const std::string& file) {
    const std::string path = locationAssetPath(file);
    if (Texture2D* t = LocationAddImage(path)) return t;
    return TextureCache::getInstance()->addImage(path);
}

// The same fallback as barTexture, for a sprite: the location's loader is tried first, then the
// engine's with the same path.
Sprite* locationSprite(const std::string& file) {
    const std::string path = locationAssetPath(file);
    if (Sprite* s = LocationLoadSprite(path)) return s;
    return Sprite::create(path);
}

// Builds the program once and shares it through the cache under "mblink", so a later view finds it
// there and returns at once. A missing shader file is logged and init carries on.
void buildBlinkProgram() {
    GLProgramCache* cache = GLProgramCache::getInstance();
    if (cache->getGLProgram("mblink")) return;
    const std::string fragment = FileUtils::getInstance()->getStringFromFile("Mask.fsh");
    if (fragment.empty()) {
        log("GameFieldView: no \"Mask.fsh\"; the blink program is not built");
        return;
    }
    auto* program = new GLProgram();
    if (program->initWithByteArrays(shaders::positionTextureA8ColorVert, fragment.c_str())) {
        // The bindings must come before link, because GL applies attribute locations when the
        // program is linked.
        program->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_POSITION, GLProgram::VERTEX_ATTRIB_POSITION);
        program->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_COLOR, GLProgram::VERTEX_ATTRIB_COLOR);
        program->bindAttribLocation(GLProgram::ATTRIBUTE_NAME_TEX_COORD, GLProgram::VERTEX_ATTRIB_TEX_COORD);
        program->link();
        cache->addGLProgram(program, "mblink");
    }
    // Gives up the reference made by new. This line is reached after a failed set-up as well, so
    // the program isn't leaked then.
    program->release();
}

}  // namespace

namespace fieldview {

// Callers get a usable reference even while _cData is null. Values written in that state go to the
// fallback and don't carry over once _cData is set.
GameData& gameData() {
    static GameData fallback;
    return _cData ? *_cData : fallback;
}

// Keeps the row count in 1..4, because loops here fill fixed columns of four. A playlinesCount of
// 0 acts as 1, and 9 acts as 4.
int rows() { return playlinesCount < 1 ? 1 : (playlinesCount > 4 ? 4 : playlinesCount); }

double uniform() { return Random::effectUniform(); }

// Takes over the caller's reference whether or not there is a parent. After the call the pointer
// is good for only as long as something else holds the system.
void addOwnedParticle(Node* parent, ParticleSystemQuad* ps, int z) {
    if (!ps) return;
    if (parent) parent->addChild(ps, z);
    ps->release();  // makeParticle's reference: the parent holds the system now
}

}  // namespace fieldview

// ---- construction ----------------------------------------------------------------------------------

GameFieldView* GameFieldView::create() { return createObject<GameFieldView>(); }

GameFieldView* GameFieldView::getInstance() { return instance; }

GameFieldView::~GameFieldView() {
    // The check matters when a new view is built before the old one dies: the old view must not
    // clear the pointer to its successor.
    if (instance == this) instance = nullptr;
}

// Loads the sheets and pictures, then stacks the layers: bars at z -1, level overlay at 0, reels
// and frame layer at 1, animation field at 4. The reels are not made here; the first setGameField
// call creates them.
bool GameFieldView::init() {
    if (!Layer::init()) return false;
    for (auto& row : animationFieldSymbols)
        for (int& id : row) id = 0;

    TextureCache* textures = TextureCache::getInstance();
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    textures->addImage("maskReels.png");
    LocationAddSpriteFramesWithFile(reelSymbolsSheetPath("plist"));
    for (const char* sheet : {"WinFrames.plist", "CombosWintext.plist", "yourwin.plist", "MultiBubble.plist"})
        frames->addSpriteFramesWithFile(sheet);
    for (const char* image : {"yourwin.png", "CombosWintext.png", "MultiBubble.png"}) textures->addImage(image);
    buildBlinkProgram();

    const Size window = winSize;
    const Vec2 centre(window.width / 2, window.height / 2);
    reelsLayer = Layer::create();
    Sprite* mask = Sprite::create("mask.png");
    mask->setScale(static_cast<float>(realX), static_cast<float>(realY));
    maskedReels = ZVMaskedSprite::initWithMaskSprite(mask);
    if (maskedReels) {
        maskedReels->setContentSize(mask->getContentSize());
        addChild(maskedReels, 1);
        maskedReels->setPosition(centre);
        maskedReels->addChild(reelsLayer.get());
    } else {
        // A mask too small to draw into: the reels are shown unclipped.
        addChild(reelsLayer.get(), 1);
    }

    frameLayer = Layer::create();
    addChild(frameLayer, 1);
    animationField = Layer::create();
    animationField->setVisible(false);
    addChild(animationField, 4, kAnimationFieldTag);

    Texture2D* bar = barTexture("Normal_Background_Cylinder.png");
    // Four layers hold one bar per reel, tagged layer base + reel, so the anticipation bar of reel
    // 3 is found at kAnticipationBarTagBase + 3. Bars start transparent and show when an action
    // fades them in.
    Layer** barLayers[4] = {&spinBars, &startBars, &wonBars, &anticipationBars};
    const int barTags[4] = {kSpinBarTagBase, kStartBarTagBase, kWonBarTagBase, kAnticipationBarTagBase};
    for (int layer = 0; layer < 4; ++layer) {
        Layer* l = Layer::create();
        addChild(l, -1, kBarLayerTagBase + layer);
        *barLayers[layer] = l;
        for (int reel = 0; reel < reels::kReels; ++reel) {
            Sprite* s = Sprite::createWithTexture(bar);
            s->setScale(static_cast<float>(realX), static_cast<float>(realY));
            s->setPosition(Vec2(getReelXPos(reel), window.height / 2));
            s->setOpacity(0);
            s->setBlendFunc(kAdditive);
            l->addChild(s, 0, barTags[layer] + reel);
        }
    }
    anticipationBars->setVisible(false);

    Sprite* overlay = locationSprite("Nakladka_Level.png");
    overlay->setScale(static_cast<float>(realX), static_cast<float>(realY));
    overlay->setPosition(centre);
    addChild(overlay, 0, kLevelOverlayTag);
    // The shake returns the overlay to this point. The spin's kick uses levelOverlayPosition
    // instead, which pointSet saves.
    levelOverlayHome = overlay->getPosition();

    instance = this;
    // No reel exists yet, so symbols come from cellSymbol; with no outcome bound the field is
    // shown empty.
    replaceReelsWithAnimationField(true);
    return true;
}

void GameFieldView::onExit() {
    Layer::onExit();
    // Cancels the delayed spin report, the hiding of the bars and the next shake stage, so that
    // none of them fires after the view has left the stage.
    unscheduleAllCallbacks();
    cleanNetworkRequests();
}

void GameFieldView::cleanup() {
    reels.clear();
    removeAllChildrenWithCleanup(true);
    maskedReels = nullptr;
    // Cleared so that a late call, such as hideBars or endPreBonus, meets its null check instead
    // of a removed node.
    frameLayer = animationField = spinBars = startBars = wonBars = anticipationBars = nullptr;
    reelsLayer.reset();
    idleParticles.reset();
    spinTopParticles.reset();
    winFireBottom.reset();
    winFireTop.reset();
    shakePS.reset();
    coinRain.reset();
    // Runs after the nodes and particle systems have been let go, since a texture still in use
    // would be kept.
    TextureCache::getInstance()->removeUnusedTextures();
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    for (const char* sheet : {"WinFrames.plist", "CombosWintext.plist", "yourwin.plist"})
        frames->removeSpriteFramesFromFile(sheet);
    Layer::cleanup();
}

// ---- lookups ---------------------------------------------------------------------------------------

SlotReel* GameFieldView::getReel(int i) const {
    // Gives null for an index out of range, and so for any index before setGameField has made the
    // reels.
    return (i >= 0 && i < static_cast<int>(reels.size())) ? reels[i].get() : nullptr;
}

Layer* GameFieldView::getBarLayer(int i) const {
    switch (i) {
        case 0:
            return spinBars;
        case 1:
            return startBars;
        case 2:
            return wonBars;
        case 3:
            return anticipationBars;
        default:
            return nullptr;
    }
}

Sprite* GameFieldView::fieldSprite(int reel, int row) const {
    if (!animationField) return nullptr;
    // A cell's tag is base + reel + 10 * row, so reel 3 in row 2 is base + 23. The shake decodes
    // the same scheme with % 10 and / 10, so the two must change together.
    return dynamic_cast<Sprite*>(animationField->getChildByTag(kFieldCellTagBase + reel + 10 * row));
}

Node* GameFieldView::frameLayerChild(int base, int reel, int row) const {
    return frameLayer ? frameLayer->getChildByTag(base + reel + 10 * row) : nullptr;
}

Node* GameFieldView::machineFrame() const {
    // The machine frame is a sibling of this view, so it can't be found until the view has a
    // parent. Callers test for null.
    return getParent() ? getParent()->getChildByTag(kMachineFrameTag) : nullptr;
}

Node* GameFieldView::levelOverlay() const { return getChildByTag(kLevelOverlayTag); }

// The outcome is one flat array stored row by row: with five reels, row 2 of reel 3 is element 13.
// With no outcome bound or a place outside the grid the result is -1, which callers must not use
// as an index.
int GameFieldView::cellSymbol(int row, int reel) const {
    if (!outcomeField || row < 0 || row >= reels::kMaxRows || reel < 0 || reel >= reels::kReels) return -1;
    return outcomeField[row * reels::kReels + reel];
}

int GameFieldView::reelIndex(const SlotReel* reel) const {
    for (size_t i = 0; i < reels.size(); ++i)
        if (reels[i].get() == reel) return static_cast<int>(i);
    return -1;
}

// Zero is the sign that the spin is over; beginAnimation, stopAnimation and stopAnimationReel all
// test for it.
int GameFieldView::isAnimating() const {
    int n = 0;
    for (const auto& r : reels) n += r->isAnimating();
    return n;
}

// Returns a count, not a yes or no: how many visible cells of this reel hold the symbol. It reads
// the bound outcome and not the moving sprites, so the answer is known before the reel lands.
int GameFieldView::isReel(int reel, int symbol) const {
    int n = 0;
    for (int row = 0; row < rows(); ++row) n += cellSymbol(row, reel) == symbol;
    return n;
}

int GameFieldView::countOfSymbol(int symbol) const {
    int n = 0;
    for (int reel = 0; reel < reels::kReels; ++reel) n += isReel(reel, symbol);
    return n;
}

float GameFieldView::getReelXPos(int reel) { return reels::reelCentreX(reel); }

Vec2 GameFieldView::getItemPos(int reel, int row) { return Vec2(getReelXPos(reel), SlotReel::playlineOffset(row)); }

double GameFieldView::getReelAnimationTime(int reel) { return reels::reelSpinSpeed(reel); }

void GameFieldView::moveAllToEndPoint() {
    for (auto& r : reels) r->moveToEndPosition();
}

void GameFieldView::pointSet() {
    // The first call wins, so a later call in the middle of a movement can't replace the resting
    // positions. Until it has run, the restoring steps in beginAnimation do nothing.
    if (positionsSaved) return;
    positionsSaved = true;
    if (Node* frame = machineFrame()) framePosition = frame->getPosition();
    if (Node* overlay = levelOverlay()) levelOverlayPosition = overlay->getPosition();
    fieldPosition = getPosition();
}

// ---- binding an outcome and the spin -----------------------------------------------------------------

void GameFieldView::setGameField(int* field, const std::vector<int32_t> (&strips)[5], const int32_t* lengths,
                                 int mode) {
    const int* pointers[5];
    int sizes[5];
    for (int i = 0; i < 5; ++i) {
        // The address is kept, not a copy of the strip. The vectors must stay alive and must not
        // be resized while the reels use them.
        pointers[i] = strips[i].empty() ? nullptr : strips[i].data();
        // The strip's own size bounds what the reel reads.
        sizes[i] = std::min<int>(lengths ? lengths[i] : 0, static_cast<int>(strips[i].size()));
    }
    setGameField(field, pointers, sizes, mode);
}

void GameFieldView::setGameField(int* field, const int* const* strips, const int* lengths, int mode) {
    (void)mode;
    // Also kept by address: the caller's array must outlive its use here, and later lookups see
    // any change made to it.
    outcomeField = field;
    for (int i = 0; i < 5; ++i) {
        reelStripPointers[i] = strips ? strips[i] : nullptr;
        reelStripLengths[i] = lengths ? lengths[i] : 0;
    }
    // Reels are built on the first call and reused afterwards; later calls just give them new
    // data.
    if (reels.empty()) {
        const double pitch = symbolVerticalPlace;
        for (int i = 0; i < reels::kReels; ++i) {
            SlotReel* reel = SlotReel::create();
            // With a height of 1000, a pitch of 100 and a space of 10, the home y is 173 - (50 -
            // 10) = 133.
            reel->setHomePosition(
                Vec2(getReelXPos(i), static_cast<float>(0.173 * winSize.height - (0.5 * pitch - symbolVerticalSpace))));
            reelsLayer->addChild(reel, 3, kReelTagBase + i);
            reel->setOwner(this);
            reel->setPosition(reel->getHomePosition());
            reels.emplace_back(reel);
        }
    }
    for (int i = 0; i < reels::kReels; ++i) {
        int column[4] = {};
        // A cell that can't be read comes back as -1 and is passed on as symbol 0, so the reel is
        // not given a negative id. Rows beyond rows() also stay 0.
        for (int row = 0; row < rows(); ++row) column[row] = std::max(0, cellSymbol(row, i));
        reels[i]->setData(column, reelStripPointers[i], reelStripLengths[i]);
    }
    anticipationActive = false;
    prepareAnimation();
}

// Counts the feature symbols of the known outcome reel by reel and lets planSpin decide the delays
// and which reels anticipate. It only prepares the reels, and beginAnimation sets them moving, so
// a new outcome has to be bound before the spin starts.
void GameFieldView::prepareAnimation() {
    int counts[reels::kReels][reels::kFeatureSymbolCount] = {};
    bool animating[reels::kReels] = {};
    for (int i = 0; i < reels::kReels; ++i) {
        for (int k = 0; k < reels::kFeatureSymbolCount; ++k) counts[i][k] = isReel(i, reels::kFeatureSymbolFirst + k);
        animating[i] = reels[i]->isAnimating();
    }
    const reels::SpinPlan plan = reels::planSpin(counts, animating, needShowLuckDelta);
    anticipationActive = plan.anticipationActive;
    // Reset here so that anticipationStep can fade the bars in once during the coming spin.
    anticipationOverlayShown = false;
    if (anticipationActive) {
        preparePreBonus();
    } else if (anticipationBars) {
        anticipationBars->setVisible(false);
    }
    for (int i = 0; i < reels::kReels; ++i) {
        const reels::ReelSpinPlan& p = plan.reels[i];
        if (!p.prepare) continue;
        reels[i]->setAnticipating(p.anticipating);
        reels[i]->prepareAnimationWithDelay(p.delay, p.extra, static_cast<float>(getReelAnimationTime(i)), 0);
    }
}

// Makes the layer visible but leaves its bars transparent; anticipationStep fades in the ones it
// needs once enough reels are at rest.
void GameFieldView::preparePreBonus() {
    if (!anticipationBars) return;
    anticipationBars->setVisible(true);
    for (Node* bar : anticipationBars->getChildren()) {
        bar->stopAllActions();
        bar->setOpacity(0);
    }
}

// Fades out the bars that show. The layer itself stays visible until prepareAnimation plans a spin
// without anticipation.
void GameFieldView::endPreBonus() {
    if (!anticipationBars) return;
    for (Node* bar : anticipationBars->getChildren())
        if (bar->getOpacity() > 0) bar->runAction(FadeTo::create(0.1f, 0));
}

// Starts the prepared reels and resets the state of the spin. A nonzero kind is remembered in
// spinKind and decides what stopAnimationReelAction reports at the end; 0 leaves the stored value
// as it is.
void GameFieldView::beginAnimation(int kind) {
    anticipationSoundIndex = 0;
    wildsFlipped = false;
    stopRequested = false;
    // flashBonuses judges a symbol by how many landed before it in this spin, so counts from the
    // last spin must not carry over.
    freeSpinScattersLanded = bonusScattersLanded = jackpotSymbolsLanded = 0;
    for (auto& r : reels) {
        if (r->isAnimating()) continue;
        r->beginAnimation();
    }
    // Lets allStopped run again: it does its work once and then ignores further calls until this
    // is cleared.
    stopHandled = false;
    if (frameLayer) frameLayer->setVisible(false);
    if (kind != 0) spinKind = kind;
    replaceAnimationFieldWithReels();
    animateNormalLineStart();

    if (spinTopParticles) spinTopParticles->stopSystem();
    spinTopParticles.reset();
    if (ParticleSystemQuad* ps = makeParticle("Particles/SpinTop_Overlay_1.plist")) {
        ps->setPosition(Vec2(winSize.width / 2, 0.83f * winSize.height));
        addChild(ps, 101);
        spinTopParticles = ps;
        // Drops the reference that makeParticle handed over; the parent and spinTopParticles hold
        // the system from here on.
        ps->release();
    }

    // The moves of -1, +2 and -1 cancel out, so a full kick of 0.24 s ends where it began. A
    // lambda is used because the view, the frame and the overlay each need an action of their own.
    auto kick = [] {
        return Sequence::create(MoveBy::create(0.08f, Vec2(0, -1)), MoveBy::create(0.08f, Vec2(0, 2)),
                                MoveBy::create(0.08f, Vec2(0, -1)));
    };
    runAction(kick());
    if (Node* frame = machineFrame()) {
        // The frame's sequence also puts this view back. That matters when stopAnimation cuts the
        // view's own kick short: the frame's actions go on running, and the view doesn't stay a
        // point off its place.
        frame->runAction(Sequence::create(kick(), DelayTime::create(0.3f), CallFunc::create([this, frame] {
                                              if (!positionsSaved) return;
                                              frame->setPosition(framePosition);
                                              setPosition(fieldPosition);
                                          })));
    }
    if (Node* overlay = levelOverlay()) {
        overlay->runAction(Sequence::create(kick(), DelayTime::create(0.3f), CallFunc::create([this, overlay] {
                                                if (positionsSaved) overlay->setPosition(levelOverlayPosition);
                                            })));
    }

    // Reels without a strip do not spin: when none spins the spin ends at once.
    if (isAnimating() == 0) allStopped();
}

// Returns true when this call told moving reels to stop. A second request in the same spin, or one
// made with the reels at rest, returns false. The flag behind this is cleared by the next
// beginAnimation.
bool GameFieldView::stopAnimation() {
    if (stopRequested) return false;
    stopAllActions();
    if (spinTopParticles) spinTopParticles->stopSystem();
    stopRequested = true;
    if (isAnimating() == 0) return false;
    for (auto& r : reels)
        if (r->isAnimating()) r->stopAnimation();
    if (anticipationActive) {
        endPreBonus();
        // With the flag down, reels that come to rest after a quick stop skip anticipationStep and
        // so start no new rockets. Rockets already flying are ended by allStopped.
        anticipationActive = false;
    }
    return true;
}

// ---- landing ---------------------------------------------------------------------------------------------

bool GameFieldView::checkSpecSymbolAndPlaySound(int reel, int symbol) {
    // Counts the symbol on the reels from the left up to this one to choose the sound's number.
    // With one on reel 0 and one on reel 2, reel 1 lands silently and reel 2 uses n = 2. The
    // result tells whether this reel holds the symbol.
    int n = 0;
    for (int r = 0; r <= reel && r < reels::kReels; ++r) n += isReel(r, symbol);
    const bool here = isReel(reel, symbol) > 0;
    if (n > 0 && here) {
        const char* format = symbol == kSymbolFreeSpin ? "sound/scatter-symbol%d.mp3"
                             : symbol == kSymbolBonus  ? "sound/feature-symbol%d.mp3"
                                                       : "sound/jackpot-symbol%d.mp3";
        char file[64];
        std::snprintf(file, sizeof file, format, reels::landingSoundNumber(n));
        playEffect(file);
    }
    return here;
}

// Handles the moment a reel begins its landing bounce: the symbol sounds, the dust at its foot and
// the flashes. A reel stopped by a quick stop skips the sounds but keeps the rest.
void GameFieldView::bounceAnimationBeginsReel(SlotReel* reel) {
    const int k = reelIndex(reel);
    if (k < 0) return;
    const bool quick = reel->isStopping();
    if (!quick) {
        // A jackpot symbol takes precedence and silences the other two. Without one, a reel
        // holding both a scatter and a bonus symbol plays both sounds.
        if (!checkSpecSymbolAndPlaySound(k, kSymbolJackpot)) {
            checkSpecSymbolAndPlaySound(k, kSymbolFreeSpin);
            checkSpecSymbolAndPlaySound(k, kSymbolBonus);
        }
    }
    // The life of this reel's landing dust: 0.3 s after a normal landing, 0.4 s after a quick stop.
    const float durationAfterBounce = quick ? 0.4f : 0.3f;
    const int dustZ = (maskedReels ? maskedReels->getLocalZOrder() : 1) + 1;
    // Captures the locals by value because the action calls it after this method has returned.
    auto dust = [this, k, dustZ, durationAfterBounce] {
        const Vec2 at =
            Vec2(getReelXPos(k), 0.17f * winSize.height) + (frameLayer ? frameLayer->getPosition() : Vec2::ZERO);
        if (ParticleSystemQuad* ps = addPSystemName("Particles/Reelboom1.plist", at, 0.7f, true)) {
            ps->setLocalZOrder(dustZ);
            ps->setDuration(durationAfterBounce);
        }
    };
    runAction(Sequence::create(DelayTime::create(quick ? 0.03f : 0.05f), CallFunc::create(dust)));
    if (reel->isFlashEnabled()) flashBonuses(reel, k);
}

void GameFieldView::flashBonuses(SlotReel* reel, int k) {
    int* landed[3] = {&freeSpinScattersLanded, &bonusScattersLanded, &jackpotSymbolsLanded};
    for (int row = 0; row < rows(); ++row) {
        const int id = reel->getSymbolIndexForSpriteAtResultLine(row);
        // Copied afresh for each row, before the row's own symbol is counted below. Two scatters
        // on the first reel to land are therefore judged with 0 and then 1 already landed.
        const int before[3] = {freeSpinScattersLanded, bonusScattersLanded, jackpotSymbolsLanded};
        if (reels::featureSymbolFlashes(k, id, before)) {
            Sprite* under = reel->getBluredSpiteIndex(row);
            if (under && reel->getBlurredStrip()) {
                Sprite* flash = Sprite::createWithSpriteFrameName("BonusWhite");
                // The result is source times destination plus destination, which brightens the
                // symbol beneath and leaves black pixels black.
                flash->setBlendFunc(BlendFunc{GL_DST_COLOR, GL_ONE});
                flash->setPosition(under->getPosition());
                flash->setOpacity(200);
                reel->getBlurredStrip()->addChild(flash, 5, reel->nextFlashTag());
                under->setUserData(flash);
            }
        }
        if (id >= reels::kFeatureSymbolFirst && id < reels::kFeatureSymbolFirst + reels::kFeatureSymbolCount)
            ++*landed[id - reels::kFeatureSymbolFirst];
    }
}

// ---- a reel at rest, the anticipation and the report -------------------------------------------------

void GameFieldView::stopAnimationReel(SlotReel* reel) {
    // Runs as a reel comes to rest. The first call ends the particles at the top, calls in between
    // may move the anticipation on, and the call that finds no reel moving finishes the spin.
    if (spinTopParticles) spinTopParticles->stopSystem();
    spinTopParticles.reset();
    if (isAnimating() == 0 && !stopHandled) {
        allStopped();
        return;
    }
    if (anticipationActive && reel) anticipationStep(reel);
}

void GameFieldView::allStopped() {
    // Both stopAnimationReel and beginAnimation can lead here, and the guard makes the end of a
    // spin happen once.
    if (stopHandled) return;
    stopHandled = true;
    replaceReelsWithAnimationField(true);
    // Must come before anticipationActive is cleared below: stopping the rockets of the last reel
    // plays the disappointed sound only while that flag is still set.
    for (int i = 0; i < reels::kReels; ++i) stopSpiralParticleForReelIndex(i);
    GameData& data = gameData();
    if (data.state.bonusLevel >= 1) playEffect("sound/freespins-or-feature-win.mp3");
    // The report waits for a time worked out from the win and the bet. A spin of kind 0 ends
    // without one.
    if (spinKind != 0)
        scheduleOnce(&GameFieldView::stopAnimationReelAction, reels::reportDelay(data.totalWin, data.currentBet));
    if (anticipationActive) {
        endPreBonus();
        anticipationActive = false;
    }
}

void GameFieldView::stopAnimationReelAction(float) {
    // Copied and cleared before the screen is called. If the screen starts another spin from its
    // callback, that spin sets spinKind anew, and clearing it afterwards would lose the new value.
    const int kind = spinKind;
    spinKind = 0;
    if (!screen) return;
    GameData& data = gameData();
    if (kind == 1) {
        screen->allReelsDidStops();
    } else if (kind == 3) {
        const double k = screen->checkKillStreak(data.bonusSpinResult);
        data.killStreakResult = k;
        // With a bet of 10, a streak result of 2 and a spin result of 50, the total grows by 10 *
        // 2 + 50 = 70. The total and the spins left are updated before allReelsDidStops, so the
        // screen finds the new values.
        data.freeSpinsWin += data.currentBet * k + data.bonusSpinResult;
        data.freeSpinsLeft -= 1;
        animateSpinEnded();
        screen->allReelsDidStops();
    }
}

// An ordinary reel at rest may bring on the bars, while an anticipating one has its rockets
// stopped. In both cases the rockets then pass to the next moving reel, if that one anticipates.
void GameFieldView::anticipationStep(SlotReel* reel) {
    const int k = reelIndex(reel);
    if (k < 0) return;
    if (!reel->isAnticipating()) {
        int resting = 0;
        for (auto& r : reels) resting += !r->isAnimating() && !r->isAnticipating();
        // Waits for two ordinary reels at rest, then lights the bars of the anticipating reels
        // that still move. The flag keeps a third ordinary reel from starting the fades again.
        if (resting >= 2 && !anticipationOverlayShown && anticipationBars) {
            anticipationOverlayShown = true;
            anticipationBars->setVisible(true);
            for (int i = 0; i < reels::kReels; ++i) {
                if (!reels[i]->isAnimating() || !reels[i]->isAnticipating()) continue;
                Node* bar = anticipationBars->getChildByTag(kAnticipationBarTagBase + i);
                // The fade takes the full length of the reel's spin action, or one second when no
                // such action is found.
                auto* spin = dynamic_cast<FiniteTimeAction*>(reels[i]->getActionByTag(SlotReel::kSpinActionTag));
                if (bar) bar->runAction(FadeIn::create(spin ? spin->getDuration() : 1.0f));
            }
        }
    } else {
        stopSpiralParticleForReelIndex(k);
    }
    trySpiralPacticlesAfterReel(k);
}

// Looks no further than the first reel to the right that still moves. If reel 2 moves without
// anticipating and reel 3 anticipates, a call for reel 1 starts nothing, and reel 3 gets its turn
// after reel 2 lands.
void GameFieldView::trySpiralPacticlesAfterReel(int reel) {
    for (int j = reel + 1; j < reels::kReels; ++j) {
        if (!reels[j]->isAnimating()) continue;
        if (reels[j]->isAnticipating()) startSpiralParticleForReelIndex(j);
        return;
    }
}

void GameFieldView::startSpiralParticleForReelIndex(int reel) {
    char sound[32];
    // Successive waits play files 1, 2 and 3, and any later wait repeats 3.
    std::snprintf(sound, sizeof sound, "sound/waiting%d.mp3", std::min(anticipationSoundIndex, 2) + 1);
    playEffect(sound);
    ++anticipationSoundIndex;
    const float x = getReelXPos(reel);
    const float w = 0.96f * symbolSize.width;
    const float raise = static_cast<float>(10 * realY);
    const Vec2 p0(x - w / 2, 0.83f * winSize.height + raise);
    const Vec2 p1(x + w / 2, 0.83f * winSize.height + raise);
    const float seconds = 1.16f * fScaleN;
    // The two rockets start at opposite edges and run the same two legs in opposite order. One
    // crosses in front while the other passes behind, which looks like a pair circling the
    // cylinder.
    for (int n = 0; n < 2; ++n) {
        ParticleSystemQuad* rocket = makeParticle("Particles/CylinderRocket.plist");
        if (!rocket) continue;
        rocket->setScale(static_cast<float>(0.4 * realX), static_cast<float>(realY));
        rocket->setPosition(n == 0 ? p0 : p1);
        // The tag holds both reel and rocket, 10 * reel + n, and is how
        // stopSpiralParticleForReelIndex finds the pair again.
        addChild(rocket, 19, kRocketTagBase + 10 * reel + n);
        rocket->release();
        // In front on the way right, behind on the way left.
        auto* toRight = Sequence::create(CallFuncN::create([](Node* r) { r->setLocalZOrder(19); }),
                                         EaseSineInOut::create(MoveTo::create(seconds, p1)));
        auto* toLeft = Sequence::create(CallFuncN::create([](Node* r) { r->setLocalZOrder(-1); }),
                                        EaseSineInOut::create(MoveTo::create(seconds, p0)));
        rocket->runAction(
            RepeatForever::create(n == 0 ? Sequence::create(toRight, toLeft) : Sequence::create(toLeft, toRight)));
    }
}

void GameFieldView::stopSpiralParticleForReelIndex(int reel) {
    bool any = false;
    for (int n = 0; n < 2; ++n) {
        auto* rocket = dynamic_cast<ParticleSystemQuad*>(getChildByTag(kRocketTagBase + 10 * reel + n));
        if (!rocket) continue;
        any = true;
        rocket->stopAllActions();
        // Ends the emission but lets living particles play out; the system then removes itself
        // from the view.
        rocket->stopSystem();
        rocket->setAutoRemoveOnFinish(true);
        rocket->setTag(Node::INVALID_TAG);  // a stopped rocket is not found again
    }
    // A near miss: the last reel's rockets were still flying in an anticipated spin, yet no
    // feature symbol reached three in the whole outcome. Requiring a rocket keeps the sound out of
    // ordinary spins.
    if (any && reel == 4 && anticipationActive && countOfSymbol(kSymbolFreeSpin) < 3 &&
        countOfSymbol(kSymbolBonus) < 3 && countOfSymbol(kSymbolJackpot) < 3)
        playEffect("sound/oh.mp3");
}

// ---- the animation field -----------------------------------------------------------------------------

void GameFieldView::replaceReelsWithAnimationField(bool show) {
    // A field already on show is left as it is, so a repeated call doesn't rebuild its sprites or
    // cut off their actions. With show false the sprites are built but the reels stay visible.
    if (!animationField || animationField->isVisible()) return;
    animationField->removeAllChildrenWithCleanup(true);
    const float scale = static_cast<float>(realN);
    for (int i = 0; i < reels::kReels; ++i) {
        for (int j = 0; j < rows(); ++j) {
            SlotReel* reel = getReel(i);
            // The reel is asked first, so the still picture matches what it came to rest on. The
            // outcome field serves when there is no reel or it has no symbol to give.
            int id = reel ? reel->getSymbolIndexForSpriteAtResultLine(j) : -1;
            if (id < 0) id = cellSymbol(j, i);
            if (id < 0) continue;  // neither a reel nor a field to show
            id = sanitizeSymbol(id);
            Sprite* s = Sprite::createWithSpriteFrameName(textureFileNames[id]);
            if (s->getTexture()) s->getTexture()->setAntiAliasTexParameters();
            s->setPosition(getItemPos(i, j));
            s->setScale(scale);
            animationField->addChild(s, (id == kSymbolFreeSpin || id == kSymbolBonus) ? 2 : 1,
                                     kFieldCellTagBase + i + 10 * j);
            // Stored row by row, so row 2 of reel 3 is entry 13. The shake measures its offsets
            // from these points and returns the sprites to them.
            symbolHomePositions[j * 5 + i] = s->getPosition();
            animationFieldSymbols[j][i] = id;
        }
    }
    const Vec2 smoke = Vec2(0, -0.33f * winSize.height) + (frameLayer ? frameLayer->getPosition() : Vec2::ZERO);
    if (ParticleSystemQuad* ps = addPSystemName("Particles/ReelSmoke.plist", smoke, 2, true)) ps->setLocalZOrder(300);
    if (show) {
        animationField->setVisible(true);
        for (auto& r : reels) r->setVisible(false);
    }
}

// The reverse of replaceReelsWithAnimationField. Hiding the field is also what allows the next
// rebuild, since that method does nothing while the field is visible.
void GameFieldView::replaceAnimationFieldWithReels() {
    if (!animationField) return;
    animationField->setVisible(false);
    for (auto& r : reels) r->setVisible(true);
    animationField->removeAllChildrenWithCleanup(true);
}

void GameFieldView::reFadeInAnimationSprites() {
    if (!animationField) return;
    for (Node* s : animationField->getChildren()) {
        // Sprites at full opacity are passed over, so their running actions go on; the dimmed ones
        // lose theirs before the fade starts.
        if (s->getOpacity() == 255) continue;
        s->stopAllActions();
        s->runAction(FadeTo::create(0.3f, 255));
    }
}

// The abrupt counterpart of reFadeInAnimationSprites: it stops the actions of opaque sprites too
// and sets size and opacity at once. Position and rotation are left alone.
void GameFieldView::forseSetScaleToAnimationField() {
    if (!animationField) return;
    for (Node* s : animationField->getChildren()) {
        s->stopAllActions();
        s->setScale(static_cast<float>(realN));
        s->setOpacity(255);
    }
}

// The cache test is passed in so that the naming rules can find out which frames exist. Names
// without a frame are left out, so the result may be shorter than the name list or empty.
std::vector<SpriteFrame*> GameFieldView::animationArrayForSymbol(int id) const {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    const std::vector<std::string> names = reels::symbolAnimationFrameNames(
        symbolFrameName(id), [cache](const std::string& n) { return cache->hasSpriteFrame(n); });
    std::vector<SpriteFrame*> frames;
    for (const std::string& n : names)
        if (cache->hasSpriteFrame(n)) frames.push_back(cache->getSpriteFrameByName(n));
    return frames;
}

void GameFieldView::setLineAllFirstTextures() {
    frameTextureIndex = -1;
    flashTextureIndex = -1;
    if (!frameLayer) return;
    const float scale = static_cast<float>(realN);
    for (int reel = 0; reel < reels::kReels; ++reel) {
        for (int row = 0; row < rows(); ++row) {
            const Vec2 at = getItemPos(reel, row);
            // Three transparent sprites per cell: the frame in front and two copies of the flash
            // behind it. Their tags follow the cell scheme, so frameLayerChild finds them by base,
            // reel and row. Nothing here removes earlier pieces, so calling it again adds a second
            // set.
            struct Piece {
                const char* frame;
                int z, tag;
            } pieces[3] = {{framesTextureNames[8], 1, kFrameTagBase},
                           {framesTextureNames[9], -2, kFlashATagBase},
                           {framesTextureNames[9], -3, kFlashBTagBase}};
            for (const Piece& p : pieces) {
                Sprite* s = Sprite::createWithSpriteFrameName(p.frame);
                s->setPosition(at);
                s->setScale(scale);
                s->setOpacity(0);
                if (s->getTexture()) s->getTexture()->setAntiAliasTexParameters();
                frameLayer->addChild(s, p.z, p.tag + reel + 10 * row);
            }
        }
    }
}

// Keeps the parsed file in particleCache, so frequent effects such as the landing dust don't read
// it again. The cache argument governs storing only; an entry already there is used either way.
ParticleSystemQuad* GameFieldView::addPSystemName(const std::string& file, const Vec2& pos, float duration,
                                                  bool cache) {
    ValueMap dictionary;
    auto cached = particleCache.find(file);
    if (cached != particleCache.end()) {
        dictionary = cached->second;
    } else {
        dictionary = FileUtils::getInstance()->getValueMapFromFile(file);
        if (cache) particleCache[file] = dictionary;
    }
    const size_t slash = file.find_last_of('/');
    // "Particles/Reelboom1.plist" gives "Particles/", and a name without a slash gives an empty
    // string.
    const std::string directory = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    auto* ps = new ParticleSystemQuad();
    if (!ps->initWithDictionary(dictionary, directory)) {
        // Nothing else holds the system yet, as autorelease and addChild come later, so it is
        // deleted directly.
        delete ps;
        return nullptr;
    }
    ps->autorelease();
    addChild(ps, 9);
    ps->setPosition(pos);
    ps->setScale(fScaleN);
    // The system leaves the view by itself when it is done. A caller that needs the pointer for
    // longer must hold a reference, as shakePS does.
    ps->setAutoRemoveOnFinish(true);
    ps->setDuration(duration);
    return ps;
}

ParticleSystemQuad* GameFieldView::getPS(const std::string& file, int) {
    ParticleSystemQuad* ps = ParticleSystemQuad::create(file);
    if (ps) ps->setScale(0.5f);
    return ps;
}

// Lets an effect end softly: no new particles appear, the living ones run out and the system then
// removes itself. Only the reference held here is dropped at once.
void GameFieldView::dropParticle(RefPtr<ParticleSystemQuad>& ps) {
    if (ps) {
        ps->stopSystem();
        ps->setAutoRemoveOnFinish(true);
    }
    ps.reset();
}

// ---- bars and the cylinder picture ---------------------------------------------------------------------

void GameFieldView::animateSpinEnded() {
    if (!spinBars) return;
    for (Node* bar : spinBars->getChildren()) bar->stopAllActions();
    spinBars->setVisible(true);
    // Picks the direction of the sweep at random; k is the order of lighting and reel the bar it
    // falls on.
    const bool leftToRight = uniform() <= 0.5;
    for (int k = 0; k < reels::kReels; ++k) {
        const int reel = leftToRight ? k : reels::kReels - 1 - k;
        if (Node* bar = spinBars->getChildByTag(kSpinBarTagBase + reel))
            bar->runAction(
                Sequence::create(DelayTime::create(k / 24.0f), FadeTo::create(0.3f, 128), FadeOut::create(0.6f)));
    }
    // The last of five bars starts after 4/24 s and takes 0.3 + 0.6 s, 1.0667 s in total, so the
    // layer is hidden just as the sweep ends.
    scheduleOnce(&GameFieldView::hideBars, 1.0667f);
}

void GameFieldView::hideBars(float) {
    if (!spinBars) return;
    spinBars->setVisible(false);
    for (Node* bar : spinBars->getChildren()) {
        // Stopping and clearing the bars makes the next sweep start from transparent even if a
        // fade was cut short.
        bar->stopAllActions();
        bar->setOpacity(0);
    }
}

void GameFieldView::hideStartBars(float) {
    if (!startBars) return;
    startBars->setVisible(false);
    for (Node* bar : startBars->getChildren()) {
        bar->stopAllActions();
        bar->setOpacity(0);
    }
}

void GameFieldView::setCylinderPicture(const std::string& file) {
    Texture2D* picture = barTexture(file);
    for (int layer = 0; layer < 4; ++layer)
        if (Layer* l = getBarLayer(layer))
            for (Node* n : l->getChildren())
                if (auto* s = dynamic_cast<Sprite*>(n)) {
                    s->setTexture(picture);
                    // Set again after the texture so that the bars stay additive whatever blending
                    // setTexture leaves behind.
                    s->setBlendFunc(kAdditive);
                }
}

void GameFieldView::switchToNormal() {
    setCylinderPicture("Normal_Background_Cylinder.png");
    if (screen) screen->xfadeBackgroundToNormal();
}

void GameFieldView::switchToInversed() {
    setCylinderPicture("Inversion_Background_Cylinder.png");
    if (screen) screen->xfadeBackgroundToInversion();
}

// ---- the big-win shake -----------------------------------------------------------------------------------

void GameFieldView::beginShakeAnimationTime(float time, int cycles) {
    shakeStage = 0;
    shakeCyclesLeft = cycles;
    // Read at the start of the shake, so the frame should be at rest by then: each later step and
    // the final reset use this point as home.
    if (Node* frame = machineFrame()) frameShakeHome = frame->getPosition();
    shakeTime = time;
    // The dirt falls for one second longer than the shaking: 3 cycles of 2 s give 7 s.
    shakePS = addPSystemName("Particles/ShakeDirt.plist", Vec2(winSize.width / 2, 0.83f * winSize.height),
                             cycles * time + 1, true);
    if (shakePS) shakePS->setLocalZOrder(250);
    playEffect("sound/shake.mp3");
    nextShakeAnimationStage(0);
}

void GameFieldView::nextShakeAnimationStage(float) {
    // Each stage schedules the next, and the call after the eleventh step closes the cycle. A
    // cycle of 1.1 s gives steps of 0.1 s.
    if (shakeStage >= 11) {
        finishShakeCycle();
        return;
    }
    const float t = static_cast<float>(shakeTime / 11);
    const ShakeStep& step = kShakeData[shakeStage];
    const Vec2 offset(step.x, step.y);
    if (animationField) {
        for (Node* n : animationField->getChildren()) {
            // A wild in the middle of its flip is left out, because the step's turn and move would
            // run against the flip.
            if (n->getActionByTag(kWildFlipActionTag)) continue;
            const int cell = n->getTag() - kFieldCellTagBase;
            // Offsets 0 to 39 cover four rows of ten tags; 23 means reel 3 in row 2. Children with
            // other tags are not cells and have no home position to move from.
            if (cell < 0 || cell >= 40) continue;
            const int reel = cell % 10, row = cell / 10;
            if (reel >= reels::kReels || row >= reels::kMaxRows) continue;
            if (auto* s = dynamic_cast<Sprite*>(n))
                if (s->getTexture()) s->getTexture()->setAntiAliasTexParameters();
            n->runAction(Spawn::create(RotateTo::create(t, step.angle),
                                       MoveTo::create(t, symbolHomePositions[row * 5 + reel] + offset)));
        }
    }
    if (Node* frame = machineFrame())
        frame->runAction(Spawn::create(RotateTo::create(t, step.angle), MoveTo::create(t, frameShakeHome + offset)));
    if (Node* overlay = levelOverlay())
        overlay->runAction(
            Spawn::create(RotateTo::create(t, step.angle), MoveTo::create(t, levelOverlayHome + offset)));
    ++shakeStage;
    // The small extra delay lets the moves of this step finish before those of the next one start.
    scheduleOnce(&GameFieldView::nextShakeAnimationStage, t + 0.0001f);
}

void GameFieldView::finishShakeCycle() {
    // The last step ends away from home, at (1, -2) and -1 degree, so positions and rotation are
    // set back exactly before another cycle or the end.
    if (animationField) {
        for (Node* n : animationField->getChildren()) {
            const int cell = n->getTag() - kFieldCellTagBase;
            if (cell < 0 || cell >= 40 || cell % 10 >= reels::kReels) continue;
            n->stopAllActions();
            n->setPosition(symbolHomePositions[(cell / 10) * 5 + cell % 10]);
            n->setRotation(0);
        }
    }
    if (Node* frame = machineFrame()) {
        frame->stopAllActions();
        frame->setPosition(frameShakeHome);
        frame->setRotation(0);
    }
    if (Node* overlay = levelOverlay()) {
        overlay->stopAllActions();
        overlay->setPosition(levelOverlayHome);
        overlay->setRotation(0);
    }
    // Counted down after a cycle has run, so a shake begun with 0 cycles still plays once.
    --shakeCyclesLeft;
    if (shakeCyclesLeft > 0) {
        shakeStage = 0;
        nextShakeAnimationStage(0);
        return;
    }
    dropParticle(shakePS);
    // A value of 1 means that win lines were waiting for the shake. It is cleared first so that
    // they start once, and the saved game state is put back before the screen is called, so the
    // screen works with that state.
    if (winLinesAfterShake == 1) {
        winLinesAfterShake = 0;
        gameData().gameState = tempGameState;
        if (screen) {
            screen->setSpinInProgress(false);
            screen->animateWonLines();
        }
    }
}

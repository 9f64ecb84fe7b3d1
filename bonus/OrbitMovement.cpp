/*
 * Moves up to sixteen particles around a closed Fourier curve and hands each one, with its block,
 * to the scene that owns the mover. setOrbit takes a table record, derives the scales and the
 * clock step and builds the blocks; it reads the content size and the kind, so both must be set
 * first. After that, update advances one shared clock, computes the positions and then draws. That
 * order matters because the speed comes from the step between the last position and the current
 * one.
 */
#include "bonus/OrbitMovement.h"

#include <cmath>

#include "bonus/BonusOceanReefScene.h"
#include "bonus/BonusRingScenes.h"
#include "engine/Director.h"
#include "engine/SpriteFrameCache.h"
#include "engine/TextureCache.h"

using namespace engine;

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The ints the blocks' user data point to, one per owner kind.
int kKindValues[] = {kOrbitOwnerNone, kOrbitOwnerEnchantedLake, kOrbitOwnerOceanReef, kOrbitOwnerDuvudiv,
                     kOrbitOwnerPeter};

// Counts up to the first {0, 0} pair. The cap keeps a completely filled sine half from running on
// into the cosine half.
int usedTerms(const _zvOrbitsNode* half) {
    int n = 0;
    while (n < kOrbitHalfTerms && !(half[n].frequency == 0 && half[n].amplitude == 0)) ++n;
    return n;
}

}  // namespace

double fourierSum(double t, const _zvOrbitsNodeArray* terms, double phase) {
    if (!terms) return 0;
    const double s = t + phase;
    const _zvOrbitsNode* sine = terms->terms;
    const _zvOrbitsNode* cosine = terms->terms + kOrbitHalfTerms;
    const int nS = usedTerms(sine);
    const int nC = usedTerms(cosine);
    double sum = 0;
    for (int i = 0; i < nS; ++i) sum += sine[i].amplitude * std::sin(sine[i].frequency * s);
    for (int i = 0; i < nC; ++i) sum += cosine[i].amplitude * std::cos(cosine[i].frequency * s);
    return sum;
}

ZVOribitsMovement* ZVOribitsMovement::initWithOrbit(int orbit, const Size& size, int kind) {
    return createObject<ZVOribitsMovement>(orbit, size, kind);
}

ZVOribitsMovement::~ZVOribitsMovement() = default;

bool ZVOribitsMovement::init(int orbit, const Size& size, int ownerKind) {
    if (!Node::init()) return false;
    count = 0;
    if (ownerKind != kOrbitOwnerNone) kind = ownerKind;
    SpriteFrameCache::getInstance()->addSpriteFramesWithFile("Coins.plist");
    TextureCache::getInstance()->addImage("Coins.png");
    setContentSize(size);
    // A frame time for the drawing that setOrbit does before the first update supplies a real one.
    frameDelta = Director::getInstance()->getAnimationInterval();
    tIncMin = 0.001;
    tIncMax = 0.07;
    setOrbit(orbit);
    t = 0;
    // setOrbit restarts only a mover that was already running, so a new one has to be started
    // here.
    startAnimation();
    return true;
}

OrbitParticleScene* ZVOribitsMovement::sceneOfKind(int ownerKind) {
    switch (ownerKind) {
        case kOrbitOwnerEnchantedLake: return BonusEnchantedLakeScene::sharedScene();
        case kOrbitOwnerOceanReef: return BonusOceanReefScene::sharedBonusGame();
        case kOrbitOwnerDuvudiv: return BonusDuvudivScene::sharedScene();
        case kOrbitOwnerPeter: return BonusPeterScene::sharedScene();
        default: return nullptr;
    }
}

void* ZVOribitsMovement::kindUserData(int ownerKind) {
    if (ownerKind < kOrbitOwnerEnchantedLake || ownerKind > kOrbitOwnerPeter) return nullptr;
    // The kind doubles as the index, so kKindValues must keep entry k equal to k.
    return &kKindValues[ownerKind];
}

Vec2 ZVOribitsMovement::screenPoint(double x, double y) const {
    return Vec2(static_cast<float>((x - plotWindow.w0) * xScale), static_cast<float>((y - plotWindow.w3) * yScale));
}

void ZVOribitsMovement::setOrbit(int orbit) {
    const bool wasRunning = running != 0;
    stopAnimation();

    // An index outside the table (or its closing record) leaves the mover without particles.
    const _zvOrbitRecord* record = orbit >= 0 && orbit < kOrbitCount ? &testData[orbit] : nullptr;
    if (record) {
        plotWindow = record->window;
        // particles is a fixed array, so the count is held to 0..kCapacity before any loop uses
        // it.
        count = record->count < 0 ? 0 : record->count > kCapacity ? kCapacity : record->count;
        xTerms = &record->x;
        yTerms = &record->y;
        const double divisor = record->speedDivisor;
        // Orbit 2 has a window 3 wide and divisor 22.4, which gives a factor of about 0.134.
        speedFactor = divisor != 0 ? (plotWindow.w1 - plotWindow.w0) / divisor : 1.0;
    } else {
        plotWindow = __plotWindow{};
        count = 0;
        xTerms = yTerms = nullptr;
        speedFactor = 1.0;
    }
    const Size size = getContentSize();
    const double spanX = plotWindow.w1 - plotWindow.w0;
    // The table's windows have w2 below w3, so this span and yScale are negative. With a
    // half-height of 1.5, y = 1.5 lands at 0 and y = -1.5 at the full height, still inside the
    // node.
    const double spanY = plotWindow.w2 - plotWindow.w3;
    xScale = spanX != 0 ? size.width / spanX : 0;
    yScale = spanY != 0 ? size.height / spanY : 0;
    t = 0;

    // The blocks of the old orbit go with their clean-up; their user data is static storage.
    Node::removeAllChildrenWithCleanup(true);
    OrbitParticleScene* scene = sceneOfKind(kind);
    for (int i = 0; i < count; ++i) {
        _particle& p = particles[i];
        p = _particle{};
        // Spreads the particles evenly over one cycle: with eight of them, neighbours are 2pi / 8,
        // about 0.785, apart.
        p.phase = i * kTwoPi / count;
        p.color[0] = 255;
        p.color[1] = 255;
        p.color[2] = 25;
        // Without a live scene the particles still move, but they get no blocks.
        if (!scene) continue;
        if (Node* block = scene->particleBlock()) addChild(block, kBlockZOrder, kBlockTagBase + i);
    }
    for (int i = count; i < kCapacity; ++i) particles[i] = _particle{};
    computePositions();
    // The reset particles started at the origin, so computePositions left 0 as their last
    // position. Copying the current one makes the first speed 0 instead of a jump from the origin.
    for (int i = 0; i < count; ++i) {
        particles[i].lastX = particles[i].x;
        particles[i].lastY = particles[i].y;
    }
    drawParticles();

    // Takes the middle of the step range, 0.0355, times the factor. For orbit 2 that is about
    // 0.00475 radians per frame, or roughly 1,320 frames per cycle.
    tInc = speedFactor * (tIncMin + (tIncMax - tIncMin) * 0.5);
    if (wasRunning) startAnimation();
}

void ZVOribitsMovement::startAnimation() {
    scheduleUpdate();
    running = 1.0;
}

void ZVOribitsMovement::stopAnimation() {
    unscheduleUpdate();
    running = 0.0;
}

_particle* ZVOribitsMovement::getParticeIndex(int i) { return i >= 0 && i < count ? &particles[i] : nullptr; }

Node* ZVOribitsMovement::getParticleNodeIndex(int i) {
    return i >= 0 && i < count ? getChildByTag(kBlockTagBase + i) : nullptr;
}

void ZVOribitsMovement::update(float dt) {
    frameDelta = dt;
    // The table's frequencies are whole numbers, so taking 2pi off the clock leaves every position
    // unchanged while keeping t small.
    t += tInc;
    while (t > kTwoPi) t -= kTwoPi;
    computePositions();
    drawParticles();
}

void ZVOribitsMovement::computePositions() {
    for (int i = 0; i < count; ++i) {
        _particle& p = particles[i];
        p.lastX = p.x;
        p.lastY = p.y;
        p.x = fourierSum(t, xTerms, p.phase);
        p.y = fourierSum(t, yTerms, p.phase);
    }
}

void ZVOribitsMovement::drawParticles() {
    for (int i = 0; i < count; ++i) {
        _particle& p = particles[i];
        const Vec2 now = screenPoint(p.x, p.y);
        const Vec2 before = screenPoint(p.lastX, p.lastY);
        p.screenX = now.x;
        p.screenY = now.y;
        p.lastScreenX = before.x;
        p.lastScreenY = before.y;
        // A frame without time gives no speed (rather than a division by zero).
        const double dx = p.lastX - p.x, dy = p.lastY - p.y;
        p.speed = frameDelta > 0 ? std::sqrt(dx * dx + dy * dy) / frameDelta : 0.0;
        Node* block = getChildByTag(kBlockTagBase + i);
        // Cleared user data is what cuts a block off from its scene, even while it is still a
        // child.
        if (!block || !block->getUserData()) continue;
        // A scene that has gone is not called.
        if (OrbitParticleScene* scene = sceneOfKind(*static_cast<const int*>(block->getUserData())))
            scene->particleUserData(&p, block);
    }
}

void ZVOribitsMovement::clearBlockUserData() {
    for (int i = 0; i < count; ++i)
        if (Node* block = getChildByTag(kBlockTagBase + i)) block->setUserData(nullptr);
}

void ZVOribitsMovement::removeAllChildrenWithCleanup(bool cleanup) {
    // Must run before the removal, because the blocks are found by tag among the children.
    clearBlockUserData();
    Node::removeAllChildrenWithCleanup(cleanup);
}

void ZVOribitsMovement::onExit() {
    // Leaving the stage is for good: no blocks, no owner, no update.
    clearBlockUserData();
    // With no owner kind, a later setOrbit creates no blocks.
    kind = kOrbitOwnerNone;
    removeAllChildren();
    stopAnimation();
    Node::onExit();
}

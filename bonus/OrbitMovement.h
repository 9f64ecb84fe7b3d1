#pragma once
// The orbit mover of the flying-piece bonus scenes: a node that moves N particles around one of
// the closed curves of the orbit table testData, particle i running i x 2pi / N ahead of particle
// 0, and hands every particle to its scene once per frame.
//
// Each curve is a pair of truncated Fourier series x(t), y(t) in orbit units; the mover maps them
// onto its content size through the curve's window. The clock t advances by a fixed step per frame
// (tInc radians), not by the frame time, so the figure takes a fixed number of frames per cycle.
//
// The scenes: the mover's kind names the scene that owns it (1 the enchanted lake, 2 the oyster
// reef, 3 Duvudiv, 4 Peter). The mover asks that scene for one block node per particle
// (particleBlock) and calls it every frame with the particle and its block (particleUserData).
// A block's user data points to the owner's kind (kindUserData: static storage, never freed).
#include <array>
#include <cstdint>

#include "engine/Node.h"

// One term of a series: amplitude x sin(frequency x s) or amplitude x cos(frequency x s).
struct _zvOrbitsNode {
    double frequency;
    double amplitude;
};

constexpr int kOrbitHalfTerms = 32;
// Terms 0..31 are sine terms, 32..63 cosine terms; in each half the used terms come first and the
// first {0, 0} ends that half.
struct _zvOrbitsNodeArray {
    _zvOrbitsNode terms[2 * kOrbitHalfTerms];
};

// The curve's window: x from w0 to w1 spans the mover's width, y from w3 (bottom) to w2 (top) its
// height.
struct __plotWindow {
    double w0, w1, w2, w3;
};

// One record of the orbit table, 2,672 bytes, laid out as stored (little-endian).
struct _zvOrbitRecord {
    char label[256];
    int32_t count;  // particles; 0 ends the table
    int32_t padding;
    double speedDivisor;  // divides the window's width into the speed factor; 0: factor 1
    __plotWindow window;
    _zvOrbitsNodeArray x;
    _zvOrbitsNodeArray y;
    char title[64];
    char description[256];
};
static_assert(sizeof(_zvOrbitRecord) == 2672, "an orbit record is 2,672 bytes");

constexpr int kOrbitTableSize = 30;  // 29 orbits and the closing all-zero record
constexpr int kOrbitCount = 29;
extern const std::array<_zvOrbitRecord, kOrbitTableSize> testData;

// The sum of the used sine terms then the used cosine terms at s = t + phase.
double fourierSum(double t, const _zvOrbitsNodeArray* terms, double phase);

struct _particle {
    double x = 0, y = 0;
    double lastX = 0, lastY = 0;
    double phase = 0;
    uint8_t color[3] = {0, 0, 0};
    double speed = 0;  // orbit units per second in the last frame
    float screenX = 0, screenY = 0;
    float lastScreenX = 0, lastScreenY = 0;
};

// What a scene that owns a mover gives it.
class OrbitParticleScene {
public:
    // A new block for one particle; null: that particle is moved but not shown.
    virtual engine::Node* particleBlock() = 0;
    // Every frame, for each particle with a block.
    virtual void particleUserData(_particle* particle, engine::Node* block) = 0;

protected:
    ~OrbitParticleScene() = default;
};

enum : int {
    kOrbitOwnerNone = 0,
    kOrbitOwnerEnchantedLake = 1,
    kOrbitOwnerOceanReef = 2,
    kOrbitOwnerDuvudiv = 3,
    kOrbitOwnerPeter = 4,
};

class ZVOribitsMovement : public engine::Node {
public:
    static constexpr int kCapacity = 16;
    static constexpr int kBlockTagBase = 100;
    static constexpr int kBlockZOrder = 1;

    // A mover on the orbit with the content size and owner kind, running; autoreleased.
    static ZVOribitsMovement* initWithOrbit(int orbit, const engine::Size& size, int kind);

    ~ZVOribitsMovement() override;
    using engine::Node::init;
    virtual bool init(int orbit, const engine::Size& size, int kind);

    // Switches to record `orbit` of the table and rebuilds the particles and their blocks; an
    // index outside 0..28 (or the closing record) leaves no particles.
    void setOrbit(int orbit);
    void startAnimation();
    void stopAnimation();
    // Particle i, or its block; null for i outside 0..count-1.
    _particle* getParticeIndex(int i);
    engine::Node* getParticleNodeIndex(int i);

    void update(float dt) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void onExit() override;

    // The scene of an owner kind (its live scene), or null.
    static OrbitParticleScene* sceneOfKind(int kind);
    // The user data of a block made for an owner kind: static storage holding the kind.
    static void* kindUserData(int kind);

    std::array<_particle, kCapacity> particles{};
    int count = 0;
    const _zvOrbitsNodeArray* xTerms = nullptr;
    const _zvOrbitsNodeArray* yTerms = nullptr;
    __plotWindow plotWindow{};
    double xScale = 0, yScale = 0;
    double t = 0;
    double tInc = 0;
    double tIncMin = 0.001, tIncMax = 0.07;
    double speedFactor = 1;
    double running = 0;
    double frameDelta = 0;
    int kind = kOrbitOwnerNone;

private:
    void computePositions();
    void drawParticles();
    void clearBlockUserData();
    engine::Vec2 screenPoint(double x, double y) const;
};

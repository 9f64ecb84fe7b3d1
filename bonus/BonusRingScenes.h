#pragma once
// The ring-catch bonus scenes: a swarm of flying pieces follows an orbit (ZVOribitsMovement) over
// the scene and the player taps a ring while a piece flies through it. The piece is caught, the
// ring is used up, and the catch pays the next prize of the composed sequence or shows the frog,
// which ends the game at once (no end reveal). A tap on a ring with no piece inside only plays its
// sound and push effect and fades the call-to-action.
//
// The enchanted lake (machine kind 5) has six rings and ten insects on orbit 28; Duvudiv (kind 11)
// and Peter (kind 13) four rings and seven pieces on orbit 15. Ring i is the menu item tagged
// 200 + i; a piece is inside ring i while its block's centre lies less than half ring 0's content
// width from ring i's centre, the same test for the catch and for the highlight under the ring.
#include <array>
#include <string>
#include <vector>

#include "bonus/BonusSceneFrame.h"
#include "bonus/OrbitMovement.h"

namespace engine {
class MenuItem;
class Sprite;
class Speed;
}  // namespace engine

// The numbers of the ring scenes' composition: T / 5 into five prizes at most (counts 3..6) in
// the lake, T / 3 into three (counts 2..4) in the four-ring scenes; ladder entry 0 is a quarter
// unit; the selection starts from an error of 10^6.
inline constexpr PrizeRules kLakePrizeRules{5, 0.25, 5, 3, 6, 1000000.0, 100};
inline constexpr PrizeRules kFourRingPrizeRules{3, 0.25, 3, 2, 4, 1000000.0, 100};

class BonusRingScene : public BonusSceneFrame, public OrbitParticleScene {
public:
    static constexpr int kMaxRings = 6;
    static constexpr int kRingTagBase = 200;
    static constexpr int kHighlightTag = 100;
    static constexpr int kPieceSpriteTag = 100;
    static constexpr int kPieceSpeedTag = 100;
    static constexpr int kPieceBatchTag = 201;
    static constexpr int kTrailTag = -101;
    static constexpr int kPushTag = 102;

    // What the three scenes differ in.
    struct Layout {
        int moverKind;
        int orbit;
        const char* sheet;          // own sheet (plist; the picture is named alike, ".png")
        const char* background;
        bool backgroundEven;        // scaled evenly by the larger stretch (else stretched)
        float areaWidth, areaHeight;  // the orbit area in window heights
        float moverBottom;          // the mover's lower edge in window heights
        int ringCount;
        const char* framePrefix;    // "<prefix>_circle", "_circle!", "_cta", "_endofchapter"
        float ctaHeight;            // the call-to-action's centre in window heights, less 1.8 of its height
        const char* particlePrefix; // "<prefix>_circle_appear.plist" and the others
        const char* pieceFrame;     // printf pattern of a piece's frames
        int pieceFrames;
        bool pieceVariants;         // the lake's four insects: "%d" is the variant, "%02d" the frame
        float pieceFrameTime;
        float pieceScale;           // 0: the scene scale
        const PrizeRules* rules;
        // The rings each appearance step fades in (-1 ends a step's list), orders A and B.
        int appearA[5][2];
        int appearB[5][2];
    };

    ~BonusRingScene() override;
    bool init(BonusGameType type) override;
    void onEnter() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;
    void update(float dt) override;

    // ---- the ring operations ----
    void initBegin() override;
    void beginAnimations() override;
    void beginAnimationsAction(engine::Node* node);
    void animateRingsAppearA();
    void animateRingsAppearB();
    void fadeInRing(int ring);
    void enableAllRings();
    void disableAllRings();
    // The first enabled ring whose centre lies less than half ring 0's width from the point
    // (scene space), or -1.
    int checkOutRindsAt(const engine::Vec2& point) const;
    void fadeInUnder(int ring);
    void fadeOutUnder(int ring);
    void catchAction(engine::Ref* sender);
    void catchAction1(engine::Node* sender, engine::Node* block);
    void catchAction2(engine::Node* ring);
    void makePaymentOrFrogWithSprite(engine::Node* ring);
    void makePaymentOrFrogWithSpriteAction1(engine::Node* node);
    void makePaymentOrFrogWithSpriteAction2(engine::Node* node);
    void pulseCTA() override;
    void fadeCTA() override;
    void continueAfterPayment() override;

    // ---- the mover's hooks ----
    engine::Node* particleBlock() override;
    void particleUserData(_particle* particle, engine::Node* block) override;

    // The lowest piece whose visible block lies inside ring i (the catch test), or -1.
    int pieceInRing(int ring) const;
    // A block's centre in the scene's space.
    engine::Vec2 blockInScene(const engine::Node* block) const;
    int ringCount() const { return layout().ringCount; }
    int ringIndexOf(const engine::Ref* ring) const;
    // The flap rate of a piece flying at the speed (orbit units per second; 0 keeps the rate).
    static float flapRate(double speed);

    ZVOribitsMovement* orbitMover = nullptr;
    engine::Size orbitArea;
    std::array<engine::MenuItem*, kMaxRings> rings{};
    std::array<engine::Sprite*, kMaxRings> ringHighlights{};
    // Whether the highlight update runs (from the rings' enabling to the exit transition).
    bool highlighting = false;

protected:
    virtual const Layout& layout() const = 0;
    const PrizeRules& prizeRules() const override { return *layout().rules; }
    bool usesSceneSheet() const override { return false; }
    int pickTotal() const override { return ringCount(); }
    void enablePicks() override { enableAllRings(); }
    void disablePicks() override { disableAllRings(); }
    engine::Node* pickNode(int pick) const override;

    // The live scene of each mover kind (sharedScene).
    static BonusRingScene* liveScenes[kOrbitOwnerPeter + 1];

private:
    void ringsAppearStep(bool orderA, int step);
    std::string frameName(const char* suffix) const;
    std::string particleName(const char* suffix) const;
    std::string sheetFile(const char* extension) const;
    engine::Vec2 ringPosition(int ring, float ringHeight) const;
    void setShared(bool live);
};

// Machine kind 5: six rings in two rows of three, ten insects on orbit 28.
class BonusEnchantedLakeScene : public BonusRingScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusEnchantedLakeScene>(type); }
    static BonusEnchantedLakeScene* sharedScene();
    static const Layout kLayout;

protected:
    const Layout& layout() const override { return kLayout; }
};

// Machine kind 11: four rings, seven insects on orbit 15.
class BonusDuvudivScene : public BonusRingScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusDuvudivScene>(type); }
    static BonusDuvudivScene* sharedScene();
    static const Layout kLayout;

protected:
    const Layout& layout() const override { return kLayout; }
};

// Machine kind 13: four rings, seven fairies on orbit 15.
class BonusPeterScene : public BonusRingScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusPeterScene>(type); }
    static BonusPeterScene* sharedScene();
    static const Layout kLayout;

protected:
    const Layout& layout() const override { return kLayout; }
};

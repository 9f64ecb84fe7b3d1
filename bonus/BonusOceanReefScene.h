#pragma once
// The oyster bonus game of the pearl reef (machine kind 7): eight seahorses swim an orbit
// (ZVOribitsMovement, orbit 2) over the sea bed and three oysters sit in a row below the middle of
// the screen. The player drags a seahorse over an oyster, which opens; released there the oyster
// eats it and pays the next prize of the sequence composed at set-up, or burps the frog that ends
// the game. The rest is the bonus scene frame.
//
// Each seahorse has a state of its own, kept by the scene (the block's user data holds only the
// mover's owner kind): 0 swimming, 1 held, 2 returning to its place, 3 being eaten, 4 eaten (back
// once its particle leaves the screen). Once every seahorse has been fed, or the sequence has no
// prize left for one, the game ends after the last payout as it does after the frog.
#include <array>
#include <string>

#include "bonus/BonusSceneFrame.h"
#include "bonus/OrbitMovement.h"
#include "engine/Node.h"

namespace engine {
class Animation;
class Sprite;
class Touch;
}  // namespace engine

// The reef's composition: T / 80 into up to eight prizes (counts 3..9), ladder entry 0 a quarter
// unit, the selection starting from an error of 10^6.
inline constexpr PrizeRules kOceanReefPrizeRules{8, 0.25, 8, 3, 9, 1000000.0, 100};

enum _BGOysterState : int {
    kOysterIdle = 0,
    kOysterOpen = 1,
    kOysterEat = 2,
};

class BGOyster : public engine::Node {
public:
    static constexpr int kBatchTag = 101;
    static constexpr int kSpriteTag = 102;

    // Oyster `index` (0..2), autoreleased; null when it cannot be made.
    static BGOyster* initWithIndex(int index);
    ~BGOyster() override;
    using engine::Node::init;
    virtual bool init(int index);
    void onExit() override;
    void setState(_BGOysterState state);

    std::string framePattern;  // "bgame_oyster_<index + 1>_%d"
    engine::Sprite* sprite = nullptr;
    _BGOysterState state = kOysterIdle;
};

class BonusOceanReefScene : public BonusSceneFrame, public OrbitParticleScene {
public:
    static constexpr int kOysters = 3;
    static constexpr int kSeahorses = 8;
    static constexpr int kSeahorseBatchTag = 101;
    static constexpr int kSeahorseSpriteTag = 102;
    static constexpr int kSeahorseStateTag = 102;
    static constexpr int kSwimActionTag = 100;

    enum SeahorseState : int {
        kSwimming = 0,
        kHeld = 1,
        kReturning = 2,
        kBeingEaten = 3,
        kEaten = 4,
    };

    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusOceanReefScene>(type); }
    // The live scene (the mover's owner kind 2), or null.
    static BonusOceanReefScene* sharedBonusGame();
    // Set while a feeding is under way (and for good after the frog); cleared at every set-up.
    static bool inputLocked;

    ~BonusOceanReefScene() override;
    bool init(BonusGameType type) override;
    void onEnter() override;
    void onExit() override;

    void initBegin() override;
    void animateOpenUpAction(engine::Node* node) override;
    void pulseCTA() override;
    void fadeCTA() override;
    void continueAfterPayment() override;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    // A touch called off lets its seahorse go, as a release over open water does.
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    void touchEndAction(engine::Node* node, int oyster);
    void beginPayoutOysterIndex(int oyster, int pick);
    void beginPayoutOysterIndexAction(engine::Node* prize, int oyster);
    void beginPayoutOysterIndexActionNull(engine::Node* node, int code);
    void makePaymentOrFrog(int oyster, engine::Sprite* prize, int pick);
    void makePaymentOrFrogAction1(engine::Node* prize, double amount);
    void makePaymentOrFrogAction2(engine::Node* prize, int oyster);
    void makePaymentOrFrogAction3(engine::Node* node);
    void setBlocksForBtn(engine::Sprite* seahorse, engine::Node* block, engine::Sprite* stateSprite);

    engine::Node* particleBlock() override;
    void particleUserData(_particle* particle, engine::Node* block) override;

    static engine::Animation* createOysterAnimation(const std::string& pattern, int start, int count, float duration,
                                                    bool reverse);

    // The state of seahorse i (particle index), or -1.
    int seahorseState(int i) const { return i >= 0 && i < ZVOribitsMovement::kCapacity ? seahorseStates[i] : -1; }
    // Seahorse i's animated sprite, or null.
    engine::Sprite* seahorseSprite(int i) const;
    // The oyster whose hover box (its lower three quarters) holds the scene point, or -1.
    int oysterAt(const engine::Vec2& point) const;
    static engine::Rect hoverBox(const engine::Node* oyster);
    // Whether a seahorse can still be fed (one is swimming, held or on its way back).
    bool seahorseAvailable() const;

    ZVOribitsMovement* orbitMover = nullptr;
    engine::Size orbitArea;
    std::array<BGOyster*, kOysters> oysters{};
    int draggedIndex = 0;
    // Whether the current touch holds a seahorse.
    bool dragging = false;
    std::array<int, ZVOribitsMovement::kCapacity> seahorseStates{};
    // The seahorse fed to each oyster (its particle index), -1 for none.
    std::array<int, kOysters> fedSeahorse{-1, -1, -1};

protected:
    const PrizeRules& prizeRules() const override { return kOceanReefPrizeRules; }
    bool usesSceneSheet() const override { return false; }
    // A seahorse a pick: the sequence's ninth entry (the frog after eight prizes) is never reached.
    int pickTotal() const override { return kSeahorses; }

private:
    engine::Vec2 toMover(const engine::Vec2& world) const;
    void endAfterLastSeahorse();
    int _blocksMade = 0;
    bool _ending = false;
};

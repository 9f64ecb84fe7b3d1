#pragma once
// The rig bonus scenes: eight rings (the rigs) with bobbing question marks. A tap shoots the ring
// (a ship's cannonball on the pirates machine, a slingshot on the Gepetto machine) and the next
// entry of the composed picks shows at it: a coin prize, paid at once, or the end-of-chapter sign
// that ends the game. Prizes are T / 70 in tens, at most seven in a game, the end sign after them.
//
// Timeline from the end of the entry transition: curtains open (0.6 s); panel (and ship) from
// 1.6 s; the rings appear from 2.2 s, one every 0.1 s, and take taps from 3.1 s. A tap shows its
// prize 1.41 s later (the slingshot: 1.31 s) and the rings take taps 0.4 s after that; the end
// sign closes the curtains 0.8 s after it shows.
#include <array>
#include <string>
#include <vector>

#include "bonus/BonusSceneFrame.h"

namespace engine {
class MenuItem;
}

// The pirates machine's prize rules: T / 70, up to seven prizes, counts 4..8.
inline constexpr PrizeRules kRigPrizeRules{7, 0, 7, 4, 8, 100000.0, 100};

// Machine kind 10: the ship and its cannonball.
class BonusHiddenCaveScene : public BonusSceneFrame {
public:
    static constexpr int kRigCount = 8;
    static constexpr int kQuestionTagBase = 400;

    struct Offset {
        float x, y;
    };
    // Target k stands at (x, y) in the 1136 x 768 art; its ring at (x + 59, y + 72).
    static const Offset rigLayoutTable[kRigCount];
    // Prize point k lies this far from the middle of the screen, in the art's units.
    static const Offset prizeOffsetTable[kRigCount];

    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusHiddenCaveScene>(type); }

    ~BonusHiddenCaveScene() override;
    using BonusSceneFrame::init;
    bool init(BonusGameType type) override;
    void onExit() override;
    void cleanup() override;

    // ---- the family's operations ----
    void initBegin() override;
    void beginAnimations() override;
    void beginAnimationsAction1(engine::Node* node);
    void beginAnimationsAction2(engine::Node* node);
    void beginAnimationsAction3(engine::Node* node);
    void disableAllRigs();
    void enableAllRigs();
    void ringAction(engine::Ref* sender);
    virtual void ringAction1(engine::Node* node, int k);
    void animatePrizeFor(engine::Node* node, int k);
    void makePaymentOrFrog(int k);
    void makePaymentOrFrogAction1(engine::Node* node);
    void makePaymentOrFrogAction2(engine::Node* node);
    engine::Sprite* addPrize(int k, const engine::Vec2& at);
    void animationEnd();
    virtual std::string prizeFrameName(int ladderIndex) const;

    int ringIndexOf(const engine::Ref* item) const;
    engine::Node* questionMarkOf(int k) const;

    // ---- the record ----
    engine::Sprite* shipSprite = nullptr;
    engine::Vec2 shipRestPoint;
    std::vector<engine::MenuItem*> rigItems;     // retained
    std::vector<engine::Sprite*> targetSprites;  // retained
    std::array<engine::Vec2, kRigCount> prizePoints{};
    // The prize or end-sign sprite each ring showed (null until shot).
    std::array<engine::Sprite*, kRigCount> prizeSprites{};

protected:
    const PrizeRules& prizeRules() const override { return kRigPrizeRules; }
    bool usesSceneSheet() const override { return false; }
    engine::Sprite* makeCallToAction() override { return nullptr; }
    void animateOpenUpAction(engine::Node* node) override;
    int pickTotal() const override { return kRigCount; }

    // ---- what the slingshot scene differs in ----
    virtual const char* sheetName() const { return "bgame6"; }
    virtual float referenceHeight() const { return 768; }
    virtual void makeBackground();
    virtual const char* panelFrame() const { return "bgame6_score"; }
    // The shooter (ship or slingshot) after the panel.
    virtual void makeShooter();
    // The rings and their question marks (and the ship scene's targets and prize points).
    virtual void makeRigs();
    // Where rings, question marks, prizes and labels live.
    virtual engine::Node* rigParent() { return this; }
    virtual engine::Vec2 prizePointOf(int k) const { return prizePoints[k]; }
    // The shot of ring k after the common start (rings off, its mark fading).
    virtual void shoot(int k);
    virtual void entryMoves();
    virtual float prizeScale() const { return sceneScale; }

    void addRing(int k, const std::string& frame, float scale, const engine::Vec2& at, const std::string& question);
    void clearHeld();

private:
    bool _over = false;
};

// Machine kind 15: the slingshot; everything lives in the background picture, scaled as one piece.
class BonusPinnochioScene : public BonusHiddenCaveScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusPinnochioScene>(type); }

    void ringAction1(engine::Node* node, int k) override;
    std::string prizeFrameName(int ladderIndex) const override;

    engine::Sprite* backgroundSprite = nullptr;
    engine::Sprite* slingshotSprite = nullptr;
    engine::Vec2 slingshotRestPoint;
    engine::Sprite* itemThreeSprite = nullptr;
    // The hit picture of each ring (null until shot).
    std::array<engine::Sprite*, kRigCount> itemSprites{};

protected:
    const char* sheetName() const override { return "bonus_pinno"; }
    float referenceHeight() const override { return 640; }
    void makeBackground() override;
    const char* panelFrame() const override { return "bg_score.png"; }
    void makeShooter() override;
    void makeRigs() override;
    engine::Node* rigParent() override;
    engine::Vec2 prizePointOf(int k) const override;
    void shoot(int k) override;
    void entryMoves() override;
    float prizeScale() const override { return sceneScale; }
};

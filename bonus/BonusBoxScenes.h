#pragma once
// The bonus scenes played by opening boxes: twelve boxes in four rows of three (Egypt, Greece,
// Mystic Temple) or three wigs (Velvaro). A tap opens a box on the next prize of the composed
// picks, or on the frog, which ends the game; the rest is the bonus scene frame.
//
// Box index i is row-major: boxes 0-2 are the top row, left to right; 9-11 the bottom row.
// Greece explains itself with a tutorial on the player's first bonus games.
#include <array>
#include <string>

#include "bonus/BonusSceneFrame.h"

namespace engine {
class Label;
class MenuItem;
class Menu;
}  // namespace engine

// One box of the field.
struct _bg2Box {
    engine::Sprite* boxSprite = nullptr;    // the closed box, a child of the scene at z-order 1
    engine::Sprite* frontSprite = nullptr;  // Mystic Temple's lid, a child of the box sprite
    engine::MenuItem* button = nullptr;     // transparent copy over the box, tag 100 + index
    bool opened = false;                    // picked; an opened box ignores taps
    engine::Sprite* prizeSprite = nullptr;  // what the box revealed
};

constexpr int kMaxBoxes = 12;
constexpr int kBoxButtonTagBase = 100;

// The scale factor of a box's prize by box index: the back rows look smaller.
extern const float rowScaleTable[kMaxBoxes];
// The order the boxes appear in: the rows in turn, the second and fourth from right to left.
extern const int boxIndexSeqEgypt[kMaxBoxes];
extern const int boxIndexSeqGreece[kMaxBoxes];
extern const int boxIndexSeq[kMaxBoxes];

class BonusBoxScene : public BonusSceneFrame {
public:
    std::array<_bg2Box, kMaxBoxes> boxes{};

    // ---- the box operations ----
    void initGameField() override;
    void getBox(_bg2Box& box, int i);
    void animateBoxAppear();
    void animateBoxAppearAction1(engine::Node* box);
    void animateBoxAppearAction2(engine::Node* node);
    virtual void boxAction(engine::Ref* sender);
    void disableAllBoxes();
    void enableAllBoxes();
    void animationEndAction1(engine::Node* node, int i);

    int boxCount() const { return pickTotal(); }

protected:
    // ---- what the box scenes differ in ----
    int pickTotal() const override { return kMaxBoxes; }
    virtual const int* appearanceOrder() const { return boxIndexSeqEgypt; }
    // The bottom centre (or, for a centred box, the centre) of box i.
    virtual engine::Vec2 boxPosition(int i) const;
    virtual engine::Vec2 boxAnchor() const { return engine::Vec2(0.5f, 0.0f); }
    // A new sprite of box i's picture (null when it cannot be loaded).
    virtual engine::Sprite* makeBoxSprite(int i);
    // Whether box i's prize is scaled by its row.
    virtual bool scalesPrizeByRow() const { return true; }
    // The delay before box i shows what it held at the end.
    virtual float endRevealDelay(int i) const;
    // The prize stands on the box (raised by half its height) or sits at its centre.
    virtual bool prizeRaised() const { return true; }
    // Box i was tapped and accepted: show its prize.
    virtual void openBox(int i);

    void animatePicksAppear() override { animateBoxAppear(); }
    void enablePicks() override { enableAllBoxes(); }
    void disablePicks() override { disableAllBoxes(); }
    engine::Node* pickNode(int pick) const override;
    float pickPrizeFactor(int pick) const override;
    engine::Vec2 prizePositionFor(int pick, const engine::Node* prize) const override;
    void setPickPrize(int pick, engine::Sprite* prize) override;
    engine::Sprite* pickPrize(int pick) const override;
    void revealUnopenedPicks() override;
};

// Machine kind 4.
class BonusEgyptScene : public BonusBoxScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusEgyptScene>(type); }
};

// Machine kind 1, with the first-play tutorial while GameData::bonusGamesCount is at most 1.
class BonusGreeceScene : public BonusBoxScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusGreeceScene>(type); }

    // ---- the tutorial ----
    void addTutorialLayer(int tag, int unused = 0);
    void tutorTimer(float dt);
    void tutorAction(engine::Ref* sender);
    void removeTutorialLayer();

    engine::MenuItem* tutorialButton = nullptr;
    engine::Sprite* tutorialCharacter = nullptr;
    engine::Sprite* tutorialSpeech = nullptr;
    engine::Sprite* tutorialGlow = nullptr;
    engine::Label* tutorialTapLabel = nullptr;
    double tutorialCountdown = 0;

protected:
    const int* appearanceOrder() const override { return boxIndexSeqGreece; }
    engine::Vec2 boxPosition(int i) const override;
    void afterInterface() override;

private:
    engine::Menu* _tutorialMenu = nullptr;
};

// Machine kind 3: boxes with lids, centred on places measured from the win panel.
class BonusMysticTempleScene : public BonusBoxScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusMysticTempleScene>(type); }

protected:
    const int* appearanceOrder() const override { return boxIndexSeq; }
    engine::Vec2 boxPosition(int i) const override;
    engine::Vec2 boxAnchor() const override { return engine::Vec2(0.5f, 0.5f); }
    engine::Sprite* makeBoxSprite(int i) override;
    bool prizeRaised() const override { return false; }
    void openBox(int i) override;
};

// Machine kind 12: three wigs; the game ends at the frog or after the third paid prize.
class BonusVelvaroScene : public BonusBoxScene {
public:
    static constexpr int kWigCount = 3;
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusVelvaroScene>(type); }

protected:
    const PrizeRules& prizeRules() const override { return kWigPrizeRules; }
    bool usesSceneSheet() const override { return false; }
    void computeScale() override;
    engine::Sprite* makeCallToAction() override;
    int pickTotal() const override { return kWigCount; }
    const int* appearanceOrder() const override;
    engine::Vec2 boxPosition(int i) const override;
    engine::Sprite* makeBoxSprite(int i) override;
    bool scalesPrizeByRow() const override { return false; }
    float endRevealDelay(int i) const override { return 0.01f; }
};

#pragma once
// The palm bonus games: three plants side by side (palms in the jungle village, rose bushes in
// Alice's garden). Each tap on a plant shakes it and lets the prizes of the next stage fall from
// it into the basket, one a second, each paid as it lands; the stage holding the frog ends the
// game. The stages are composed at set-up (StageComposition.h); the plant only decides where the
// prizes fall. The rest is the bonus scene frame.
//
// Timeline of a stage of n items from the tap: the shake, the reveal after 0.3 s, item i lands
// i + 0.6 s after the reveal; the plants take taps again n + 0.2 s after the reveal. The frog ends
// the game 0.8 s after it lands, once the stage's other prizes have landed and been paid too.
#include <array>
#include <string>
#include <vector>

#include "bonus/BonusSceneFrame.h"
#include "bonus/StageComposition.h"

namespace engine {
class MenuItem;
}  // namespace engine

class BonusPalmScene : public BonusSceneFrame {
public:
    static constexpr int kPlants = 3;
    static constexpr int kFrogSpriteTag = 100;
    static constexpr int kWobbleTag = 100;
    static constexpr int kQuestionMarkTagBase = 400;

    bool init(BonusGameType type) override;
    void onExit() override;
    void cleanup() override;

    // ---- the composition ----
    int makeGame();
    void selectGame();
    std::vector<engine::Node*> getPrizesForStage(int stage);
    engine::Node* getFrogNode();

    // ---- the game ----
    void beginAnimations() override;
    void beginAnimationsAction(engine::Node* node);
    void pulseCTA() override;
    void pulseCTAAction(engine::Node* mark);
    void fadeCTA() override;
    void fadeCTAAction(engine::Node* mark);
    void enableAllBoxes(engine::Node* node = nullptr);
    void disableAllBoxes(engine::Node* node = nullptr);
    void palmAction(engine::Ref* sender);
    void palmAction1(engine::Sprite* plant, int k);
    void palmAction2(engine::Node* fruit, engine::Sprite* plant);
    void palmAction3(engine::Node* frog, engine::Node* frogItem);
    void palmAction4(engine::Node* node);
    void makePaymentOrFrog(int value, engine::Node* item);
    void makePaymentOrFrogAction(engine::Node* node);
    void addAndBeginFrogAnimationAt(engine::Node* frogItem);
    std::vector<engine::SpriteFrame*> animationArrayForFrog();
    void gameDone(engine::Ref* sender);

    // Whether the game of this class has ended (cleared at set-up; one scene exists at a time).
    virtual bool& gameOverFlag() const = 0;

    // ---- the record ----
    std::array<engine::Sprite*, kPlants> palms{};
    std::array<engine::MenuItem*, kPlants> palmItems{};
    std::array<engine::Sprite*, kPlants> questionMarks{};
    StageSlots stageSlots{};
    int stageCount = 0;
    int currentStage = 0;
    // The stages the game plays (up to the frog's) and what the selection made of the attempts.
    int playedStages = 0;
    StageSelection::Outcome selection = StageSelection::kLast;

protected:
    // ---- what the two gardens differ in ----
    virtual std::string sheetName() const = 0;        // "bgame5" / "bonus_game"
    virtual std::string plantFrame(int k) const = 0;  // plant k = 0..2
    virtual engine::Vec2 plantAnchor() const = 0;
    virtual engine::Vec2 plantPosition(int k) const = 0;
    virtual float touchHeight() const = 0;  // where the plant's touch item stands, of its height
    virtual void addDecoration() = 0;
    // Alice shows the bush's frame while waiting, and another once a prize has landed from it.
    virtual void plantWaiting(int k) {}
    virtual void plantPaid(engine::Sprite* plant) {}
    virtual bool hasPalmParticles() const = 0;
    virtual bool hasFrogShadow() const = 0;

    bool usesSceneSheet() const override { return false; }
    void loadSceneSheets() override;
    std::string backgroundFile() const override { return sheetName() + "_back.jpg"; }
    engine::Sprite* makeCallToAction() override { return nullptr; }
    void initGameField() override;
    void afterInterface() override;
    void composeGame() override { selectGame(); }
    void animateOpenUpAction(engine::Node* node) override;

private:
    void endAfterFrog();
    int _falling = 0;         // items of the revealed stage still falling
    bool _frogLanded = false;
};

// Machine kind 8: palm trees.
class BonusJungleVillageScene : public BonusPalmScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusJungleVillageScene>(type); }
    static bool gameOver;
    bool& gameOverFlag() const override { return gameOver; }

protected:
    std::string sheetName() const override { return "bgame5"; }
    std::string plantFrame(int k) const override { return "bgame5_palm" + std::to_string(k + 1); }
    engine::Vec2 plantAnchor() const override { return engine::Vec2(0.5f, 0.01f); }
    engine::Vec2 plantPosition(int k) const override;
    float touchHeight() const override { return 0.49f; }
    void addDecoration() override;
    bool hasPalmParticles() const override { return true; }
    bool hasFrogShadow() const override { return true; }
};

// Machine kind 18: rose bushes, against 1136 x 640.
class BonusAliceScene : public BonusPalmScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusAliceScene>(type); }
    static bool gameOver;
    bool& gameOverFlag() const override { return gameOver; }

protected:
    std::string sheetName() const override { return "bonus_game"; }
    std::string plantFrame(int k) const override { return "rose_1" + std::to_string(k + 1); }
    engine::Vec2 plantAnchor() const override { return engine::Vec2(0.5f, 0.0f); }
    engine::Vec2 plantPosition(int k) const override;
    float touchHeight() const override { return 0.5f; }
    void addDecoration() override;
    void plantWaiting(int k) override;
    void plantPaid(engine::Sprite* plant) override;
    bool hasPalmParticles() const override { return false; }
    bool hasFrogShadow() const override { return false; }
    void computeScale() override;
};

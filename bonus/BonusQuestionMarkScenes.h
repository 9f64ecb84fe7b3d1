#pragma once
// The question-mark bonus games: three rows of bobbing question marks shown one after the other
// (four marks, then three, then two); in each row the player taps one mark, which turns into the
// row's coin prize, paid at once, while the untaken marks flash coin piles. The three prizes are
// composed at set-up (composeQuestionMarkGame). The Aladdin cave ends after the third row; the
// ancient volcano brings a statue forward with two discs, the tapped disc flips to x2 or x4, which
// multiplies the win, and the multiplier flies to the win panel.
//
// The volcano's win is built in three steps: the spin's win T divided by 3 at set-up, the three
// rows composed from half or a quarter of that, then x2 or x4 at the disc: close to T / 3.
#include <array>
#include <string>
#include <vector>

#include "bonus/BonusSceneFrame.h"
#include "bonus/StageComposition.h"
#include "engine/ParticleSystem.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

namespace engine {
class Menu;
class MenuItem;
}  // namespace engine

class BonusQuestionMarkScene : public BonusSceneFrame {
public:
    static constexpr int kMarkTagBase = 100;
    static constexpr int kPrizeTagBase = 200;

    ~BonusQuestionMarkScene() override;
    void onExit() override;

    // ---- the composition ----
    void makeGame();
    static std::string getPrizeFrameName(int code);
    static engine::Sprite* getSpriteForPrizeIndex(int code);

    // ---- the rows ----
    void addQmarks(int row);
    void addQmarksAction(engine::Node* mark);
    void touchQmark(engine::Ref* sender);
    void touchQmarkAction(engine::Node* mark, int row);
    void touchQmarkAction1(engine::Node* prize, int row);
    void touchQmarkAction2(engine::Node* mark);
    void touchQmarkAction3(engine::Node* node);
    void touchQmarkAction4(engine::Node* node);
    // The cave's scale of row r's marks (and, read after the row, of its prizes).
    static float getScaleForStage(int row);

    // Set by a tap on a question mark, cleared when a mark of the next row starts to bob.
    virtual bool& tapLockFlag() const = 0;

    // ---- the record ----
    std::array<double, kQuestionRows> prizeAmounts{};
    std::array<int, kQuestionRows> prizeCodes{};
    std::array<double, kQuestionRows> rankedPrizes{};
    int rowIndex = 0;
    float revealDelay = 0;
    bool fourfold = false;
    double base = 0;         // what the rows were composed from
    engine::Menu* rowMenu = nullptr;  // the marks of the current row

protected:
    virtual bool isVolcano() const = 0;
    // The marks of a row: their count, picture, scale and places.
    virtual engine::Sprite* makeMark(int row) = 0;
    virtual engine::Vec2 markPosition(int row, int i) const = 0;
    virtual float tappedMarkScale(const engine::Node* mark) const = 0;
    virtual float rowPrizeScale() const = 0;  // the prize sprite, read after the row
    virtual float coinScale() const = 0;      // the untaken marks' coins
    virtual void finale() = 0;                // after the third row

    bool usesSceneSheet() const override { return false; }
    void initGameField() override;
    void composeGame() override { makeGame(); }
    void animateOpenUpAction(engine::Node* node) override;
    void setWinLabelByCurrrentValue() override;
    void addSceneParticle(const std::string& file, const engine::Vec2& at);
    // Looping effects the scene started (stopped when it leaves).
    std::vector<unsigned int> loopingEffects;
};

// Machine kind 6.
class BonusAncientVolcanoScene : public BonusQuestionMarkScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusAncientVolcanoScene>(type); }
    static bool tapLock;
    bool& tapLockFlag() const override { return tapLock; }
    void cleanup() override;

    // ---- the statue and its discs ----
    void pulseCTA() override;
    void moveStatueToEnd();
    void moveStatueToEndAction(engine::Node* node);
    void moveStatueToEndAction1(engine::Node* node);
    void moveStatueToStart();
    void moveStatueToStartAction(engine::Node* node);
    void diskAction(engine::Ref* sender);
    void diskAction_1(engine::Sprite* disc, engine::Sprite* multiplier);
    void diskAction_2(engine::Node* node);
    void diskAction_3(engine::Sprite* disc, engine::Sprite* multiplier);
    void animateCoinWith(engine::Sprite* multiplier, engine::Sprite* disc);
    void animateCoinWithAction(engine::Node* node);
    void animateCoinWithAction1(engine::Node* node);
    void animateCoinWithAction2(engine::Node* node);
    void animateCoinWithAction3(engine::Node* node, engine::Sprite* disc);
    void animateCoinWithAction4(engine::Node* node);

    engine::Sprite* statue = nullptr;
    engine::Sprite* discLeft = nullptr;
    engine::Sprite* discRight = nullptr;
    std::array<engine::MenuItem*, 2> discItems{};
    engine::Vec2 restPosition, centrePosition;
    std::array<engine::Vec2, 2> discPositions{};
    // The dust while the statue moves (held: it may remove itself once it has burnt out).
    engine::RefPtr<engine::ParticleSystemQuad> shakeDirt;
    engine::RefPtr<engine::Sprite> multiplier;  // x2 or x4, kept until the end
    double dividedTarget = 0;  // T / 3, what the rows were composed from

protected:
    bool isVolcano() const override { return true; }
    void loadSceneSheets() override;
    std::string backgroundFile() const override { return "bgame8_back.jpg"; }
    engine::Sprite* makeCallToAction() override;
    void initGameField() override;
    void composeGame() override;
    engine::Sprite* makeMark(int row) override;
    engine::Vec2 markPosition(int row, int i) const override;
    float tappedMarkScale(const engine::Node*) const override { return 2.5f * sceneScale; }
    float rowPrizeScale() const override { return 1.0f; }
    float coinScale() const override { return sceneScale; }
    void finale() override { moveStatueToEnd(); }

private:
    void startShakeDirt();
    bool _discTaken = false;
    engine::Vec2 _coinPath[3];  // the flight's control points and end, from the multiplier's place
};

// Machine kind 14, against 1136 x 640.
class BonusAladdinCaveScene : public BonusQuestionMarkScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusAladdinCaveScene>(type); }
    static bool tapLock;
    bool& tapLockFlag() const override { return tapLock; }

protected:
    bool isVolcano() const override { return false; }
    void computeScale() override;
    void loadSceneSheets() override { addCoinSheet(); }
    engine::Sprite* makeCallToAction() override { return nullptr; }
    engine::Sprite* makeMark(int row) override;
    engine::Vec2 markPosition(int row, int i) const override;
    float tappedMarkScale(const engine::Node* mark) const override;
    float rowPrizeScale() const override { return getScaleForStage(rowIndex) * sceneScale; }
    float coinScale() const override { return getScaleForStage(rowIndex) * sceneScale; }
    void finale() override;
};

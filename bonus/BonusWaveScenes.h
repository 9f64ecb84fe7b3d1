#pragma once
// The wave bonus games: three pieces (beach stones on Sand Dollar Beach, machine kind 9; cups in
// BeautyAndBeast, kind 17) are dragged onto three of the eight cells of a 2 x 4 field. When the
// third lies down, the stage's three slots (StageComposition.h) go under the occupied cells in
// row-major order, the big wave (or the cover over the table) passes, every cell shows what it
// holds and the occupied cells pay their prizes one after another; the last stage holds the frog,
// which ends the game. The rest is the bonus scene frame.
//
// Timeline of a stage from the third drop: the wave 1.8 s up and 1.8 s back (the cover 0.4 s
// closing, 0.6 s opening), then payment k at 0.5 + 0.6 k s, each counted up from 0.5 s after it
// starts; the next stage (or the end, 0.8 s later) 1.8 s after the last entry's delay.
#include <array>
#include <string>

#include "bonus/BonusSceneFrame.h"
#include "bonus/StageComposition.h"
#include "engine/Geometry.h"

namespace engine {
class Animation;
class ParticleSystemQuad;
class Sprite;
class Touch;
}  // namespace engine

class BonusWaveScene : public BonusSceneFrame {
public:
    static constexpr int kPieces = 3;
    static constexpr int kColumns = 4;
    static constexpr int kRows = 2;
    static constexpr int kCells = kColumns * kRows;
    static constexpr int kPrizeTag = 100;
    static constexpr int kShadowTag = 1;
    static constexpr int kFreeCell = -1;

    bool init(BonusGameType type) override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    void cleanup() override;

    // ---- the field and the pieces ----
    void initBegin() override;
    virtual void addPieces() = 0;  // addStones / addCups
    void initGameField() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    // ---- a stage ----
    void runNextScenario();
    void setGameFieldByScenario(int stage);
    virtual void beginBigWave() = 0;
    void showPrizes();
    void showPrizesAction(engine::Node* cell, int row, int column);
    void addPSForPrize(engine::Sprite* cell);
    void addPSForFrog(engine::Sprite* cell);
    void continueAfterBigWave();
    void continueAfterBigWaveAction1(engine::Node* prize, double amount);
    void continueAfterBigWaveAction2(engine::Node* prize, double from, double total);
    void continueAfterBigWaveAction3(engine::Node* node, engine::Sprite* cell);
    void continueAfterBigWaveAction4(engine::Node* node);
    void continueAfterBigWaveAction5(engine::Node* node);
    void nextStage();
    void fadeOutPrizes();
    void addAndBeginFrogAnimationAt(engine::Sprite* cell);
    void removeAction1(engine::Node* animatedFrog, engine::Sprite* stillFrog);

    // ---- the call-to-action ----
    virtual void pulseCTA(engine::Node* node);
    void stopCTA(engine::Node* node);
    void fadeCTA() override;
    void pulseCTA() override;

    // The cell of a row-major index (c + 4 r), its index of (column, row), and whether it is free.
    static int cellIndex(int column, int row) { return column + kColumns * row; }
    bool cellFree(int cell) const { return cell >= 0 && cell < kCells && cellPiece[cell] == kFreeCell; }
    // The first free cell in row-major order whose drop rectangle meets the rectangle, or -1.
    int freeCellMeeting(const engine::Rect& box) const;
    // The cells that hold a piece.
    int occupiedCells() const;
    // A piece's placed flag (0 in its set's home, 1 once on a cell).
    int piecePlacedFlag(int piece) const { return piece >= 0 && piece < kPieces ? piecePlaced[piece] : 0; }

    // ---- the record ----
    std::array<engine::Sprite*, kPieces> pieces{};
    std::array<engine::Vec2, kPieces> pieceHomes{};
    int selectedPiece = 0;  // 0 none; 1..3 piece 0..2 in hand
    std::array<engine::Sprite*, kCells> fieldCells{};
    std::array<engine::Rect, kCells> cellRects{};
    std::array<int, kCells> cellPiece{};
    std::array<int, kCells> cellPrize{};
    StageSlots stageSlots{};
    int stageCount = 0;
    int currentStage = 0;
    // The stages the scene plays (its stage count, at least one) and the selection's outcome.
    int playedStages = 0;
    StageSelection::Outcome selection = StageSelection::kLast;

protected:
    // ---- what the two scenes differ in ----
    virtual const char* sheetName() const = 0;  // "bg1" / "bonus_game"
    virtual void layOutField() = 0;              // the reference picture and the eight cells
    virtual engine::Vec2 placedPosition(const engine::Rect& cell) const;
    virtual bool hidesCellsWhenFreed() const { return true; }
    virtual bool showsStars() const { return true; }
    virtual void pieceTaken(engine::Sprite* piece) {}
    virtual void pieceWentHome(engine::Sprite* piece) {}
    virtual void afterPayments() {}
    virtual void stopBackground() {}
    virtual int panelZOrder() const { return 0; }

    bool usesSceneSheet() const override { return false; }
    void loadSceneSheets() override;
    void composeGame() override;
    void animateOpenUpAction(engine::Node* node) override;
    // A piece that is made: scale s, flag 0, tag i, at z-order z and the point; home kept.
    void placePiece(int i, engine::Sprite* piece, int z, const engine::Vec2& at);
    void removePieces();
    void addCell(int index, engine::Sprite* cell);

    std::array<int, kPieces> piecePlaced{};
    float pieceZ(int i) const;

private:
    engine::Vec2 touchPoint(const std::vector<engine::Touch*>& touches) const;
};

// Machine kind 9: three beach stones, the big wave.
class BonusBlueLagoonScene : public BonusWaveScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusBlueLagoonScene>(type); }

    void addPieces() override { addStones(); }
    void addStones();
    void beginBigWave() override;
    void beginBigWaveAction(engine::Node* wave);
    void beginBigWaveAction1(engine::Node* wave);
    void hideStaticWaves();
    void showStaticWaves();
    void runStaticWaveUp(engine::Node* wave);
    void runStaticWaveDown(engine::Node* wave);
    using BonusWaveScene::pulseCTA;
    void pulseCTA(engine::Node* node) override;
    void fadeCTA() override;

    engine::Sprite* gridSprite = nullptr;
    engine::Sprite* staticWaveLeft = nullptr;
    engine::Sprite* staticWaveRight = nullptr;
    std::array<engine::Sprite*, 4> bigWaveElements{};
    engine::ParticleSystemQuad* bubbleParticle = nullptr;

protected:
    const char* sheetName() const override { return "bg1"; }
    std::string backgroundFile() const override { return "bg1_back.jpg"; }
    engine::Sprite* makeCallToAction() override;
    void layOutField() override;
    void afterPayments() override { showStaticWaves(); }
    void stopBackground() override;
};

// Machine kind 17: three cups on a table under a cover, against 1136 x 640.
class BonusBeautyScene : public BonusWaveScene {
public:
    static engine::Scene* scene(BonusGameType type) { return makeScene<BonusBeautyScene>(type); }

    void addPieces() override { addCups(); }
    void addCups();
    void beginBigWave() override;
    // A cover animation of the frames "cover_%d.png" first..last, 0.1 s each, played once.
    static engine::Animation* createCoverAnimation(int first, int last);

    engine::Sprite* tableSprite = nullptr;
    engine::Sprite* coverSprite = nullptr;

protected:
    const char* sheetName() const override { return "bonus_game"; }
    std::string backgroundFile() const override { return "bg_back.jpg"; }
    engine::Sprite* makeCallToAction() override;
    void computeScale() override { scaleAgainst(1136, 640); }
    void layOutField() override;
    engine::Vec2 placedPosition(const engine::Rect& cell) const override;
    bool hidesCellsWhenFreed() const override { return false; }
    bool showsStars() const override { return false; }
    int panelZOrder() const override { return 200; }
    void pieceTaken(engine::Sprite* piece) override;
    void pieceWentHome(engine::Sprite* piece) override;
};

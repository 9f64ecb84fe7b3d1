// The wave scenes live, with the local server's zips of their locations: the drops onto the field
// (row-major slots, the first free cell, home again, placed pieces kept), the payment's timeline,
// the frog's place, the cups' cells, and both scenes played through the composition's cases.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "BonusTestSupport.h"
#include "bonus/BonusWaveScenes.h"
#include "bonus/StageComposition.h"
#include "engine/Sprite.h"

using namespace bonustest;

namespace {

constexpr int kSandDollarRow = 10;  // BonusBlueLagoonScene
constexpr int kBeautyRow = 15;      // BonusBeautyScene

class BonusWaveSceneTest : public BonusSceneTest {
protected:
    bool stepUntil(const std::function<bool()>& done, double seconds) {
        const double start = harness.director()->getTotalTime();
        while (!done()) {
            if (harness.director()->getTotalTime() - start > seconds) return false;
            harness.step();
        }
        return true;
    }
    void stepFor(double seconds) {
        const double start = harness.director()->getTotalTime();
        while (harness.director()->getTotalTime() - start < seconds - 1e-6) harness.step();
    }

    BonusWaveScene* openWave(int row, double target) {
        record.bonusGameWin = target;
        record.currentBet = 100;
        writeServerZip(row);
        BonusWaveScene* wave = open<BonusWaveScene>(row);
        if (!wave || !stepUntil([wave] { return wave->phase == BonusSceneFrame::kPhaseWaiting; }, 5)) return nullptr;
        stepFor(0.3);
        return wave;
    }

    static engine::Vec2 world(BonusWaveScene* wave, const engine::Vec2& p) { return wave->convertToWorldSpace(p); }
    static engine::Vec2 cellCentre(BonusWaveScene* wave, int cell) {
        const engine::Rect& r = wave->cellRects[cell];
        return world(wave, engine::Vec2(r.getMidX(), r.getMidY()));
    }
    // Piece i dragged to the scene point and let go there.
    void drop(BonusWaveScene* wave, int i, const engine::Vec2& to) {
        harness.touchDown(world(wave, wave->pieces[i]->getPosition()));
        harness.touchMove(world(wave, to));
        harness.touchUp(world(wave, to));
        stepFor(0.3);
    }
    void dropOnCell(BonusWaveScene* wave, int i, int cell) {
        const engine::Rect& r = wave->cellRects[cell];
        drop(wave, i, engine::Vec2(r.getMidX(), r.getMidY()));
    }
};

TEST_F(BonusWaveSceneTest, SlotsGoToTheOccupiedCellsInRowMajorOrderAndDropsTakeTheFirstFreeCell) {
    BonusWaveScene* wave = openWave(kSandDollarRow, 8000);
    ASSERT_TRUE(wave);
    wave->stageSlots[0] = {4, 5, 6};
    const engine::Rect a = wave->cellRects[BonusWaveScene::cellIndex(1, 0)];
    const engine::Rect b = wave->cellRects[BonusWaveScene::cellIndex(2, 0)];

    // Over two free cells at once: the first in row-major order takes it.
    drop(wave, 0, engine::Vec2((a.getMaxX() + b.getMinX()) / 2, a.getMidY()));
    EXPECT_EQ(wave->cellPiece[BonusWaveScene::cellIndex(1, 0)], 0);
    EXPECT_EQ(wave->piecePlacedFlag(0), 1);
    // A placed piece ignores touches.
    const engine::Vec2 placed = wave->pieces[0]->getPosition();
    drop(wave, 0, engine::Vec2(wave->cellRects[7].getMidX(), wave->cellRects[7].getMidY()));
    EXPECT_EQ(wave->pieces[0]->getPosition(), placed);
    EXPECT_EQ(wave->selectedPiece, 0);
    // Over the occupied cell and a free one: the free one.
    drop(wave, 1, engine::Vec2((a.getMaxX() + b.getMinX()) / 2, a.getMidY()));
    EXPECT_EQ(wave->cellPiece[BonusWaveScene::cellIndex(2, 0)], 1);
    // Over occupied cells only, or off the field: home again.
    const engine::Vec2 home = wave->pieceHomes[2];
    drop(wave, 2, engine::Vec2(a.getMidX(), a.getMidY()));
    EXPECT_EQ(wave->pieces[2]->getPosition(), home);
    EXPECT_EQ(wave->piecePlacedFlag(2), 0);
    drop(wave, 2, engine::Vec2(20, winSize.height - 20));
    EXPECT_EQ(wave->pieces[2]->getPosition(), home);
    EXPECT_EQ(wave->occupiedCells(), 2);
    // The free cells are dark; the cells that took a piece stay lit.
    for (int i = 0; i < BonusWaveScene::kCells; ++i)
        EXPECT_EQ(wave->fieldCells[i]->getOpacity(), wave->cellFree(i) ? 0 : 255) << i;

    // The last piece on (0, 0) gets slot 0: the order of placing does not count.
    dropOnCell(wave, 2, BonusWaveScene::cellIndex(0, 0));
    EXPECT_EQ(wave->cellPrize[BonusWaveScene::cellIndex(0, 0)], 4);
    EXPECT_EQ(wave->cellPrize[BonusWaveScene::cellIndex(1, 0)], 5);
    EXPECT_EQ(wave->cellPrize[BonusWaveScene::cellIndex(2, 0)], 6);
    EXPECT_EQ(wave->phase, BonusSceneFrame::kPhaseRevealing);
    for (int i = 0; i < BonusWaveScene::kCells; ++i) {
        // Free cells hold decorations that never pay.
        if (wave->cellFree(i)) {
            EXPECT_GE(wave->cellPrize[i], 0);
            EXPECT_LE(wave->cellPrize[i], 6);
        }
    }
    EXPECT_EQ(played("sound/bonus1-putstone.mp3"), 3);
}

TEST_F(BonusWaveSceneTest, PaymentsComeEverySixTenthsAndTheFrogLastInTheLastStage) {
    BonusWaveScene* wave = openWave(kSandDollarRow, 8000);
    ASSERT_TRUE(wave);
    wave->prizeLadder = {0, 100, 300, 400, 500, 800, 1300};
    wave->stageCount = 2;
    wave->stageSlots[0] = {0, 0, 0};
    wave->stageSlots[1] = {kStageFrog, 1, 2};
    const int newRound = played("sound/bonus1-newround.mp3");

    // A stage without prizes goes on 2.3 s after its payment step starts.
    for (int i = 0; i < 3; ++i) dropOnCell(wave, i, i);
    ASSERT_EQ(wave->occupiedCells(), 3);
    ASSERT_TRUE(stepUntil([wave] { return wave->phase == BonusSceneFrame::kPhasePaying; }, 6));
    stepFor(2.25);
    EXPECT_EQ(played("sound/bonus1-newround.mp3"), newRound);
    stepFor(0.1);
    EXPECT_EQ(played("sound/bonus1-newround.mp3"), newRound + 1);
    EXPECT_DOUBLE_EQ(wave->displayedWin, 0);
    EXPECT_EQ(wave->currentStage, 1);
    stepFor(0.3);

    // A win with a fraction: each count-up starts from it as it stands.
    wave->displayedWin = 0.25;
    // The last stage: frog on (2, 0), prizes 100 on (3, 0) and 300 on (3, 1), in row-major order.
    const int cells[] = {7, 3, 2};
    for (int i = 0; i < 3; ++i) dropOnCell(wave, i, cells[i]);
    ASSERT_EQ(wave->occupiedCells(), 3);
    ASSERT_TRUE(stepUntil([wave] { return wave->phase == BonusSceneFrame::kPhasePaying; }, 6));
    // The win is booked at once; the labels rise at 0.5 and 1.1 s, the count-ups start 0.5 s later.
    EXPECT_DOUBLE_EQ(wave->displayedWin, 400.25);
    const int reveals = played("sound/bonus1-revealprize.mp3");
    stepFor(0.45);
    EXPECT_EQ(played("sound/bonus1-revealprize.mp3"), reveals);
    stepFor(0.1);
    EXPECT_EQ(played("sound/bonus1-revealprize.mp3"), reveals + 1);
    stepFor(0.5);
    EXPECT_EQ(played("sound/bonus1-revealprize.mp3"), reveals + 1);
    const BonusSceneFrame::CountUpState& count = BonusSceneFrame::countUpState;
    EXPECT_GT(count.current, 0.25);
    EXPECT_DOUBLE_EQ(count.target, 100.25);
    EXPECT_NEAR(count.increment * count.steps, 100, 1e-9);
    stepFor(0.1);
    EXPECT_EQ(played("sound/bonus1-revealprize.mp3"), reveals + 2);
    // The frog after both prizes, at 1.7 s.
    EXPECT_EQ(played("sound/lucky-failure.mp3"), 0);
    stepFor(0.6);
    EXPECT_EQ(played("sound/lucky-failure.mp3"), 1);
    // The end: 0.6 + 1.8 + 0.8 s after the frog's delay the curtains close.
    stepFor(3.1);
    EXPECT_DOUBLE_EQ(BonusSceneFrame::countUpState.current, 400.25);
    EXPECT_EQ(played("sound/quenara_doors_close.mp3"), 0);
    stepFor(0.1);
    EXPECT_EQ(played("sound/quenara_doors_close.mp3"), 1);
    ASSERT_TRUE(stepUntil([this] { return harness.runningScene() == base && !harness.director()->getNextScene(); }, 5));
}

TEST_F(BonusWaveSceneTest, TheCupsCellsShowUntilTheFirstDrag) {
    BonusWaveScene* wave = openWave(kBeautyRow, 8000);
    ASSERT_TRUE(wave);
    for (int i = 0; i < BonusWaveScene::kCells; ++i) EXPECT_EQ(wave->fieldCells[i]->getOpacity(), 255) << i;
    engine::Node* shadow = wave->pieces[0]->getChildByTag(BonusWaveScene::kShadowTag);
    ASSERT_TRUE(shadow);
    harness.touchDown(world(wave, wave->pieces[0]->getPosition()));
    EXPECT_FALSE(shadow->isVisible());
    harness.touchMove(cellCentre(wave, 3));
    for (int i = 0; i < BonusWaveScene::kCells; ++i) EXPECT_EQ(wave->fieldCells[i]->getOpacity(), i == 3 ? 255 : 0) << i;
    harness.touchUp(cellCentre(wave, 3));
    stepFor(0.3);
    EXPECT_EQ(wave->cellPiece[3], 0);
    EXPECT_FALSE(shadow->isVisible());
    const engine::Rect& r = wave->cellRects[3];
    EXPECT_EQ(wave->pieces[0]->getPosition(), engine::Vec2(r.origin.x + 0.6f * r.size.width, r.getMidY()));
    // A cup that goes home shows its shadow again.
    engine::Node* other = wave->pieces[1]->getChildByTag(BonusWaveScene::kShadowTag);
    drop(wave, 1, engine::Vec2(20, winSize.height - 20));
    EXPECT_TRUE(other->isVisible());
}

TEST_F(BonusWaveSceneTest, EachScenePlayedThroughCreditsExactlyWhatItPaid) {
    struct Case {
        const char* what;
        int row;
        double target;
        bool fallback;  // no attempt kept: the stage count stays 0 and one stage is played
    };
    const Case cases[] = {
        {"stones", kSandDollarRow, 8000, false},
        {"cups", kBeautyRow, 8000, false},
        {"stones, T = 0", kSandDollarRow, 0, true},
        {"cups, T = 0", kBeautyRow, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::Random::seed(99);
        BonusWaveScene* wave = openWave(c.row, c.target);
        ASSERT_TRUE(wave);
        EXPECT_EQ(wave->stageCount == 0, c.fallback);
        const double composed = record.bonusGameWin;
        EXPECT_DOUBLE_EQ(composed, stagePrizeSum(wave->stageSlots, wave->prizeLadder, wave->playedStages));
        ASSERT_TRUE(stepUntil(
            [&] {
                tapBonusDrag(nullptr);
                return harness.runningScene() == base && !harness.director()->getNextScene();
            },
            90));
        EXPECT_EQ(wave->currentStage, wave->playedStages);
        EXPECT_DOUBLE_EQ(wave->displayedWin, composed);
        EXPECT_DOUBLE_EQ(record.bonusGameWin, composed);
        opened.reset();
    }
}

}  // namespace

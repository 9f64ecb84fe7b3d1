// The question-mark scenes live on the local server's zips, opened as the wheel opens them and
// played by tapping a mark a row (and the volcano's disc) as a player would: each row pays its own
// amount whatever its coin shows, the volcano's T / 3 and its x2 or x4, one tap a row, the cave's
// end 1.5 s after its last count-up.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BonusTestSupport.h"
#include "StageTestSupport.h"
#include "bonus/BonusQuestionMarkScenes.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"

using namespace bonustest;
using stagetest::StageDraws;

namespace {

// Drives the cave and volcano scenes with scripted draws and real taps, then compares sounds,
// sprites and payments with expected values. Each test stages the zip, the record and the draws
// through openMarks before the scene is built. It then takes three rows, waiting for a tappable
// mark, checking the layout, tapping and stepping the clock. The shared record carries the target
// in and the win out, so it is read again after opening and after the end. playThrough finishes
// whatever the rows leave.
class QuestionMarkSceneTest : public BonusSceneTest {
protected:
    BonusQuestionMarkScene* openMarks(int kind, double target, double bet, const std::vector<double>& draws) {
        const int row = locationIndexForId(kind);
        writeServerZip(row);
        record.bonusGameWin = target;
        record.currentBet = bet;
        // The member keeps the scripted draws alive after this function returns; each call
        // replaces the previous script.
        stageDraws = std::make_unique<StageDraws>(draws);
        BonusSceneFrame::compositionDraws = stageDraws->source();
        return open<BonusQuestionMarkScene>(row);
    }
    // Steps until the current row takes a tap; the mark a player taps.
    engine::MenuItem* waitForRow(BonusQuestionMarkScene* scene, double seconds = 4) {
        const double start = harness.director()->getTotalTime();
        engine::MenuItem* mark = nullptr;
        while (!(mark = nextBonusTap()) && harness.director()->getTotalTime() - start < seconds) harness.step();
        return mark;
    }
    std::unique_ptr<StageDraws> stageDraws;
};

// Every mark of the current row stands inside the window, apart from the others at its middle.
void expectRowInsideAndApart(const BonusQuestionMarkScene* scene, size_t count) {
    const engine::Rect window(0, 0, winSize.width, winSize.height);
    ASSERT_NE(scene->rowMenu, nullptr);
    // Boxes are in the menu's own space and are compared with the window unconverted, which
    // assumes a menu at the window's origin.
    const auto& marks = scene->rowMenu->getChildren();
    EXPECT_EQ(marks.size(), count);
    for (engine::Node* m : marks) {
        const engine::Rect r = m->getBoundingBox();
        EXPECT_TRUE(window.containsPoint(r.origin) && window.containsPoint(engine::Vec2(r.getMaxX(), r.getMaxY())))
            << r.origin.x << ", " << r.origin.y << " size " << r.size.width << " x " << r.size.height;
        for (engine::Node* other : marks) {
            if (other != m) {
                // Only the middle is tested against the other boxes, so marks may overlap at their
                // edges.
                EXPECT_FALSE(other->getBoundingBox().containsPoint(engine::Vec2(r.getMidX(), r.getMidY())));
            }
        }
    }
}

TEST_F(QuestionMarkSceneTest, EachRowPaysItsOwnAmountAndTheScenePaysTheWinItLeaves) {
    struct Case {
        const char* what;
        int kind;
        double target, bet;
        std::vector<double> draws;
        // What each row adds to the displayed win, before any multiplier.
        std::array<double, 3> rows;
        std::array<const char*, 3> coins;
        const char* multiplier;  // the volcano's, else null
        double win;
    };
    // The cave splits its target in fifths: 3000 gives 600 + 1200 + 1200. With x4 the volcano's
    // rows share 12000 / 4 = 3000 as 600 + 600 + 1800; with x2 they share 6000 as 1200 + 1200 +
    // 3600.
    const Case cases[] = {
        {"cave, (a, b, b): the third row shows a lower coin and still pays b", kMachineArabianNight, 3000, 50, {0.0, 0.99},
         {600, 1200, 1200}, {"coins5", "coins6", "coins5"}, nullptr, 3000},
        {"cave, (b, b, a)", kMachineArabianNight, 10000, 100, {0.99, 0.99}, {4000, 4000, 2000},
         {"coins6", "coins5", "coins5"}, nullptr, 10000},
        {"volcano x4: T / 3 = 12000, rows from a quarter of it", kMachineTreasureMountain, 36000, 100, {0.2, 0.0, 0.0},
         {600, 600, 1800}, {"coins5", "coins5", "coins6"}, "bgame8_x4", 12000},
        {"volcano x2: rows from half of it", kMachineTreasureMountain, 36000, 100, {0.7, 0.0, 0.0},
         {1200, 1200, 3600}, {"coins5", "coins5", "coins6"}, "bgame8_x2", 12000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sound counts are compared per case, so they must restart from zero here.
        engine::AudioEngine::getInstance()->reset();
        engine::PlaceholderMissRecorder misses;
        BonusQuestionMarkScene* scene = openMarks(c.kind, c.target, c.bet, c.draws);
        ASSERT_NE(scene, nullptr);
        // The streamed front() is evaluated only on failure, when the list is not empty.
        EXPECT_TRUE(scene->missingAssets.empty()) << scene->missingAssets.front();
        EXPECT_EQ(scene->prizeAmounts, c.rows);
        // After opening, the record holds the rows' sum alone: 3000 in the x4 case, against the
        // 12000 expected at the end.
        EXPECT_DOUBLE_EQ(record.bonusGameWin, c.rows[0] + c.rows[1] + c.rows[2]);

        double paid = 0;
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE("row " + std::to_string(row));
            engine::MenuItem* mark = waitForRow(scene);
            ASSERT_NE(mark, nullptr);
            // The rows hold 4, 3 and 2 marks.
            expectRowInsideAndApart(scene, 4 - row);
            ASSERT_TRUE(tapMenuItem(mark));
            harness.stepSeconds(1.0);
            paid += c.rows[row];
            // A second after the tap the running total is complete: 600, 1800, then 3000 in the
            // first case.
            EXPECT_DOUBLE_EQ(scene->displayedWin, paid);
            auto* prize = dynamic_cast<engine::Sprite*>(scene->getChildByTag(BonusQuestionMarkScene::kPrizeTagBase + row));
            ASSERT_NE(prize, nullptr);
            EXPECT_EQ(prize->getSpriteFrameName(), c.coins[row]);
        }
        ASSERT_TRUE(playThrough()) << BonusSceneFrame::phaseName(scene->phase);
        EXPECT_DOUBLE_EQ(record.bonusGameWin, c.win);
        EXPECT_DOUBLE_EQ(scene->displayedWin, c.win);
        EXPECT_EQ(scene->winLabel ? scene->winLabel->getString() : "", numberWithCommas(c.win));
        auto* volcano = dynamic_cast<BonusAncientVolcanoScene*>(scene);
        // The scene's type must agree with the table: a multiplier is expected exactly when the
        // volcano was opened.
        EXPECT_EQ(volcano != nullptr, c.multiplier != nullptr);
        if (volcano) {
            ASSERT_TRUE(volcano->multiplier);
            EXPECT_EQ(volcano->multiplier->getSpriteFrameName(), c.multiplier);
            EXPECT_DOUBLE_EQ(volcano->dividedTarget, c.target / 3);
        }
        // One reveal for each row, and a fourth for the volcano's multiplier.
        EXPECT_EQ(played("sound/bonus1-revealprize.mp3"), 3 + (volcano ? 1 : 0));
        EXPECT_EQ(played("sound/quenara_doors_close.mp3"), 1);
        EXPECT_TRUE(misses.empty()) << misses.describe();
    }
}

// One tap a row: a second tap before the next row bobs does nothing; the cave ends 1.5 s after the
// third row's last step.
TEST_F(QuestionMarkSceneTest, OneTapARowAndTheCavesEnd) {
    BonusQuestionMarkScene* scene = openMarks(kMachineArabianNight, 3000, 50, {0.0, 0.99});
    ASSERT_NE(scene, nullptr);
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        engine::MenuItem* mark = waitForRow(scene);
        ASSERT_NE(mark, nullptr);
        expectRowInsideAndApart(scene, 4 - row);
        const auto& marks = scene->rowMenu->getChildren();
        engine::Menu* menu = scene->rowMenu;
        // Picks index 1 of 4, 2 of 3, then 1 of 2; the modulo keeps it within the shrinking row.
        engine::MenuItem* second = dynamic_cast<engine::MenuItem*>(marks[(scene->rowIndex + 1) % marks.size()]);
        ASSERT_TRUE(tapMenuItem(mark));
        EXPECT_TRUE(scene->tapLockFlag());
        // The index moves on at the tap itself, before the prize is paid.
        EXPECT_EQ(scene->rowIndex, row + 1);
        harness.stepSeconds(0.1);
        // The row's menu was noted before the tap, so the second tap is made only while that mark
        // still belongs to it.
        if (second && second->getParent() == menu) tapMenuItem(second);
        EXPECT_EQ(scene->rowIndex, row + 1);
        // Sounds are not reset between rows here, so a second accepted tap would push this count
        // past row + 1.
        EXPECT_EQ(played("sound/bonus1-takestone.mp3"), row + 1);
        if (row == 2) {
            // Takes off the 0.1 s stepped since the tap, so the delay is measured from the tap.
            const double tap = harness.director()->getTotalTime() - 0.1;
            while (played("sound/quenara_doors_close.mp3") == 0 && harness.director()->getTotalTime() - tap < 5)
                harness.step();
            // The end is due 2.8 s after the tap, give or take two and a half frames.
            EXPECT_NEAR(harness.director()->getTotalTime() - tap, 1.3 + 1.5, 2.5 / 60);
            EXPECT_DOUBLE_EQ(scene->displayedWin, 3000);
        }
    }
    ASSERT_TRUE(playThrough());
}

}  // namespace

// The pay-table window: the page count and the order of its pages, the titles and rule texts by
// the play modes, the symbol payouts' order and texts, the payline cells, and the window itself:
// its pages, arrows that wrap round, and swipes that turn the page or slide back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/SpriteFrameCache.h"
#include "slot/GameControllerView.h"
#include "slot/math/LineEvaluation.h"
#include "slot/math/VorskDistribution.h"
#include "slot/panels/PayTable.h"
#include "slot/panels/PayTableRules.h"
#include "tests/slot/PanelTestFixture.h"

namespace {

// Bet steps of the given sizes, with distinct patterns.
std::vector<std::vector<std::string>> steps(std::initializer_list<int> sizes) {
    std::vector<std::vector<std::string>> out;
    // Runs on across the steps instead of restarting, so the second step continues where the first
    // one ended.
    int n = 0;
    for (int size : sizes) {
        std::vector<std::string> step;
        for (int i = 0; i < size; ++i, ++n) {
            // The pair (a, b) counts through 4 x 4 combinations: n = 0 gives "1-1-1-1-1" and n = 6
            // gives "3-2-3-2-3". After sixteen patterns the cycle starts again, which does not
            // matter to tests that look at counts and line numbers.
            const char a = static_cast<char>('1' + n % 4), b = static_cast<char>('1' + (n / 4) % 4);
            step.push_back(std::string{a, '-', b, '-', a, '-', b, '-', a});
        }
        out.push_back(step);
    }
    return out;
}

// Looks at direct children only and keeps their order, so the result also shows the order in which
// the labels were added.
std::vector<std::string> labelTexts(engine::Node* node) {
    std::vector<std::string> out;
    for (engine::Node* child : node->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child)) out.push_back(label->getString());
    return out;
}

}  // namespace

// A payline page holds sixteen lines and a started page counts in full: 20 lines need 2 pages, 40
// need 3 (16 + 16 + 8), 16 just fit one and 17 need a second.
TEST(PayTableRules, PageCount) {
    struct Case {
        std::vector<std::vector<std::string>> patterns;
        int paylinePages;
    } cases[] = {
        {{}, 0}, {steps({5, 5, 5, 5}), 2}, {steps({10, 10, 10, 10}), 3}, {steps({16}), 1}, {steps({16, 1}), 2}, {steps({3}), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panels::paylinePageCount(c.patterns), c.paylinePages);
        // The two extra pages are the rules and the symbol payouts, which are there even with no
        // lines at all.
        EXPECT_EQ(panels::payTablePageCount(c.patterns), c.paylinePages + 2);
    }
    const auto all = panels::allLinePatterns(steps({2, 3}));
    ASSERT_EQ(all.size(), 5u);
    // Index 2 is the first pattern of the second step, as the first step holds two. Calling steps
    // again is fine because it yields the same patterns each time.
    EXPECT_EQ(all[2], steps({2, 3})[1][0]);  // bet steps in order
}

// The arguments are page, step and page count. Going back from page 0 must give 3, where a plain
// remainder would give -1, and a count of 0 must give 0 instead of dividing by zero.
TEST(PayTableRules, PagesWrapRound) {
    EXPECT_EQ(panels::wrapPage(3, 1, 4), 0);
    EXPECT_EQ(panels::wrapPage(0, -1, 4), 3);
    EXPECT_EQ(panels::wrapPage(1, 1, 4), 2);
    EXPECT_EQ(panels::wrapPage(0, 1, 0), 0);
}

TEST(PayTableRules, TitlesAndRuleTextsByPlayMode) {
    EXPECT_EQ(panels::payTableTitle(0, 0), "GAME RULES: All WINS MUST BE LEFT ALIGNED");
    EXPECT_EQ(panels::payTableTitle(0, 1), "GAME RULES: All WINS MUST BE LEFT OR RIGHT ALIGNED");
    EXPECT_EQ(panels::payTableTitle(0, 2), "GAME RULES: SYMBOLS ANYWHERE ON PAYLINE WIN");
    EXPECT_EQ(panels::payTableTitle(1, 1), "SYMBOL PAYOUTS");
    EXPECT_EQ(panels::payTableTitle(2, 1), "PAYLINES");
    // Every page from index 2 on shares the payline title, so a page number far along needs no
    // entry of its own.
    EXPECT_EQ(panels::payTableTitle(5, 0), "PAYLINES");
    // The rule texts are matched by the fragment that differs between modes, so the rest of the
    // wording can change without breaking the test.
    EXPECT_NE(panels::freeSpinsRuleText(1).find("AT MAX BET"), std::string::npos);
    EXPECT_NE(panels::freeSpinsRuleText(2).find("ANYWHERE ON THE REELS WILL"), std::string::npos);
    EXPECT_NE(panels::freeSpinsRuleText(0).find("ON A PAYLINE"), std::string::npos);
    EXPECT_NE(panels::bonusRuleText(1).find("AT MAX BET"), std::string::npos);
    EXPECT_NE(panels::bonusRuleText(0).find("ON A PAYLINE"), std::string::npos);
    EXPECT_NE(panels::wildRuleText(1).find("ALL POSSIBLE WILD WIN COMBINATIONS"), std::string::npos);
    EXPECT_NE(panels::wildRuleText(0).find("ONLY THE HIGHEST WIN"), std::string::npos);
}

TEST(PayTableRules, SymbolPayoutTextsAndOrder) {
    PayoutTable payouts;
    payouts.setRow(2, {0, 0, 5, 10, 50});
    // The five values are for one to five of a kind. The text starts at three and drops fractions,
    // so 2.7 is shown as 2x.
    payouts.setRow(0, {0, 0.5, 2.7, 4, 8});
    EXPECT_EQ(panels::symbolPayoutText(payouts, 2), "3 - 5x\n4 - 10x\n5 - 50x\n");
    EXPECT_EQ(panels::symbolPayoutText(payouts, 0), "3 - 2x\n4 - 4x\n5 - 8x\n");  // 0.5 truncates to 0
    EXPECT_EQ(panels::symbolPayoutText(payouts, 7), "");                         // no row
    // The score weights the shorter wins more: three of a kind counts three times, four twice and
    // five once, here 15 + 20 + 50 = 85.
    EXPECT_DOUBLE_EQ(panels::symbolPayoutScore(payouts, 2), 5 * 3 + 10 * 2 + 50 * 1);

    // Scores 85 (symbol 2), 18.6 (symbol 0), 0 for the rest; then symbols 6 and 8 tie above both.
    EXPECT_EQ(panels::symbolPayoutOrder(payouts), (std::vector<int>{2, 0, 1, 3, 4, 5, 6, 7, 8}));
    // Each new row scores 100 * 3 = 300, well above the 85 of symbol 2, which moves the two
    // earlier leaders to places 2 and 3.
    payouts.setRow(6, {0, 0, 100, 0, 0});
    payouts.setRow(8, {0, 0, 100, 0, 0});
    const std::vector<int> order = panels::symbolPayoutOrder(payouts);
    ASSERT_EQ(order.size(), 9u);
    EXPECT_EQ(order[2], 2);
    EXPECT_EQ(order[3], 0);
    // Symbols 6 and 8 score the same, so either order between them is accepted.
    EXPECT_TRUE((order[0] == 6 && order[1] == 8) || (order[0] == 8 && order[1] == 6));
}

// The result has five entries whatever the input: a 9 is outside rows 1 to 4, "x" is no digit and
// the missing reels have no text, and each of these becomes 0.
TEST(PayTableRules, PatternRows) {
    EXPECT_EQ(panels::patternRows("1-2-3-2-1"), (std::vector<int>{1, 2, 3, 2, 1}));
    EXPECT_EQ(panels::patternRows("4-4-4-4-4"), (std::vector<int>{4, 4, 4, 4, 4}));
    EXPECT_EQ(panels::patternRows("2-9-x"), (std::vector<int>{2, 0, 0, 0, 0}));
    EXPECT_EQ(panels::patternRows(""), (std::vector<int>(5, 0)));
}

class PayTableTest : public paneltest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // Must exist before the first call of frame, which writes its picture into this folder.
        art = std::make_unique<paneltest::ArtFolder>();
        frame("Paytables_glow.png", 900, 600);
        frame("Paytables_window.png", 900, 600);
        frame("Paytables_01_arrow.png", 60, 60);
        frame("Paytables_01_object_01.png", 20, 20);
        frame("Paytables_01_object_02.png", 20, 20);
        controller = new GameControllerView();
        controller->autorelease();
        keep = controller;
        // The distribution is not loaded from reel rules; the test fills in only the line patterns
        // and payouts that it checks.
        controller->distribution = std::make_shared<vorsk_distribution>(1u);
        controller->distribution->line_patterns = steps({5, 5, 5, 5});
        // The only payout row, which makes symbol 4 the best symbol on the payouts page.
        controller->distribution->payouts.setRow(4, {0, 0, 5, 10, 50});
        // PanelEnv does not save these three mode globals, so the fixture does it to keep a test's
        // choice from leaking into the next.
        savedModes[0] = payLinesMode;
        savedModes[1] = payType;
        savedModes[2] = specialSymbolMode;
    }
    void TearDown() override {
        payLinesMode = savedModes[0];
        payType = savedModes[1];
        specialSymbolMode = savedModes[2];
        keep.reset();
        // The frame cache is shared by the whole process, so the frames are taken out by name
        // before the folder with their pictures is deleted.
        for (const char* name : {"Paytables_glow.png", "Paytables_window.png", "Paytables_01_arrow.png",
                                 "Paytables_01_object_01.png", "Paytables_01_object_02.png"})
            engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName(name);
        art.reset();
        PanelTest::TearDown();
    }
    // Writes the picture under a "pt_" file name but registers the frame under the plain name, the
    // one by which the window's pieces are looked up.
    void frame(const std::string& name, int w, int h) {
        art->add("pt_" + name, w, h);
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::create("pt_" + name, engine::Rect(0, 0, static_cast<float>(w), static_cast<float>(h))), name);
    }
    PayTable* open() {
        PayTable* table = PayTable::createTable(controller);
        // An EXPECT and not an ASSERT, because gtest's fatal assertions return without a value and
        // cannot be used in a function that returns one.
        EXPECT_NE(table, nullptr);
        scene()->addChild(table, 301);
        harness().stepSeconds(0.6);  // the first page has slid in and touches are back
        return table;
    }
    std::unique_ptr<paneltest::ArtFolder> art;
    GameControllerView* controller = nullptr;
    engine::RefPtr<GameControllerView> keep;
    int savedModes[3] = {};
};

TEST_F(PayTableTest, TwentyLinesGiveFourPagesAndTheLastHoldsLinesSeventeenToTwenty) {
    PayTable* table = open();
    // Twenty lines fill one payline page with sixteen and a second with four; with the rules and
    // payouts pages before them that makes four.
    ASSERT_EQ(table->pageCount, 4);
    ASSERT_EQ(table->pages.size(), 4u);
    EXPECT_EQ(table->activeMarkers.size(), 4u);
    // Index 2 is the first payline page, and its only direct labels are the line names, one for
    // each of its sixteen lines.
    const std::vector<std::string> first = labelTexts(table->pages[2]);
    ASSERT_EQ(first.size(), 16u);
    EXPECT_EQ(first.front(), "LINE 1");
    EXPECT_EQ(labelTexts(table->pages[3]), (std::vector<std::string>{"LINE 17", "LINE 18", "LINE 19", "LINE 20"}));
    // Each line's grid holds one cell per reel.
    for (engine::Node* child : table->pages[3]->getChildren())
        if (dynamic_cast<engine::Sprite*>(child)) {
            // The sprites directly on the page are the line grids, and each must hold five cells.
            EXPECT_EQ(child->getChildrenCount(), 5u);
        }
    // Page layers stand side by side in the container.
    const float cw = table->container->getContentSize().width;
    EXPECT_FLOAT_EQ(table->pages[1]->getPositionX() - table->pages[0]->getPositionX(), cw);
}

TEST_F(PayTableTest, RulesPageShowsThreePanelsWithoutJackpotAndFourWithIt) {
    PayTable* plain = open();
    EXPECT_EQ(plain->pages[0]->getChildrenCount(), 3u);
    // The first window goes before the second opens, so that only one is on the scene.
    plain->removeFromParentAndCleanup(true);
    // Row 12 is added after the first window was built; the next one is built from the changed
    // payouts and gains the fourth panel.
    controller->distribution->payouts.setRow(12, {0, 0, 100, 500, 2500});
    PayTable* jackpot = open();
    EXPECT_EQ(jackpot->pages[0]->getChildrenCount(), 4u);
    // The payouts page: three row panels, then rays, picture and text for each of the nine symbols.
    EXPECT_EQ(jackpot->pages[1]->getChildrenCount(), 3u + 9u * 3u);
    // Symbol 4 leads although row 12 has far higher payouts, because the payouts page ranks only
    // symbols 0 to 8.
    EXPECT_EQ(labelTexts(jackpot->pages[1]).front(), "3 - 5x\n4 - 10x\n5 - 50x\n");  // the best symbol first
}

TEST_F(PayTableTest, ArrowsWrapRoundAndTitlesFollowThePage) {
    // Set before the window opens, as the title of the first page depends on it.
    payLinesMode = 1;
    PayTable* table = open();
    EXPECT_EQ(table->titleLabel->getString(), "GAME RULES: All WINS MUST BE LEFT OR RIGHT ALIGNED");
    EXPECT_TRUE(table->activeMarkers[0]->isVisible());
    ASSERT_TRUE(harness().tap(table->leftArrow));
    // Page number, title and markers change with the tap itself; only the positions need the
    // stepped time that follows.
    EXPECT_EQ(table->currentPage, 3);
    EXPECT_EQ(table->titleLabel->getString(), "PAYLINES");
    EXPECT_FALSE(table->activeMarkers[0]->isVisible());
    EXPECT_TRUE(table->activeMarkers[3]->isVisible());
    harness().stepSeconds(0.6);
    const float cw = table->container->getContentSize().width;
    // The pages move as one row: to show page 3, page 0 stands three container widths to the left.
    EXPECT_NEAR(table->pages[0]->getPositionX(), -3 * cw, 0.01f);
    ASSERT_TRUE(harness().tap(table->rightArrow));
    EXPECT_EQ(table->currentPage, 0);
    // Called directly, with no wait for the slide started by the tap, and the title must follow
    // all the same.
    table->nextPage(1);
    EXPECT_EQ(table->titleLabel->getString(), "SYMBOL PAYOUTS");
}

TEST_F(PayTableTest, ShortSwipeSlidesBackAndALongOneTurnsThePage) {
    PayTable* table = open();
    const engine::Vec2 centre(480, 320);
    harness().touchDown(centre);
    harness().touchMove(centre - engine::Vec2(60, 0));
    // While the finger is down the pages follow it point for point; whether to turn is decided on
    // release.
    EXPECT_NEAR(table->pages[0]->getPositionX(), -60, 0.01f);
    harness().touchUp(centre - engine::Vec2(60, 0));
    EXPECT_EQ(table->currentPage, 0);
    harness().stepSeconds(0.6);
    EXPECT_NEAR(table->pages[0]->getPositionX(), 0, 0.01f);

    const float cw = table->container->getContentSize().width;
    harness().touchDown(centre);
    // Ten points more than a fifth of the container's width, which is far enough to turn the page;
    // the 60 points before were not.
    harness().touchMove(centre - engine::Vec2(cw / 5 + 10, 0));
    harness().touchUp(centre - engine::Vec2(cw / 5 + 10, 0));
    EXPECT_EQ(table->currentPage, 1);
    harness().stepSeconds(0.6);
    // A swipe to the right on the first page turns nothing; one to the left on the last neither.
    table->showPage(0);
    harness().stepSeconds(0.6);
    harness().touchDown(centre);
    harness().touchMove(centre + engine::Vec2(cw / 5 + 10, 0));
    harness().touchUp(centre + engine::Vec2(cw / 5 + 10, 0));
    // Swipes stop at the first page, unlike the arrows, which wrap round to the last one from
    // here.
    EXPECT_EQ(table->currentPage, 0);
}

TEST_F(PayTableTest, CloseAreaRemovesTheWindow) {
    // Tapping the close area takes the window off its parent; the reference keeps it valid for the
    // check that follows.
    engine::RefPtr<PayTable> table(open());
    ASSERT_TRUE(harness().tap(table->closeItem));
    EXPECT_EQ(table->getParent(), nullptr);
}

TEST_F(PayTableTest, WithoutReelRulesOnlyTheTwoFirstPages) {
    // With no controller there are no line patterns to read, so the page count falls back to the
    // rules and payouts pages, and creation must still succeed.
    PayTable* table = PayTable::createTable(nullptr);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->pageCount, 2);
    EXPECT_EQ(table->pages.size(), 2u);
}

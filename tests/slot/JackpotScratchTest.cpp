// The jackpot scratch card: the prize table and its draw, the deal's invariants over many seeds
// (four distinct candidates with at most one Scratch Again, the prize three times in one row), the
// card's layout, scratching through the rows with the row rule, the single credit of a win with
// its results popup and the scene's pop, Scratch Again, and the popup face.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/ActionDelegate.h"
#include "catalogue/Helpers.h"
#include "engine/ClippingNode.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "slot/features/ResultsShow.h"
#include "slot/panels/JSUILayer.h"
#include "slot/panels/ScratchCardRules.h"
#include "tests/slot/PanelTestFixture.h"

namespace {

using panels::jackpotScratchPrizes;

// Draws from fixed lists, then from the game's generators.
panels::ScratchRandom scripted(std::vector<double> uniforms, std::vector<long> integers) {
    auto u = std::make_shared<std::vector<double>>(std::move(uniforms));
    auto n = std::make_shared<std::vector<long>>(std::move(integers));
    auto ui = std::make_shared<size_t>(0), ni = std::make_shared<size_t>(0);
    return panels::ScratchRandom{[u, ui] { return *ui < u->size() ? (*u)[(*ui)++] : engine::Random::uniform(); },
                                 [n, ni] { return *ni < n->size() ? (*n)[(*ni)++] : lrand48(); }};
}

double multiplierOf(int row) { return jackpotScratchPrizes[row].multiplier; }

void checkDeal(const panels::ScratchDeal& deal) {
    int zeros = 0;
    for (int i = 0; i < 4; ++i) {
        ASSERT_GE(deal.picks[i], 0);
        ASSERT_LT(deal.picks[i], panels::kScratchPrizeRows);
        if (multiplierOf(deal.picks[i]) == 0) ++zeros;
        for (int j = i + 1; j < 4; ++j) {
            EXPECT_NE(deal.picks[i], deal.picks[j]);
            EXPECT_GE(multiplierOf(deal.picks[i]), multiplierOf(deal.picks[j]));
        }
    }
    EXPECT_LE(zeros, 1);
    ASSERT_GE(deal.prizeCandidate, 0);
    ASSERT_LT(deal.prizeCandidate, 4);
    EXPECT_EQ(deal.prizeRow, deal.picks[deal.prizeCandidate]);
    int count[4] = {};
    for (int e : deal.cells) {
        ASSERT_GE(e, 0);
        ASSERT_LT(e, 4);
        ++count[e];
    }
    for (int k = 0; k < 4; ++k) EXPECT_EQ(count[k], k == deal.prizeCandidate ? 3 : 2);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(deal.cells[deal.prizeCardRow * 3 + c], deal.prizeCandidate);
}

}  // namespace

TEST(ScratchPrizes, TableAndDraw) {
    double sum = 0;
    for (const auto& p : jackpotScratchPrizes) sum += p.probability;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    struct Case {
        double u;
        int row;
    } cases[] = {{0.0, 0}, {0.1999, 0}, {0.2, 1}, {0.41, 2}, {0.6, 3}, {0.65, 4}, {0.9931, 15}, {0.99999, 15}, {1.5, 0}};
    for (const Case& c : cases) EXPECT_EQ(panels::scratchPrizeRowFor(c.u), c.row) << c.u;
}

TEST(ScratchDeal, InvariantsOverManySeeds) {
    int prizeCandidate[4] = {}, prizeCardRow[3] = {};
    const int seeds = 4000;
    for (int seed = 1; seed <= seeds; ++seed) {
        engine::Random::seed(static_cast<uint32_t>(seed));
        const panels::ScratchDeal deal = panels::dealScratchCard(panels::gameScratchRandom());
        SCOPED_TRACE(seed);
        checkDeal(deal);
        if (HasFatalFailure() || HasNonfatalFailure()) return;
        ++prizeCandidate[deal.prizeCandidate];
        ++prizeCardRow[deal.prizeCardRow];
    }
    // Each candidate pays as often, whatever its probability; each card row holds the prize as often.
    for (int n : prizeCandidate) EXPECT_NEAR(n, seeds / 4, seeds / 20);
    for (int n : prizeCardRow) EXPECT_NEAR(n, seeds / 3, seeds / 20);
}

TEST(ScratchDeal, PrizeEntriesBeforeTheTargetRowStillEndThreeInIt) {
    // The shuffle leaves the prize candidate (k = 0) at entries 1, 6 and 8 and the row to fill is
    // the last one (entries 6..8): taking the entries in turn and swapping each into the row's next
    // place would move the one already at 6 out again; the card must still hold it three times there.
    const panels::ScratchDeal deal =
        panels::dealScratchCard(scripted({0.0, 0.3, 0.45, 0.6}, {0, 6, 0, 0, 0, 0, 2}));
    EXPECT_EQ(deal.prizeCandidate, 0);
    EXPECT_EQ(deal.prizeCardRow, 2);
    checkDeal(deal);
}

TEST(ScratchDeal, AGeneratorStuckOnOneRowCannotHangTheDeal) {
    const panels::ScratchDeal deal = panels::dealScratchCard(panels::ScratchRandom{[] { return 0.0; }, [] { return 0L; }});
    checkDeal(deal);
}

// ---- the card face ----------------------------------------------------------------------------------

class JackpotScratchTest : public paneltest::PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        art = std::make_unique<paneltest::ArtFolder>();
        art->add("jackpot_scratch/js_panel.png", 1100, 560);
        art->add("jackpot_scratch/panel_scratch.png", 380, 130);
        for (int i = 1; i <= 4; ++i) art->add("jackpot_scratch/js_icon" + std::to_string(i) + ".png", 110, 120);
        art->add("scratch/hole_stencil.png", 40, 40);
        data().selectedBet = 1000;
        data().credits = 5000;
    }
    void TearDown() override {
        art.reset();
        PanelTest::TearDown();
    }
    JSUILayer* makeCard(panels::ScratchRandom random) {
        JSUILayer* card = JSUILayer::create();
        EXPECT_NE(card, nullptr);
        card->random = std::move(random);
        card->setMainInterface();
        scene()->addChild(card);
        harness().step();
        return card;
    }
    static int stencilChildren(JSUILayer* card, int row) {
        return static_cast<int>(card->holeStencils[row]->getChildrenCount());
    }
    std::unique_ptr<paneltest::ArtFolder> art;
};

// Candidates 15, 2, 1, 0 (57, 7, 6 and 3 times the bet); the prize is candidate 0 (row 15), whose
// three cells fill the top row.
panels::ScratchRandom topPrizeCard() { return scripted({0.9999, 0.0, 0.3, 0.45}, {0, 0, 0, 0, 0, 0, 0}); }

TEST_F(JackpotScratchTest, CardLayoutFollowsTheDeal) {
    JSUILayer* card = makeCard(topPrizeCard());
    EXPECT_EQ(card->picks[0], 15);
    EXPECT_EQ(card->picks[1], 2);
    EXPECT_EQ(card->picks[3], 0);
    EXPECT_EQ(card->prizeRow, 15);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const int e = card->deal.cells[row * 3 + col];
            engine::Sprite* cell = card->cells[row][col];
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->getTag(), card->picks[e]);
            EXPECT_NE(cell->getTexture()->getPath().find("js_icon" + std::to_string(4 - e)), std::string::npos);
            EXPECT_EQ(cell->getPosition(), engine::Vec2(JSUILayer::kColumnX[col], JSUILayer::kRowY[row]));
        }
    EXPECT_EQ(card->multiplierLabels[0]->getString(), "57 X");
    EXPECT_EQ(card->multiplierLabels[3]->getString(), "3 X");
    EXPECT_EQ(card->multiplierLabels[2]->getPosition(), engine::Vec2(938, 400 - 86 * 2));
    EXPECT_EQ(card->betLabel->getString(), "1,000");
    EXPECT_EQ(card->winLabel->getString(), "0");
    for (int row = 0; row < 3; ++row) {
        ASSERT_NE(card->rowNodes[row], nullptr);
        EXPECT_EQ(stencilChildren(card, row), 0);  // covered
    }
}

TEST_F(JackpotScratchTest, RowRuleFinishesTheCardAtTheNextTouchAndTheWinIsCreditedOnce) {
    JSUILayer* card = makeCard(topPrizeCard());
    ASSERT_NE(card->touchListener, nullptr);
    harness().tap(engine::TestHarness::centerOf(card->cells[0][0]));
    EXPECT_EQ(card->scratched[0][0], 1);
    EXPECT_EQ(stencilChildren(card, 0), 1);  // one hole
    harness().tap(engine::TestHarness::centerOf(card->cells[0][1]));
    EXPECT_EQ(card->scratched[0][1], 1);
    // Two scratched cells: the next touch on the row opens all of it; the card is not finished yet.
    harness().tap(engine::TestHarness::centerOf(card->cells[0][2]));
    EXPECT_EQ(card->scratched[0][2], 1);
    EXPECT_EQ(stencilChildren(card, 0), 3);  // two holes and the whole cover
    EXPECT_NE(card->touchListener, nullptr);

    // A finished row touched again gets a hole; and the touch finishes the card (prize cells done).
    harness().tap(engine::TestHarness::centerOf(card->cells[0][1]));
    EXPECT_EQ(stencilChildren(card, 0), 5);  // a hole, then the row opened again with the others
    EXPECT_EQ(card->touchListener, nullptr);
    EXPECT_EQ(card->scratched[1][0] + card->scratched[2][2], 0);  // other rows still covered
    for (int row = 1; row < 3; ++row) EXPECT_EQ(stencilChildren(card, row), 1);  // opened
    EXPECT_DOUBLE_EQ(data().credits, 5000);

    harness().stepSeconds(4.9);
    EXPECT_DOUBLE_EQ(data().credits, 5000);
    harness().stepSeconds(0.2);
    EXPECT_DOUBLE_EQ(data().credits, 5000 + 57000);
    EXPECT_EQ(card->winLabel->getString(), "57,000");
    auto* results = dynamic_cast<ResultsShow*>(card->resultsPopup);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(results->delegate, card);
    EXPECT_EQ(results->mode, kResultsJackpotScratch);

    card->showResult();  // a second call pays nothing more
    EXPECT_DOUBLE_EQ(data().credits, 5000 + 57000);
    harness().tap(engine::TestHarness::centerOf(card->cells[2][0]));  // no listener: nothing
    EXPECT_EQ(card->scratched[2][0], 0);
}

TEST_F(JackpotScratchTest, TouchOutsideTheRowsDoesNothing) {
    JSUILayer* card = makeCard(topPrizeCard());
    harness().tap(engine::Vec2(5, 5));
    for (int row = 0; row < 3; ++row) EXPECT_EQ(stencilChildren(card, row), 0);
}

TEST_F(JackpotScratchTest, ScratchAgainDealsANewCardAndCreditsNothing) {
    // Candidates 2, 1, 0 and 4 (7, 6, 3 and Scratch Again); the prize is candidate 3 (row 4) in the
    // middle row.
    JSUILayer* card = makeCard(scripted({0.65, 0.0, 0.3, 0.45}, {3, 0, 0, 0, 0, 0, 1}));
    ASSERT_EQ(card->prizeRow, 4);
    ASSERT_EQ(card->deal.prizeCardRow, 1);
    for (int col = 0; col < 3; ++col) card->scratched[1][col] = 1;
    ASSERT_TRUE(card->checkScratchStatus());
    EXPECT_EQ(card->touchListener, nullptr);
    const int deals = card->dealsMade;
    card->showResult();
    EXPECT_EQ(card->dealsMade, deals + 1);
    EXPECT_NE(card->touchListener, nullptr);
    EXPECT_FALSE(card->paid);
    EXPECT_EQ(card->resultsPopup, nullptr);
    EXPECT_DOUBLE_EQ(data().credits, 5000);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(stencilChildren(card, row), 0);
        for (int col = 0; col < 3; ++col) EXPECT_EQ(card->scratched[row][col], 0);
    }
    checkDeal(card->deal);
}

TEST_F(JackpotScratchTest, ClosingResultsPopsTheCardsScene) {
    engine::Scene* cardScene = JSUILayer::scene();
    harness().director()->pushScene(cardScene);
    harness().step(2);
    ASSERT_EQ(harness().runningScene(), cardScene);
    auto* card = dynamic_cast<JSUILayer*>(cardScene->getChildren().front());
    ASSERT_NE(card, nullptr);
    engine::RefPtr<JSUILayer> keep(card);  // read after its scene has gone
    card->onAction(card, kActionCollect, nullptr);  // not a results popup: ignored
    harness().step();
    EXPECT_EQ(harness().runningScene(), cardScene);
    ResultsShow* results = ResultsShow::initWithFreeSpinsOrBonusGame(false, 10, card, 0, kResultsJackpotScratch, true);
    ASSERT_NE(results, nullptr);
    card->onAction(results, kActionClose, nullptr);  // another code: ignored
    harness().step();
    EXPECT_EQ(harness().runningScene(), cardScene);
    card->winSoundId = static_cast<int>(playEffect("jackpot_scratch/win.mp3", true));
    card->onAction(results, kActionCollect, nullptr);
    harness().step(2);
    EXPECT_EQ(harness().runningScene(), scene());
    EXPECT_EQ(card->winSoundId, -1);  // the loop stopped as the card left
}

// ---- the popup face ---------------------------------------------------------------------------------

namespace {
struct Recorder : ActionDelegate {
    void onAction(engine::Ref* sender, int code, void*) override {
        last = sender;
        codes.push_back(code);
    }
    engine::Ref* last = nullptr;
    std::vector<int> codes;
};

std::vector<std::string> texturesUnder(engine::Node* node) {
    std::vector<std::string> out;
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node))
        if (sprite->getTexture()) out.push_back(sprite->getTexture()->getPath());
    for (engine::Node* child : node->getChildren()) {
        const auto more = texturesUnder(child);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

bool anyContains(const std::vector<std::string>& all, const std::string& part) {
    for (const auto& s : all)
        if (s.find(part) != std::string::npos) return true;
    return false;
}
}  // namespace

TEST_F(JackpotScratchTest, PopupFacePlaysAndReportsItsButton) {
    const int today = engine::Clock::localTime().tm_wday;
    data().tuesdaySlot = today;
    data().fridaySlot = (today + 2) % 7;
    Recorder owner;
    JSUILayer* popup = JSUILayer::createLayer(0);
    ASSERT_NE(popup, nullptr);
    popup->owner = &owner;
    engine::RefPtr<JSUILayer> keep(popup);
    scene()->addChild(popup, 32, 32);
    harness().step();
    EXPECT_EQ(engine::AudioEngine::getInstance()->countEffectsPlayed("bonus_common/congratulations.mp3"), 1);
    EXPECT_TRUE(anyContains(texturesUnder(popup), "jackpot_scratcher_rules_frenzy.png"));
    popup->onGetPlay(nullptr);
    ASSERT_EQ(owner.codes.size(), 1u);
    EXPECT_EQ(owner.codes[0], kActionPlay);
    EXPECT_EQ(owner.last, popup);
    EXPECT_EQ(popup->getParent(), nullptr);

    data().tuesdaySlot = (today + 1) % 7;
    JSUILayer* plain = JSUILayer::createLayer(0);
    EXPECT_FALSE(anyContains(texturesUnder(plain), "rules_frenzy"));
    EXPECT_TRUE(anyContains(texturesUnder(plain), "jackpot_scratcher_rules.png"));
}

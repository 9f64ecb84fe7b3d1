// The money meter: the table and the draw's boundaries, the hand-over that opens the lucky
// challenge with the drawn multiplier and rounds, the win popup's button and looping sound, and
// the slot screen's side: PLAY NOW replaces the popup by the hand-over, and the challenge's end
// frees the meter so that it can fire again on the same screen.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "catalogue/ActionDelegate.h"
#include "engine/AudioEngine.h"
#include "engine/Director.h"
#include "engine/MenuItem.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "lucky/LuckyChallenge.h"
#include "slot/GameControllerView.h"
#include "slot/panels/JSUILayer.h"
#include "slot/panels/MoneyMeterUILayer.h"
#include "tests/slot/PanelTestFixture.h"
#include "support/ActionRecorder.h"

namespace {

using Recorder = testsupport::ActionRecorder;

// A seed whose first uniform draw falls in the row.
uint32_t seedForRow(int row) {
    // Each candidate reseeds the shared generator and uses up its first draw, so a caller must
    // seed again with the returned value before the code under test draws.
    for (uint32_t seed = 1; seed < 100000; ++seed) {
        engine::Random::seed(seed);
        if (moneyMeterRowFor(engine::Random::uniform()) == row) return seed;
    }
    // Seed 0 is not among those tried, so 0 can stand for "no seed found"; the caller asserts on
    // it.
    return 0;
}

// Searches depth first, the node itself before its children, and takes only a menu item with tag 1
// and a callback; a null result means that no such button hangs anywhere below.
engine::MenuItem* playButtonOf(engine::Node* node) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(node))
        if (item->getTag() == 1 && item->hasCallback()) return item;
    for (engine::Node* child : node->getChildren())
        if (engine::MenuItem* found = playButtonOf(child)) return found;
    return nullptr;
}

}  // namespace

// The rows must cover 0 to 1 without gap or overlap: each lower bound equals the upper bound
// before it, and each row has a width above zero.
TEST(MoneyMeterTable, BoundsTileTheUnitInterval) {
    EXPECT_DOUBLE_EQ(moneyMeterTable[0].lower, 0.0);
    EXPECT_DOUBLE_EQ(moneyMeterTable[kMoneyMeterRows - 1].upper, 1.0);
    double chances = 0;
    for (int i = 0; i < kMoneyMeterRows; ++i) {
        // Row 0 has no predecessor; its lower bound was checked against 0 above.
        if (i > 0) {
            EXPECT_DOUBLE_EQ(moneyMeterTable[i].lower, moneyMeterTable[i - 1].upper) << i;
        }
        EXPECT_LT(moneyMeterTable[i].lower, moneyMeterTable[i].upper);
        chances += moneyMeterTable[i].upper - moneyMeterTable[i].lower;
    }
    // The widths telescope to the last upper bound minus the first lower one, 1 - 0; the tolerance
    // covers the rounding of the running sum.
    EXPECT_NEAR(chances, 1.0, 1e-12);
    // The multiplier column is not sorted: rows 8 and 9 follow row 7.
    EXPECT_DOUBLE_EQ(moneyMeterTable[7].multiplier, 17);
    EXPECT_DOUBLE_EQ(moneyMeterTable[8].multiplier, 7);
    EXPECT_DOUBLE_EQ(moneyMeterTable[12].multiplier, 29);
    EXPECT_DOUBLE_EQ(moneyMeterTable[12].rounds, 10);
}

TEST(MoneyMeterTable, DrawBoundaries) {
    // The smallest double above 0.2. It shows that an upper bound belongs to its own row: 0.2
    // gives row 0, the very next value row 1.
    const double above = std::nextafter(0.2, 1.0);
    struct Case {
        double u;
        int row;
    } cases[] = {
        {0.0, 0},  {0.2, 0},   {above, 1},       {0.4, 1},   {0.5249, 2},   {0.525, 2},  {0.7, 4},
        {0.993, 14}, {std::nextafter(0.993, 1.0), 15}, {0.99999999, 15}, {1.0, 15},
        {-0.5, 0}, {1.5, 15}, {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    // The last cases lie outside the range of a draw: -0.5 gives the first row, 1.5 the last, and
    // NaN, which fails every comparison, row 0.
    for (const Case& c : cases) EXPECT_EQ(moneyMeterRowFor(c.u), c.row) << c.u;
    // Every u in [0, 1) finds the first row whose bounds hold it.
    for (int k = 0; k < 100000; ++k) {
        const double u = k / 100000.0;
        const int row = moneyMeterRowFor(u);
        ASSERT_LE(moneyMeterTable[row].lower, u);
        ASSERT_LE(u, moneyMeterTable[row].upper);
        // The strict comparison settles shared bounds: a draw equal to one belongs to the row
        // below it, so the row found is the first that fits. Row 0 has nothing before it to
        // exclude.
        if (row > 0) {
            ASSERT_GT(u, moneyMeterTable[row - 1].upper);
        }
    }
}

class MoneyMeterTest : public paneltest::PanelTest {};

// ---- the slot screen's side ---------------------------------------------------------------------------

class SidePopupScreenTest : public paneltest::PanelTest {
protected:
    void SetUp() override {
        // The base goes first because it points _cData at a fresh record and starts the scene,
        // which must be in place before a controller exists.
        PanelTest::SetUp();
        // A bare controller (not set up): enough for the popup reports it takes.
        screen = new GameControllerView();
        // The creation reference goes to the autorelease pool; screenRef then keeps the controller
        // alive while a test steps frames, whether or not it was added to a scene.
        screen->autorelease();
        screenRef = screen;
        GameControllerView::instance = screen;
    }
    void TearDown() override {
        // Cleared before the reference is dropped, so the static pointer does not outlive the
        // screen; a different instance set meanwhile is left alone.
        if (GameControllerView::instance == screen) GameControllerView::instance = nullptr;
        screenRef.reset();
        PanelTest::TearDown();
    }
    GameControllerView* screen = nullptr;
    engine::RefPtr<GameControllerView> screenRef;
};

// Checks everything passed on at creation, with no frame stepped: the bet becomes the stake, and
// row 12 of the table supplies multiplier 29 and 10 rounds.
TEST_F(SidePopupScreenTest, HandOverOpensTheChallengeWithTheDrawnRow) {
    data().selectedBet = 10000;
    const uint32_t seed = seedForRow(12);
    ASSERT_NE(seed, 0u);
    // Seeded again because the search used up this seed's first draw, and createLayer(2) must get
    // exactly that one to land on row 12.
    engine::Random::seed(seed);
    MoneyMeterUILayer* handOver = MoneyMeterUILayer::createLayer(2);
    ASSERT_NE(handOver, nullptr);
    EXPECT_EQ(handOver->drawnRow, 12);
    LuckyChallenge* lucky = handOver->challenge();
    ASSERT_NE(lucky, nullptr);
    EXPECT_EQ(lucky->prizeMultiplier, 29);
    EXPECT_EQ(lucky->moneyMeterRounds, 10);
    EXPECT_DOUBLE_EQ(lucky->stake, 10000);
    EXPECT_DOUBLE_EQ(lucky->sum, 0);
    EXPECT_EQ(lucky->mode, kLuckyMoneyMeter);
    // Compares addresses: the challenge works on the record's own history, not on a copy.
    EXPECT_EQ(lucky->history, &data().luckHistory);
    EXPECT_EQ(lucky->getParent(), screen);  // over the slot screen
    EXPECT_EQ(handOver->getChildrenCount(), 0u);  // shows nothing itself
}

TEST_F(SidePopupScreenTest, HandOverLeavesWhenItsChallengeEnds) {
    Recorder opener;
    // The challenge is a child of the screen, so the screen has to be in the running scene for
    // stepped frames to reach it.
    scene()->addChild(screen);
    MoneyMeterUILayer* handOver = MoneyMeterUILayer::createLayer(2);
    handOver->delegate = &opener;
    // The hand-over is taken off its parent during the test and read afterwards; this reference
    // keeps it alive until then.
    engine::RefPtr<MoneyMeterUILayer> keep(handOver);
    scene()->addChild(handOver, 32, 32);
    ASSERT_NE(handOver->challenge(), nullptr);
    handOver->challenge()->backToGameEnd();  // the challenge ends and reports
    harness().stepSeconds(1.0);
    ASSERT_EQ(opener.codes.size(), 1u);
    EXPECT_EQ(opener.codes[0], kActionFinish);
    // The opener hears from the hand-over itself, not from the challenge, and with the finish
    // code.
    EXPECT_EQ(opener.senders[0], handOver);
    EXPECT_EQ(handOver->getParent(), nullptr);
}


TEST_F(MoneyMeterTest, WinPopupButtonReportsAndLeavesAndItsLoopStops) {
    Recorder opener;
    MoneyMeterUILayer* popup = MoneyMeterUILayer::createLayer(1);
    ASSERT_NE(popup, nullptr);
    popup->delegate = &opener;
    engine::RefPtr<MoneyMeterUILayer> keep(popup);
    scene()->addChild(popup, 32, 32);
    harness().step();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    EXPECT_EQ(audio->countEffectsPlayed("bonus_common/congratulations.mp3"), 1);
    EXPECT_EQ(audio->countEffectsPlayed("sound/levelup.mp3"), 1);
    ASSERT_NE(popup->loopSoundId, -1);
    // Copied now because the popup resets its own id to -1 when it leaves, and the number is
    // needed to find the matching stop call.
    const int loop = popup->loopSoundId;

    engine::MenuItem* play = playButtonOf(popup);
    ASSERT_NE(play, nullptr);
    ASSERT_TRUE(harness().tap(play));
    ASSERT_EQ(opener.codes.size(), 1u);
    EXPECT_EQ(opener.codes[0], kActionCollect);
    EXPECT_EQ(popup->getParent(), nullptr);
    EXPECT_EQ(popup->loopSoundId, -1);
    // The audio engine's call log is searched for a stop of this very sound id; the reset id alone
    // would not prove that the loop was silenced.
    bool stopped = false;
    for (const auto& line : audio->calls())
        if (line == "stopEffect " + std::to_string(loop)) stopped = true;
    EXPECT_TRUE(stopped);
}

TEST_F(MoneyMeterTest, WinPopupWithoutSoundOrDelegate) {
    // Set before creation, since the id is checked right after it. PanelEnv puts the global back
    // in its destructor.
    sfxOff = true;
    MoneyMeterUILayer* popup = MoneyMeterUILayer::createLayer(1);
    engine::RefPtr<MoneyMeterUILayer> keep(popup);
    scene()->addChild(popup);
    EXPECT_EQ(popup->loopSoundId, -1);
    EXPECT_EQ(engine::AudioEngine::getInstance()->countEffectsPlayed("sound/levelup.mp3"), 0);
    // With no delegate there is nobody to report to, yet the popup must still take itself off its
    // parent.
    popup->onGetPlay(nullptr);
    EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(SidePopupScreenTest, MoneyMeterHandOverFreesTheMeterWhenTheChallengeEnds) {
    // The test does the screen's wiring by hand: the pointer, the child with order and tag 32, and
    // the delegate. The replacement is later expected to have all of these.
    MoneyMeterUILayer* win = MoneyMeterUILayer::createLayer(1);
    screen->moneyMeterPopup = win;
    screen->addChild(win, 32, 32);
    win->delegate = screen;
    win->onGetPlay(nullptr);  // PLAY NOW
    // Read again after the call, because the screen swaps the pointer while it handles the popup's
    // report.
    MoneyMeterUILayer* handOver = screen->moneyMeterPopup;
    ASSERT_NE(handOver, nullptr);
    EXPECT_NE(handOver, win);
    EXPECT_EQ(handOver->type, 2);
    EXPECT_EQ(handOver->getParent(), screen);
    EXPECT_EQ(handOver->getLocalZOrder(), 32);
    EXPECT_EQ(handOver->getTag(), 32);
    EXPECT_EQ(handOver->delegate, screen);
    ASSERT_NE(handOver->challenge(), nullptr);
    EXPECT_EQ(handOver->challenge()->getParent(), screen);

    // The challenge ends: the hand-over goes and the meter is free again.
    handOver->onAction(handOver->challenge(), kActionClose, nullptr);
    // Checked without stepping a frame: the pointer must be cleared within the report itself, or
    // the meter would still count as occupied.
    EXPECT_EQ(screen->moneyMeterPopup, nullptr);
    EXPECT_EQ(screen->getChildByTag(32), nullptr);
}

TEST_F(SidePopupScreenTest, ScratchPopupPlayPushesTheCardScene) {
    JSUILayer* popup = JSUILayer::createLayer(0);
    screen->jackpotScratchPopup = popup;
    screen->addChild(popup, 32, 32);
    popup->owner = screen;
    engine::Scene* before = harness().runningScene();
    // The call returns true even for a code that it does not act on, so the popup pointer has to
    // be checked as well.
    EXPECT_TRUE(screen->handlePanelPopupAction(popup, kActionClose, nullptr));  // other codes: ignored
    EXPECT_EQ(screen->jackpotScratchPopup, popup);
    popup->onGetPlay(nullptr);
    EXPECT_EQ(screen->jackpotScratchPopup, nullptr);
    // The popup pointer clears at once, but the pushed scene is looked for only after 1.2 seconds
    // of stepped time.
    harness().stepSeconds(1.2);
    engine::Scene* running = harness().runningScene();
    ASSERT_NE(running, before);
    ASSERT_FALSE(running->getChildren().empty());
    auto* card = dynamic_cast<JSUILayer*>(running->getChildren().front());
    ASSERT_NE(card, nullptr);
    // The card in the new scene is a JSUILayer too; mode 1 tells it from the popup, which was
    // created with 0.
    EXPECT_EQ(card->mode, 1);
}

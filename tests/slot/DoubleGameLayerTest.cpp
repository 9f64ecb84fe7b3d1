// The double-up gamble: the draw table (scripted and seeded), the settlement by the kind of pick
// whatever tab is selected when the card lands, the 5-s count and its end (take or close), take
// off while a card is drawn, the once-per-gamble video doubling, the history with its overflow
// and the help pages.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <functional>
#include <vector>

#include "PopupTestFixture.h"
#include "catalogue/ActionDelegate.h"
#include "catalogue/Globals.h"
#include "engine/Label.h"
#include "engine/MenuItem.h"
#include "engine/MessageBox.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/TestHarness.h"
#include "slot/features/DoubleGameLayer.h"
#include "state/GameData.h"
#include "store/AdsManager.h"

namespace {

// A scripted source of lrand48 values.
std::function<long()> script(std::deque<long> values) {
    // std::function copies its callable, so the queue sits behind a shared pointer and all copies
    // draw from one sequence. A script must hold at least as many values as the draw reads,
    // because front on an empty deque is undefined.
    auto queue = std::make_shared<std::deque<long>>(std::move(values));
    return [queue] {
        const long v = queue->front();
        queue->pop_front();
        return v;
    };
}

// A draw takes its first value modulo 10: colour wins on 0 to 3, a suit on 0 to 2. So 13 wins a
// colour pick and 19 loses it. A lost colour shows the other card. A lost suit reads a second
// value v and shows (pick + 1 + v % 3) % 4: pick 2 with v = 5 gives (2 + 1 + 2) % 4 = 1.
TEST(DoubleGameDrawRules, ScriptedDrawTable) {
    struct Case {
        bool colour;
        int pick;
        std::deque<long> values;
        int card;
        bool won;
    } cases[] = {
        {true, 0, {0}, 0, true},    {true, 0, {3}, 0, true},     {true, 1, {13}, 1, true},
        {true, 0, {4}, 1, false},   {true, 1, {9}, 0, false},    {true, 1, {19}, 0, false},
        {false, 3, {2}, 3, true},   {false, 0, {0}, 0, true},    {false, 0, {3, 0}, 1, false},
        {false, 0, {3, 1}, 2, false}, {false, 0, {3, 2}, 3, false}, {false, 3, {9, 0}, 0, false},
        {false, 3, {9, 2}, 2, false}, {false, 2, {5, 5}, 1, false},
    };
    for (const Case& c : cases) {
        // script takes the values by copy, so the case keeps its own and the failure messages can
        // still print the first one.
        const DoubleGameDraw draw = drawDoubleGameCard(c.colour, c.pick, script(c.values));
        EXPECT_EQ(draw.card, c.card) << c.colour << " " << c.pick << " " << c.values.front();
        EXPECT_EQ(draw.won, c.won) << c.colour << " " << c.pick << " " << c.values.front();
    }
}

TEST(DoubleGameDrawRules, SeededDrawsHitTheirOddsAndLosingSuitsNeverShowThePick) {
    // A fixed seed repeats the same sequence on each run with the same generator, so the
    // tolerances below cannot fail now and then by chance.
    srand48(20240601);
    const int n = 40000;
    int colourWins = 0, suitWins = 0;
    int otherSuits[4][4] = {};
    for (int i = 0; i < n; ++i) {
        const int pick = i % 2;
        const DoubleGameDraw colour = drawDoubleGameCard(true, pick, [] { return lrand48(); });
        colourWins += colour.won;
        EXPECT_EQ(colour.card == pick, colour.won);
        const int suit = i % 4;
        const DoubleGameDraw s = drawDoubleGameCard(false, suit, [] { return lrand48(); });
        suitWins += s.won;
        if (s.won) {
            EXPECT_EQ(s.card, suit);
        } else {
            // These are ASSERTs because the card becomes an array index a few lines down; a bad
            // value must stop the test before that.
            ASSERT_NE(s.card, suit);
            ASSERT_GE(s.card, 0);
            ASSERT_LE(s.card, 3);
            ++otherSuits[suit][s.card];
        }
    }
    // With 40000 draws the standard deviation of either share is about 0.0025, so 0.01 leaves
    // roughly four of them as margin.
    EXPECT_NEAR(colourWins / double(n), 0.4, 0.01);
    EXPECT_NEAR(suitWins / double(n), 0.3, 0.01);
    // The three other suits come up alike.
    for (int pick = 0; pick < 4; ++pick)
        for (int card = 0; card < 4; ++card)
            if (card != pick) {
                // Each suit is picked n / 4 = 10000 times and loses about 7000 of them. Spread
                // evenly over three other suits, that is about 2333 each, a third of the losses.
                EXPECT_NEAR(otherSuits[pick][card] / (0.7 * n / 4), 1.0 / 3, 0.03);
            }
}

// The arguments are the stake, whether the pick won and whether it was a colour pick. A win pays
// twice for colour and four times for a suit; a loss takes the whole stake.
TEST(DoubleGameDrawRules, SettlementTable) {
    EXPECT_DOUBLE_EQ(doubleGameStakeAfter(1000, true, true), 2000);
    EXPECT_DOUBLE_EQ(doubleGameStakeAfter(1000, true, false), 4000);
    EXPECT_DOUBLE_EQ(doubleGameStakeAfter(1000, false, true), 0);
    EXPECT_DOUBLE_EQ(doubleGameStakeAfter(1000, false, false), 0);
}

class DoubleGameTest : public popuptest::PopupTest {
protected:
    // 50000 is the credit balance each test starts from, and the credit checks below count from
    // it.
    DoubleGameTest() : PopupTest(50000) {}

    DoubleGameLayer* open(double win) {
        DoubleGameLayer* g = DoubleGameLayer::createDoubleGameLayer(win);
        g->delegate = owner;
        // The second 200 is the tag by which gone() looks for the layer, so the two must stay the
        // same.
        owner->addChild(g, 200, 200);
        harness.step();
        return g;
    }

    // Seeds lrand48 so that the next draw of a pick wins (or loses).
    static void seedFor(bool colour, bool win) {
        // Tries seeds until the first value falls on the wanted side, then seeds again so that the
        // draw reads that same value. Call it right before the pick: another lrand48 call in
        // between would use the value up. The limits 3 and 2 repeat the draw's own odds and must
        // change with them.
        for (long seed = 1;; ++seed) {
            srand48(seed);
            const long r = lrand48() % 10;
            if ((colour ? r <= 3 : r <= 2) == win) {
                srand48(seed);
                return;
            }
        }
    }

    // A pick by its item, as the menu would.
    static void pickColour(DoubleGameLayer* g, int tag) {
        // The handler reads the pick from the sender's tag, so a bare item with a tag is enough.
        auto item = engine::MenuItem::create();
        item->setTag(tag);
        g->onColor(item);
    }
    static void pickSuit(DoubleGameLayer* g, int tag) {
        auto item = engine::MenuItem::create();
        item->setTag(tag);
        g->onSuit(item);
    }

    bool gone() const { return owner->getChildByTag(200) == nullptr; }
};

TEST_F(DoubleGameTest, AWonColourDrawCountsUpOverFiveSecondsThenTakeCreditsIt) {
    DoubleGameLayer* g = open(1000);
    EXPECT_FALSE(g->takeButton->isEnabled());
    seedFor(true, true);
    pickColour(g, 0);
    ASSERT_NE(g->drawnCard, nullptr);
    // The stake is settled when the card lands, about two seconds after the pick. The shown figure
    // then takes five seconds to reach it.
    harness.stepSeconds(2.1);  // the card lands
    EXPECT_EQ(g->drawnCard, nullptr);
    EXPECT_DOUBLE_EQ(g->stake, 2000);
    // About halfway through the count the figure lies between the old and the new stake, and after
    // this first win take is still off.
    harness.stepSeconds(2.5);
    EXPECT_GT(g->shownStake, 1000);
    EXPECT_LT(g->shownStake, 2000);
    EXPECT_FALSE(g->takeButton->isEnabled());
    harness.stepSeconds(2.6);
    EXPECT_EQ(g->stakeLabel->getString(), "2,000");
    EXPECT_TRUE(g->takeButton->isEnabled());

    const double before = record.credits;
    g->takeButton->activate();  // the art is not here, so its place on the board is not the art's
    g->onTake(nullptr);  // a second press while it closes books nothing
    EXPECT_DOUBLE_EQ(record.credits, before + 2000);
    // The session total records the amount taken, not the gain over the original 1000.
    EXPECT_DOUBLE_EQ(record.sessionDoubleGameCredit, 2000);
    harness.stepSeconds(1.0);
    EXPECT_TRUE(gone());
    ASSERT_EQ(owner->codes, std::vector<int>{kActionCollect});
    EXPECT_EQ(owner->datas[0], nullptr);
    // The static pointer must be cleared with the layer, because a video result is passed on
    // through it.
    EXPECT_EQ(DoubleGameLayer::mInstance, nullptr);
}

TEST_F(DoubleGameTest, ALostDrawCountsDownToZeroAndClosesWithoutCredit) {
    DoubleGameLayer* g = open(1000);
    seedFor(true, false);
    pickColour(g, 0);
    harness.stepSeconds(2.1);
    EXPECT_DOUBLE_EQ(g->stake, 0);
    // The stake is already 0, but the layer stays open until the shown figure has counted down.
    // Then it closes by itself with kActionClose instead of kActionCollect.
    harness.stepSeconds(5.2);
    harness.stepSeconds(1.0);  // the close animation
    EXPECT_TRUE(gone());
    EXPECT_EQ(owner->codes, std::vector<int>{kActionClose});
    EXPECT_DOUBLE_EQ(record.credits, 50000);
    EXPECT_DOUBLE_EQ(record.sessionDoubleGameCredit, 0);
}

TEST_F(DoubleGameTest, ADrawPaysByItsPickNotByTheTabSelectedWhenItLands) {
    DoubleGameLayer* g = open(1000);
    seedFor(true, true);
    pickColour(g, 1);
    // Switching tabs while the card is in the air changes colorMode but not the pending pick, so
    // 1000 becomes 2000 and not 4000.
    g->on4X(nullptr);  // the suit tab before the card lands
    EXPECT_FALSE(g->colorMode);
    harness.stepSeconds(2.1);
    EXPECT_DOUBLE_EQ(g->stake, 2000);
    harness.stepSeconds(5.1);

    seedFor(false, true);
    // The reverse case: a suit pick with the colour tab selected still pays four times, 2000 to
    // 8000.
    g->on2X(nullptr);
    pickSuit(g, 2);
    harness.stepSeconds(2.1);
    EXPECT_DOUBLE_EQ(g->stake, 8000);
}

TEST_F(DoubleGameTest, PicksDuringADrawAreIgnoredAndTakeIsOffUntilTheCardLands) {
    DoubleGameLayer* g = open(1000);
    seedFor(true, true);
    pickColour(g, 0);
    // 7.2 seconds cover the two-second draw and the five-second count, after which take is on.
    harness.stepSeconds(7.2);
    ASSERT_TRUE(g->takeButton->isEnabled());

    seedFor(true, false);
    pickColour(g, 1);
    engine::Sprite* card = g->drawnCard;
    ASSERT_NE(card, nullptr);
    pickColour(g, 0);  // ignored: the same card is still drawn
    EXPECT_EQ(g->drawnCard, card);
    EXPECT_EQ(g->pick, 1);
    EXPECT_FALSE(g->takeButton->isEnabled());
    // Calls the handler directly, past the disabled button, so the handler itself must refuse
    // while a card is drawn.
    g->onTake(nullptr);  // the stake is at risk: nothing is taken
    EXPECT_DOUBLE_EQ(record.credits, 50000);
    harness.stepSeconds(2.1);
    EXPECT_DOUBLE_EQ(g->stake, 0);
    EXPECT_FALSE(g->takeButton->isEnabled());
    harness.stepSeconds(7);
    EXPECT_TRUE(gone());
    EXPECT_EQ(owner->codes, std::vector<int>{kActionClose});
}

TEST_F(DoubleGameTest, ATapDuringTheCountStartsANewDrawAndTakeStaysLiveAfterAWin) {
    DoubleGameLayer* g = open(1000);
    seedFor(true, true);
    pickColour(g, 0);
    harness.stepSeconds(7.2);
    seedFor(true, true);
    pickColour(g, 0);
    harness.stepSeconds(2.1);  // landed, counting from 2,000 to 4,000
    EXPECT_DOUBLE_EQ(g->stake, 4000);
    // Take was already on before this draw, and it comes back as soon as the winning card lands,
    // unlike after the first win of a gamble.
    EXPECT_TRUE(g->takeButton->isEnabled());
    seedFor(false, true);
    // A pick is refused during a draw but accepted during a count. It plays for the settled 4000,
    // not the figure shown so far, and so wins 16000.
    pickSuit(g, 3);  // during the count
    EXPECT_NE(g->drawnCard, nullptr);
    harness.stepSeconds(2.1);
    EXPECT_DOUBLE_EQ(g->stake, 16000);
    // Take credits the settled stake at once, even though the label is still counting.
    g->onTake(nullptr);
    EXPECT_DOUBLE_EQ(record.credits, 50000 + 16000);
}

TEST_F(DoubleGameTest, ARewardedVideoDoublesTheStakeOncePerGamble) {
    DoubleGameLayer* g = open(1000);
    // The click comes first, then the callback stands in for the finished video and reaches the
    // open gamble.
    g->onClickRewardVideoCard(nullptr);
    AdsManager::RewardVideoCallback(kRewardVideoDoubleGame);
    EXPECT_DOUBLE_EQ(g->stake, 2000);
    ASSERT_EQ(engine::shownMessageBoxes().size(), 1u);
    EXPECT_EQ(engine::shownMessageBoxes()[0].title, "Reward");
    EXPECT_EQ(engine::shownMessageBoxes()[0].message, "You got double win successfully.");
    EXPECT_DOUBLE_EQ(record.credits, 50000);  // nothing until a take
    EXPECT_EQ(record.luckHistory.num, 0);     // no draw
    EXPECT_FALSE(g->videoButton->isEnabled());

    // Neither a second click with its callback nor a direct call may double again: the limit holds
    // for the whole gamble, not just for the button.
    g->onClickRewardVideoCard(nullptr);
    AdsManager::RewardVideoCallback(kRewardVideoDoubleGame);
    g->AfterWatchRewardVideo();
    EXPECT_DOUBLE_EQ(g->stake, 2000);

    // The doubled stake counts up for five seconds like a win, and take is enabled at its end.
    harness.stepSeconds(5.2);
    EXPECT_TRUE(g->takeButton->isEnabled());
    g->onTake(nullptr);
    EXPECT_DOUBLE_EQ(record.credits, 52000);
}

TEST_F(DoubleGameTest, AVideoDuringADrawKeepsTheDrawnOutcome) {
    DoubleGameLayer* g = open(1000);
    seedFor(true, false);
    pickColour(g, 0);
    // The video doubles the stake at once but leaves the drawn card's result alone, so the loss is
    // settled on 2000.
    g->AfterWatchRewardVideo();
    EXPECT_DOUBLE_EQ(g->stake, 2000);
    harness.stepSeconds(2.1);
    EXPECT_DOUBLE_EQ(g->stake, 0);  // the lost pick loses the doubled stake too
    harness.stepSeconds(7);
    EXPECT_TRUE(gone());
    EXPECT_EQ(owner->codes, std::vector<int>{kActionClose});
}

TEST_F(DoubleGameTest, AVideoResultWithoutAGambleIsIgnored) {
    AdsManager::RewardVideoCallback(kRewardVideoDoubleGame);
    EXPECT_EQ(DoubleGameLayer::mInstance, nullptr);
    EXPECT_TRUE(engine::shownMessageBoxes().empty());
}

TEST_F(DoubleGameTest, TheHistoryKeepsTheLastSixDrawnCards) {
    DoubleGameLayer* g = open(1000);
    const int picks[6] = {0, 1, 2, 3, 0, 1};
    for (int i = 0; i < 6; ++i) {
        // Each draw is made to win, which keeps the gamble open and makes the drawn suit equal the
        // pick. That is why the picks can serve as the expected history.
        seedFor(false, true);
        pickSuit(g, picks[i]);
        harness.stepSeconds(2.1);
        ASSERT_EQ(record.luckHistory.num, i + 1);
        EXPECT_EQ(g->historyCards.size(), static_cast<size_t>(i + 1));
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(record.luckHistory.data[i], picks[i]) << i;

    // The seventh drops the oldest; a lost colour pick of club adds the diamond that was drawn.
    seedFor(true, false);
    pickColour(g, 0);
    harness.stepSeconds(2.1);
    EXPECT_EQ(record.luckHistory.num, 6);
    // The first entry, 0, drops out, the other five move down one place, and the drawn 1 goes
    // last.
    const int shifted[6] = {1, 2, 3, 0, 1, 1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(record.luckHistory.data[i], shifted[i]) << i;
    ASSERT_EQ(g->historyCards.size(), 6u);
    // The sprites must move along with the data: the newest of six sits in the last place, at 0.24
    // + 0.03 * 5 = 0.39 of the board's width.
    EXPECT_NEAR(g->historyCards.back()->getPositionX() / g->board->getContentSize().width, 0.24 + 0.03 * 5, 1e-4);
    EXPECT_DOUBLE_EQ(g->stake, 0);
}

TEST_F(DoubleGameTest, StoredHistoryValuesOutsideTheSuitsAreNotDrawn) {
    // The record is filled before the layer opens, because the stored cards are drawn at opening.
    // Of 1, 7 and -2 only 1 lies within the suits 0 to 3, so one card appears.
    record.luckHistory.num = 3;
    record.luckHistory.data[0] = 1;
    record.luckHistory.data[1] = 7;
    record.luckHistory.data[2] = -2;
    DoubleGameLayer* g = open(1000);
    EXPECT_EQ(g->historyCards.size(), 1u);
}

TEST_F(DoubleGameTest, TheModeTabsSetTheInstructionAndTheBoardInFront) {
    DoubleGameLayer* g = open(1000);
    EXPECT_TRUE(g->colorMode);
    EXPECT_EQ(g->instructionLabel->getString(), "PICK THE CORRECT SUIT AND 2X YOUR WIN");
    // Both boards exist all the time and the tabs only change their order, so the selected one
    // must have the higher z-order.
    EXPECT_GT(g->colorBoard->getLocalZOrder(), g->suitBoard->getLocalZOrder());
    g->on4X(nullptr);
    EXPECT_EQ(g->instructionLabel->getString(), "PICK THE CORRECT SUIT AND 4X YOUR WIN");
    EXPECT_GT(g->suitBoard->getLocalZOrder(), g->colorBoard->getLocalZOrder());
}

TEST_F(DoubleGameTest, TheHelpOpensAgainAfterItWasClosed) {
    DoubleGameLayer* g = open(1000);
    // The resting scale is read before the help's animation touches it. Reopening must end at this
    // scale and not at whatever closing left behind.
    const float scale = g->infoPanel->getScale();
    g->onInfo(nullptr);
    EXPECT_TRUE(g->infoOverlay->isVisible());
    harness.stepSeconds(0.8);
    g->onInfoCancel(nullptr);
    harness.stepSeconds(0.8);
    EXPECT_FALSE(g->infoOverlay->isVisible());
    g->onInfo(nullptr);
    harness.stepSeconds(0.8);
    EXPECT_FLOAT_EQ(g->infoPanel->getScale(), scale);

    auto page2 = engine::MenuItem::create();
    // The tag names the page to show, and the pages are children of the panel under the same tags.
    // Page 1 fades out while page 2 fades in.
    page2->setTag(2);
    g->onInfoArrow(page2);
    harness.stepSeconds(1.1);
    EXPECT_EQ(g->infoPanel->getChildByTag(2)->getOpacity(), 255);
    EXPECT_EQ(g->infoPanel->getChildByTag(1)->getOpacity(), 0);
}

}  // namespace

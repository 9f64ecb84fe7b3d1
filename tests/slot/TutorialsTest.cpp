// The tutorials and the starting bet: the bonus-bet table (location, server bet values, level,
// side feature), the tutorial heights, and on a live slot screen the first-play tutorial's steps,
// the leaderboard tutorial handing over to its panel and the auto-spin hint, a hint window that
// closes only itself, and setBonusBetIndex's state and help-window effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SlotScreenFixture.h"
#include "engine/Label.h"
#include "engine/UserDefault.h"
#include "slot/features/SlotFeatureRules.h"
#include "slot/math/BetTables.h"
#include "slot/panels/LeaderboardPanel.h"
#include "state/MachineStats.h"

namespace {

// bonusBetFor reaches a step of the bet ladder by several routes, and the cases go through them in
// turn. Feature kinds 1 to 3 take a step of the machine's own even when server values are given:
// location 4 gets 7500 although its server row starts with 5000. Kinds 0 and 4 take the server's
// value at k if the level allows it and the ladder holds it. Otherwise the machine's lowest step
// is the answer, which is 3000 for location 1.
TEST(BonusBetRules, StartingBetTable) {
    const double none[5] = {0, 0, 0, 0, 0};
    const double fiveK[5] = {5000, 12500, 25000, 50000, 100000};
    // 12500 is a ladder step (index 4) but lies above what level 1 allows, so location 1 falls
    // back to its lowest step.
    const double above[5] = {12500, 0, 0, 0, 0};
    // 4000 falls between the steps 3000 and 5000, so no index fits it and the fallback applies.
    const double offLadder[5] = {4000, 0, 0, 0, 0};
    // 1500 is step 0 of the ladder, yet location 1 begins at step 1: being on the ladder is not
    // enough.
    const double below[5] = {1500, 0, 0, 0, 0};
    const double million[5] = {1000000, 0, 0, 0, 0};
    const double top[5] = {100000000, 0, 0, 0, 0};
    // A k beyond the range is clamped, so 9 still yields a step, index 10 at 375000. The level is
    // an index from 0, and sneak lifts its limit: level 0 may then hold the 100,000,000 stake.
    struct Case {
        const char* what;
        int location, k, feature;
        const double* server;
        int level;
        bool sneak;
        int betIndex;
        double stake;
        int jackpotLevel;
    } cases[] = {
        // Wheel, gift and jackpot-scratch machines take their first feature bet index.
        {"wheel at location 0", 0, 0, 1, none, 0, false, 0, 1500, 0},
        {"gift at location 2", 2, 0, 2, none, 0, false, 2, 5000, 0},
        {"scratch at location 4", 4, 0, 3, fiveK, 10, false, 3, 7500, 0},
        {"a later feature bet", 0, 2, 1, none, 10, false, 5, 25000, 0},
        {"k is clamped", 0, 9, 1, none, 28, false, 10, 375000, 0},
        // A feature bet above the level's top falls back to the machine's lowest step.
        {"feature bet above the top", 14, 0, 1, none, 0, false, 9, 250000, 0},
        // Other machines take the server's bet value when it is an allowed ladder stake.
        {"server value on the ladder", 1, 0, 0, fiveK, 1, false, 2, 5000, 0},
        {"server value above the top", 1, 0, 0, above, 1, false, 1, 3000, 0},
        {"server value off the ladder", 1, 0, 0, offLadder, 28, false, 1, 3000, 0},
        {"server value below the lowest", 1, 0, 0, below, 28, false, 1, 3000, 0},
        {"no server values", 1, 0, 0, none, 28, false, 1, 3000, 0},
        {"jackpot level of the bet", 1, 0, 0, million, 28, false, 13, 1000000, 4},
        {"sneak preview allows the top step", 1, 0, 0, top, 0, true, 22, 100000000, 200},
        {"no jackpot-level row past location 15", 20, 0, 4, million, 28, false, 13, 1000000, 0},
        {"a money-meter machine uses the server's bets", 6, 1, 4, fiveK, 28, false, 4, 12500, 0},
        {"a row outside the table", 30, 0, 0, none, 28, false, 0, 1500, 0},
    };
    for (const Case& c : cases) {
        const BonusBetChoice bet = bonusBetFor(c.location, c.k, c.feature, c.server, c.level, c.sneak);
        EXPECT_EQ(bet.betIndex, c.betIndex) << c.what;
        EXPECT_EQ(bet.stake, c.stake) << c.what;
        EXPECT_EQ(bet.jackpotBetLevel, c.jackpotLevel) << c.what;
        // The index and the stake come back as two values that must agree, so a mismatched pair
        // fails here whichever of them is wrong.
        EXPECT_EQ(bet.stake, betLadder[bet.betIndex]) << c.what;
    }
}

// The height grows in proportion to the board. A board of 0.168 H (107.52 of 640) leaves the
// fraction as it is, so 0.4 gives 256; a board twice as high gives 512.
TEST(TutorialRules, HeightsFollowTheBottomBoard) {
    const double H = 640;
    EXPECT_NEAR(tutorialHeight(0.4, 0.168 * H), 0.4 * H, 1e-9);
    EXPECT_NEAR(tutorialHeight(0.25, 0.168 * H), 0.25 * H, 1e-9);
    EXPECT_NEAR(tutorialHeight(0.4, 0.336 * H), 0.8 * H, 1e-9);
}

class TutorialTest : public slottest::SlotScreenTest {
protected:
    int tutor() const { return engine::UserDefault::getInstance()->getIntegerForKey("Tutor", 0); }
    // Activates the button's item directly, without a touch, so an overlay or a wrong position
    // cannot stop it. The assertion leaves this helper but not the calling test.
    void tapTutorial() {
        ASSERT_NE(screen()->tutorialButton, nullptr);
        screen()->tutorialButton->activate();
    }
    // Null while no tutorial or hint is up. tagsOnWindow dereferences it, so a test checks it
    // first.
    engine::Node* window() const { return screen()->tutorialWindow; }
    // Lists the tagged children in ascending order, so the comparisons do not depend on the order
    // they were added in. Children with a negative tag are left out.
    std::vector<int> tagsOnWindow() const {
        std::vector<int> tags;
        for (engine::Node* child : window()->getChildren())
            if (child->getTag() >= 0) tags.push_back(child->getTag());
        std::sort(tags.begin(), tags.end());
        return tags;
    }
};

TEST_F(TutorialTest, TheFirstPlayTutorialShowsOnlyWhenTutorIsFour) {
    // The neighbours of 4 show no window. 5 is also the value the last step stores, so a finished
    // tutorial does not come back.
    for (int value : {3, 5}) {
        engine::UserDefault::getInstance()->setIntegerForKey("Tutor", value);
        ASSERT_NE(open(), nullptr);
        EXPECT_EQ(window(), nullptr) << value;
    }
    engine::UserDefault::getInstance()->setIntegerForKey("Tutor", 4);
    GameControllerView* s = open();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->getLocalZOrder(), 100);
    EXPECT_EQ(tagsOnWindow(), (std::vector<int>{1, 2}));
    EXPECT_NE(s->getChildByTag(3), nullptr);  // the glow, on the screen itself
    EXPECT_EQ(s->tutorialButton->getTag(), 1);
}

TEST_F(TutorialTest, TheFirstPlayTutorialWalksItsStepsAndSetsTheStartingBet) {
    engine::UserDefault::getInstance()->setIntegerForKey("Tutor", 4);
    GameControllerView* s = open();
    ASSERT_NE(window(), nullptr);
    // Taken before the first tap, because that tap raises the board by 1000 and the last one has
    // to bring it back to this value.
    const int boardZ = s->interfacePanel->getLocalZOrder();
    const double board = s->interfacePanel->getBoundingBox().size.height;

    tapTutorial();
    EXPECT_EQ(s->tutorialButton->getTag(), 2);
    EXPECT_EQ(tagsOnWindow(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(s->getChildByTag(3), nullptr);
    EXPECT_EQ(s->interfacePanel->getLocalZOrder(), boardZ + 1000);
    auto* paytable = dynamic_cast<engine::Label*>(window()->getChildByTag(2));
    ASSERT_NE(paytable, nullptr);
    EXPECT_EQ(paytable->getString(), "Paytable");
    EXPECT_NEAR(paytable->getPositionY(), tutorialHeight(0.4, board), 1e-3);
    EXPECT_NEAR(window()->getChildByTag(7)->getPositionY(), tutorialHeight(0.2, board), 1e-3);
    EXPECT_FALSE(s->spinButton->isEnabled());

    // The second step drops tags 2 to 5, the third drops 6, 7 and 11. The window itself stays
    // until the fourth tap.
    tapTutorial();
    EXPECT_EQ(s->tutorialButton->getTag(), 3);
    EXPECT_EQ(tagsOnWindow(), (std::vector<int>{1, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(dynamic_cast<engine::Label*>(window()->getChildByTag(10))->getString(), "SPIN");

    tapTutorial();
    EXPECT_EQ(s->tutorialButton->getTag(), 4);
    EXPECT_EQ(tagsOnWindow(), (std::vector<int>{1, 8, 9, 10}));

    // A value of the test's own, so that the check at the end can tell a bet set by the closing
    // tap from one left alone.
    record.betIndex = 5;
    tapTutorial();
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(s->tutorialButton, nullptr);
    EXPECT_EQ(tutor(), 5);
    EXPECT_EQ(s->interfacePanel->getLocalZOrder(), boardZ);
    EXPECT_TRUE(s->spinButton->isEnabled());
    const double* server = record.jackpotBetValues[locationIndex];
    // Worked out with the same rule instead of a fixed number, so the check holds for whatever
    // machine the fixture opens: k is 0 and there is no sneak preview.
    EXPECT_EQ(record.betIndex, bonusBetFor(locationIndex, 0, checkRiverState(locationIndex), server, record.level,
                                           false).betIndex);
}

TEST_F(TutorialTest, ATapWithAnUnknownStepOnlyClicks) {
    engine::UserDefault::getInstance()->setIntegerForKey("Tutor", 4);
    GameControllerView* s = open();
    ASSERT_NE(window(), nullptr);
    const std::vector<int> before = tagsOnWindow();
    // Opening the screen may already have played the sound, so the check compares with this count.
    const int clicks = engine::AudioEngine::getInstance()->countEffectsPlayed("sound/menubuttonclick.mp3");
    auto* stray = engine::MenuItem::create();
    stray->setTag(7);
    // Called directly, because the tutorial button can send nothing but its own tag, and that is a
    // known step.
    s->tutorAction(stray);
    EXPECT_EQ(tagsOnWindow(), before);
    EXPECT_EQ(s->tutorialButton->getTag(), 1);
    EXPECT_EQ(engine::AudioEngine::getInstance()->countEffectsPlayed("sound/menubuttonclick.mp3"), clicks + 1);
}

TEST_F(TutorialTest, TheLeaderboardTutorialHandsOverToItsPanelAndTheAutoSpinHint) {
    GameControllerView* s = open();
    ASSERT_TRUE(stepUntilIdle());
    s->showLeaderboardTutorial();
    EXPECT_EQ(window(), nullptr);  // nothing pending

    record.leaderboardTutorialPending = true;
    s->showLeaderboardTutorial();
    ASSERT_NE(window(), nullptr);
    ASSERT_NE(s->leaderboardPanel, nullptr);
    EXPECT_FALSE(s->spinButton->isEnabled());
    // Both tutorials share tutorialButton; steps 10 to 12 keep this one apart from the first-play
    // steps 1 to 4.
    EXPECT_EQ(s->tutorialButton->getTag(), 10);
    auto* speech = dynamic_cast<engine::Sprite*>(window()->getChildByTag(2)->getChildByTag(1));
    ASSERT_NE(speech, nullptr);
    EXPECT_EQ(speech->getAnchorPoint(), engine::Vec2(0, 0));

    tapTutorial();
    EXPECT_EQ(s->tutorialButton->getTag(), 11);
    // The second step moves the same sprite, so the pointer is still good here. For the third step
    // the sprite is looked up again.
    EXPECT_EQ(speech->getAnchorPoint(), engine::Vec2(0, 1));

    // Read after the second tap, since the third one lifts the panel by 100 and closing the
    // tutorial must undo just that.
    const int panelZ = s->leaderboardPanel->getLocalZOrder();
    tapTutorial();
    EXPECT_EQ(s->tutorialButton->getTag(), 12);
    EXPECT_EQ(s->leaderboardPanel->getLocalZOrder(), panelZ + 100);
    auto* right = dynamic_cast<engine::Sprite*>(window()->getChildByTag(2)->getChildByTag(1));
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->getAnchorPoint(), engine::Vec2(1, 0.5f));

    tapTutorial();
    // The spin button is free at once, while the pending flag falls after the panel has slid.
    EXPECT_TRUE(s->spinButton->isEnabled());
    harness.stepSeconds(0.45);  // the panel's slide closes the tutorial
    EXPECT_FALSE(record.leaderboardTutorialPending);
    EXPECT_EQ(s->leaderboardPanel->getLocalZOrder(), panelZ);
    harness.stepSeconds(0.1);  // the auto-spin hint
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->getLocalZOrder(), 201);
    engine::Node* hint = window();
    // Closing the hint takes it off its parent, which could free it; the extra reference keeps it
    // valid for the getParent check and is given back below.
    hint->retain();
    harness.tap(engine::Vec2(480, 320));
    EXPECT_EQ(window(), nullptr);
    EXPECT_EQ(hint->getParent(), nullptr);
    hint->release();
}

// After the second speech the panel lies above the overlay: a tap on its own edge instead of the
// last tutorial tap slides it open, ends the tutorial and gives the spin button back.
TEST_F(TutorialTest, OpeningThePanelByItsEdgeEndsTheLeaderboardTutorialWithTheSpinButtonBack) {
    GameControllerView* s = open();
    ASSERT_TRUE(stepUntilIdle());
    record.leaderboardTutorialPending = true;
    s->showLeaderboardTutorial();
    tapTutorial();
    tapTutorial();
    ASSERT_EQ(s->tutorialButton->getTag(), 12);
    EXPECT_FALSE(s->spinButton->isEnabled());
    // A real tap at the edge's position, unlike tapTutorial: it arrives because the third step
    // lifted the panel over the overlay.
    ASSERT_TRUE(harness.tap(s->leaderboardPanel->slideButton));
    harness.stepSeconds(0.45);
    EXPECT_EQ(s->leaderboardPanel->slideButton->getTag(), 2);
    EXPECT_FALSE(record.leaderboardTutorialPending);
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(s->spinButton->isEnabled());
}

TEST_F(TutorialTest, AHintOverTheFirstPlayTutorialClosesOnlyItself) {
    engine::UserDefault::getInstance()->setIntegerForKey("Tutor", 4);
    GameControllerView* s = open();
    engine::Node* tutorial = window();
    ASSERT_NE(tutorial, nullptr);
    s->showLowerBetTutorWindow();
    // With a tutorial up, the hint does not take over tutorialWindow; otherwise closing the hint
    // would clear the tutorial's pointer.
    EXPECT_EQ(window(), tutorial);
    harness.tap(engine::Vec2(480, 320));  // the hint lies on top (z 201)
    EXPECT_EQ(window(), tutorial);
    EXPECT_NE(tutorial->getParent(), nullptr);
    int hints = 0;
    // The hint has no pointer of its own here, so it is found by its z order; each match adds 1.
    for (engine::Node* child : s->getChildren()) hints += child->getLocalZOrder() == 201;
    EXPECT_EQ(hints, 0);
}

TEST_F(TutorialTest, TheStartingBetAboveTheCreditsLeavesTheScreenShortOfCredits) {
    GameControllerView* s = open();
    ASSERT_TRUE(stepUntilIdle());
    // Less than the ladder's lowest stake of 1500, so whichever starting bet is chosen exceeds the
    // credits.
    record.credits = 100;
    record.gameState = kGameStateIdle;
    s->setBonusBetIndex(0);
    EXPECT_EQ(record.gameState, kGameStateLowCredits);
    EXPECT_EQ(record.currentBet, record.selectedBet);
    EXPECT_EQ(record.currentBet, betLadder[record.betIndex]);
    record.credits = 1e9;
    // Set back by hand, so that the idle state below shows the second call left it alone.
    record.gameState = kGameStateIdle;
    s->setBonusBetIndex(0);
    EXPECT_EQ(record.gameState, kGameStateIdle);
}

}  // namespace

// The jackpot and wheel win shows: the pay-out step (exact totals under uneven frame times, the
// remainder on a long frame, a jackpot of 0), the side-feature draws and minimum bets, and on a
// live slot screen the win show's timeline, its bounded arc, one pay-out per win, the jackpot
// help window, and the wheel, gift and scratch popups the draws open.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "SlotScreenFixture.h"
#include "catalogue/Helpers.h"
#include "daily/GiftUILayer.h"
#include "daily/WheelLayer.h"
#include "daily/WheelUILayer.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "slot/features/SlotFeatureRules.h"
#include "slot/math/BetTables.h"
#include "slot/panels/JSUILayer.h"
#include "slot/panels/JackpotPanel.h"

namespace {

// ---- the pay-out step -------------------------------------------------------------------------------

struct Payout {
    // One entry for each frame, the last one included, so the size is also the number of frames
    // the pay-out took.
    std::vector<double> bookings;
    double sum = 0;
};

// Runs the pay-out the way a screen would: one step per frame, with dt called once for each, until
// nothing remains. The frame cap keeps a step that books 0 from looping for good; the check after
// the loop then fails instead.
Payout payOut(double total, const std::function<double()>& dt) {
    Payout p;
    double remaining = total;
    for (int frame = 0; frame < 1000000; ++frame) {
        const double booking = jackpotPayoutStep(total, remaining, dt());
        // A booking above the remainder would pay out more than the tier holds.
        EXPECT_LE(booking, remaining);
        remaining -= booking;
        p.bookings.push_back(booking);
        p.sum += booking;
        // Tested after the booking, so even a total of 0 would leave one entry.
        if (remaining <= 0) break;
    }
    // Compared exactly, with no tolerance, so a leftover fraction of a credit or a loop that ran
    // into the frame cap fails here.
    EXPECT_EQ(remaining, 0.0);
    return p;
}

TEST(JackpotPayoutRules, TheBookingsAddUpToTheTierExactlyUnderUnevenFrameTimes) {
    // A fixed seed, so a failure can be repeated. The generator runs on through the loops, which
    // gives the three runs of one total different frame times.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> jitter(0.001, 0.12);
    // From less than one credit to about 1.2e11. At that size neighbouring doubles lie about
    // 0.000015 apart, so bookings with arbitrary fractions would lose part of the sum to rounding.
    const double totals[] = {0.75, 1, 1500, 1234567.89, 98765432.123, 3000000000.7, 123456789012.34};
    for (double total : totals) {
        for (int run = 0; run < 3; ++run) {
            int n = 0;
            // Every 17th frame is a half-second stall, the others take 1 to 120 ms. The counter
            // starts again with each run.
            const Payout p = payOut(total, [&] { return (++n % 17 == 0) ? 0.5 : jitter(rng); });
            EXPECT_EQ(p.sum, total) << total;
            // Credits that were whole before grow by the tier exactly.
            double credits = 1000000;
            // Added one at a time, as a running balance would grow. The result must equal a single
            // addition of the tier, so rounding may not build up on the way.
            for (double b : p.bookings) credits += b;
            EXPECT_EQ(credits, 1000000 + total) << total;
        }
    }
}

TEST(JackpotPayoutRules, AnyTierIsPaidInAboutThreeAndAThirdSeconds) {
    for (double total : {5000.0, 250000000.0}) {
        const Payout p = payOut(total, [] { return 1.0 / 60; });
        // A second pays 0.3 of the tier, so it lasts 1 / 0.3 = 3.33 s whatever its size. For 5000
        // that is 25 credits a frame and 200 frames at 60 per second; the tolerance of 0.05 s is
        // three frames.
        EXPECT_NEAR(p.bookings.size() / 60.0, 1 / 0.3, 0.05) << total;
    }
}

TEST(JackpotPayoutRules, ALongFramePaysOnlyTheRemainderAndAJackpotOfZeroEndsAtOnce) {
    const double total = 1000;
    double remaining = total;
    remaining -= jackpotPayoutStep(total, remaining, 1.0);  // 300 paid
    EXPECT_EQ(remaining, 700);
    // Thirty seconds at 300 a second would be 9000, so the step is cut to the 700 still owed.
    EXPECT_EQ(jackpotPayoutStep(total, remaining, 30.0), 700);
    // With nothing owed the step books 0, both for an empty tier and for one already paid.
    EXPECT_EQ(jackpotPayoutStep(0, 0, 1.0 / 60), 0);
    EXPECT_EQ(jackpotPayoutStep(total, 0, 1.0 / 60), 0);
    // A tiny tier still ends.
    EXPECT_EQ(jackpotPayoutStep(0.001, 0.001, 1.0 / 60), 0.001);
}

TEST(SideFeatureRules, DrawsThresholdsAndMinimumBets) {
    // The values tell the two draws apart: without the flag 700 = 2 * 350 hits and 280 misses,
    // with it 560 = 2 * 280 hits and 350 misses.
    EXPECT_TRUE(jackpotScratchDrawHits(0, false));
    EXPECT_TRUE(jackpotScratchDrawHits(700, false));
    EXPECT_FALSE(jackpotScratchDrawHits(280, false));
    EXPECT_TRUE(jackpotScratchDrawHits(560, true));
    EXPECT_FALSE(jackpotScratchDrawHits(350, true));
    EXPECT_TRUE(moneyMeterDrawHits(1050));
    EXPECT_FALSE(moneyMeterDrawHits(280));
    EXPECT_EQ(wheelWinThreshold(false), 0.002);
    // An exact comparison: the rounder 0.00204 would fail here.
    EXPECT_EQ(wheelWinThreshold(true), 0.0020399999618530276);
    // Checked twice on purpose: against the tables it is read from, then against the plain amount,
    // so a change to the tables shows up too.
    EXPECT_EQ(featureMinimumBet(0), betLadder[featureBetIndexes[0][2]]);
    EXPECT_EQ(featureMinimumBet(0), 25000);
    EXPECT_EQ(featureMinimumBet(24), betLadder[14]);
    // A row outside the table gets an infinite minimum, which no bet can reach, so the feature
    // stays shut there.
    EXPECT_EQ(featureMinimumBet(25), std::numeric_limits<double>::infinity());
    EXPECT_EQ(featureMinimumBet(-1), std::numeric_limits<double>::infinity());
}

// ---- on a live slot screen ----------------------------------------------------------------------------

class JackpotShowTest : public slottest::SlotScreenTest {
protected:
    // A machine with the progressive jackpot; its river steps are all done, so it has no side feature.
    GameControllerView* openJackpotMachine(int row = 1) {
        // The row and its record are filled in before open(), so the screen is built with these
        // values.
        locationIndex = row;
        record.riverAchievementsDone[row] = 11;
        record.jackpotValue[1][row] = 1234567.89;
        // The value the tier falls back to once it has been paid, which the pay-out test checks.
        record.jackpotMinimum[1][row] = 1000;
        // The tiers neither grow nor restart while the screen runs.
        record.jackpotIncrementRate[row] = 0;
        for (int tier = 0; tier < 3; ++tier) record.jackpotTrigger[tier][row] = 1e13;
        // Ladder entries 3 to 7. The help window's pad shows the last of them, betLadder[7].
        for (int k = 0; k < 5; ++k) record.jackpotBetValues[row][k] = betLadder[3 + k];
        GameControllerView* s = open();
        if (s) stepUntilIdle();
        return s;
    }

    // Finds the overlay's title by its type and z-order, as the first sprite at order 1. Gives
    // null while no overlay is open.
    engine::Node* title() const {
        engine::Node* overlay = screen()->jackpotHelpLayer;
        if (!overlay) return nullptr;
        for (engine::Node* child : overlay->getChildren())
            if (child->getLocalZOrder() == 1 && dynamic_cast<engine::Sprite*>(child)) return child;
        return nullptr;
    }
    // Counts direct children only, not deeper ones.
    static int withTag(engine::Node* node, int tag) {
        int n = 0;
        for (engine::Node* child : node->getChildren()) n += child->getTag() == tag;
        return n;
    }
    // The amount on the congratulation panel: a label tagged 20 inside a frame tagged 20. Null
    // until that panel appears; the overlay itself must be open when this is called.
    engine::Label* amountLabel() const {
        engine::Node* frame = screen()->jackpotHelpLayer->getChildByTag(20);
        return frame ? dynamic_cast<engine::Label*>(frame->getChildByTag(20)) : nullptr;
    }
    int played(const std::string& file) const { return engine::AudioEngine::getInstance()->countEffectsPlayed(file); }
};

TEST_F(JackpotShowTest, TheWinShowRunsItsTimelineAndKeepsOneArc) {
    GameControllerView* s = openJackpotMachine();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->jackpotPanel, nullptr);
    // Raised by hand, because the trigger set in openJackpotMachine is out of reach.
    record.jackpotWinnerFlag = 1;
    record.autoSpin = true;
    s->showJackpotWin();
    ASSERT_NE(s->jackpotHelpLayer, nullptr);
    // The order tells the two overlays apart: 101 is the win show, 31 the help window.
    EXPECT_EQ(s->jackpotHelpLayer->getLocalZOrder(), 101);
    EXPECT_TRUE(s->jackpotPanel->jackpotWinActive);
    EXPECT_FALSE(record.autoSpin);
    EXPECT_EQ(played("sound/jackpot.mp3"), 1);
    engine::Node* t = title();
    ASSERT_NE(t, nullptr);
    EXPECT_NE(s->jackpotHelpLayer->getChildByTag(10), nullptr);

    // The steps add up to 1.75, 1.85, 3.1, 3.4 and 6.0 s. Checking on both sides of a moment pins
    // it: the twelve tag 1 lamps arrive between 1.75 and 1.85 s, the five of the arc (tag 6)
    // between 3.1 and 3.4 s.
    harness.stepSeconds(1.75);
    EXPECT_EQ(withTag(t, 1), 0);
    harness.stepSeconds(0.1);
    EXPECT_EQ(withTag(t, 1), 12);
    harness.stepSeconds(1.25);  // 3.1 s
    EXPECT_EQ(withTag(t, 2), 11);
    EXPECT_EQ(withTag(t, 5), 13);
    EXPECT_EQ(withTag(t, 6), 0);
    harness.stepSeconds(0.3);
    EXPECT_EQ(withTag(t, 6), 5);
    harness.stepSeconds(2.6);  // 6.0 s: the congratulation panel, the glows gone
    ASSERT_NE(amountLabel(), nullptr);
    // The label rounds 1234567.89 to whole credits; the pay-out keeps the fraction.
    EXPECT_EQ(amountLabel()->getString(), "1,234,568");
    EXPECT_EQ(s->jackpotHelpLayer->getChildByTag(10), nullptr);
    EXPECT_EQ(s->jackpotHelpLayer->getChildByTag(11), nullptr);

    // The chase cycle goes on: the arc stays five lamps, the rows keep toggling.
    const bool lit = t->getChildByTag(1)->isVisible();
    harness.stepSeconds(1.8);  // one chase cycle
    EXPECT_NE(t->getChildByTag(1)->isVisible(), lit);
    // Ten more cycles of 1.8 s. An arc added in each cycle without removing the last would raise
    // the count above five.
    harness.stepSeconds(18);
    EXPECT_EQ(withTag(t, 6), 5);
    EXPECT_EQ(withTag(t, 1), 12);
    // The help buttons of the panels cannot open a second overlay meanwhile.
    s->addJackpotHelpLayer();
    EXPECT_EQ(s->jackpotHelpLayer->getLocalZOrder(), 101);
}

TEST_F(JackpotShowTest, ThePayOutCreditsTheTierOnceAndEndsTheShow) {
    GameControllerView* s = openJackpotMachine();
    ASSERT_NE(s, nullptr);
    record.jackpotWinnerFlag = 1;
    s->showJackpotWin();
    harness.stepSeconds(6);
    record.credits = 1000000;
    // Read before collecting, since the pay-out sets the record back to its minimum.
    const double tier = record.jackpotValue[1][locationIndex];
    ASSERT_EQ(tier, 1234567.89);

    s->collectJackpotReward(nullptr);
    s->collectJackpotReward(nullptr);  // a second press does not pay again
    // One round of these seven lasts about 0.43 s, so the 3.33 s pay-out takes some 50 frames of
    // very uneven length.
    const float dts[] = {1 / 60.f, 1 / 30.f, 0.25f, 1 / 120.f, 1 / 45.f, 0.004f, 0.1f};
    bool checkedLabel = false;
    // Ends when the show removes its overlay; the cap stops the test if it never does.
    for (int frame = 0; frame < 4000 && s->jackpotHelpLayer; ++frame) {
        harness.setDt(dts[frame % 7]);
        harness.step();
        // After 21 frames, three rounds or about 1.3 s, the pay-out is well under way. Another
        // press must not disturb it, and both labels must match the amounts held at that moment.
        if (frame == 20 && s->jackpotHelpLayer) {
            s->collectJackpotReward(nullptr);
            EXPECT_EQ(amountLabel()->getString(), numberWithCommas(s->jackpotCollectAmount));
            EXPECT_EQ(s->creditsLabel->getString(), numberWithCommas(record.credits));
            checkedLabel = true;
        }
    }
    harness.setDt(1 / 60.f);
    // If the show ended before frame 20 the label checks would be skipped unnoticed; this makes
    // that a failure.
    EXPECT_TRUE(checkedLabel);
    EXPECT_EQ(s->jackpotHelpLayer, nullptr);
    EXPECT_EQ(record.credits, 1000000 + tier);
    EXPECT_EQ(record.jackpotWinnerFlag, 0);
    EXPECT_EQ(record.jackpotValue[1][locationIndex], 1000);
    EXPECT_FALSE(s->jackpotPanel->jackpotWinActive);
    EXPECT_EQ(s->jackpotCollectAmount, 0);
    // One more second shows that no late booking follows.
    harness.stepSeconds(1);
    EXPECT_EQ(record.credits, 1000000 + tier);
}

TEST_F(JackpotShowTest, AWonJackpotWaitsWhileTheHelpWindowIsOpen) {
    GameControllerView* s = openJackpotMachine();
    ASSERT_NE(s, nullptr);
    s->addJackpotHelpLayer();
    engine::Node* help = s->jackpotHelpLayer;
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getLocalZOrder(), 31);
    record.jackpotWinnerFlag = 1;
    s->showJackpotWin();
    EXPECT_EQ(s->jackpotHelpLayer, help);
    s->removeJackpotHelp(nullptr);
    EXPECT_EQ(s->jackpotHelpLayer, nullptr);
    // The flag is not raised again, so the refused call above must have left it set for the win to
    // show now.
    s->showJackpotWin();
    ASSERT_NE(s->jackpotHelpLayer, nullptr);
    EXPECT_EQ(s->jackpotHelpLayer->getLocalZOrder(), 101);
    // The show's overlay has no help frame: the panel's refresh changes nothing.
    s->changeJackpotNumber("7", 1);
}

TEST_F(JackpotShowTest, TheHelpWindowShowsItsPadsAndTakesThePanelsAmounts) {
    GameControllerView* s = openJackpotMachine();
    ASSERT_NE(s, nullptr);
    s->addJackpotHelpLayer();
    engine::Node* frame = s->jackpotHelpLayer->getChildByTag(1);
    ASSERT_NE(frame, nullptr);
    // Pads are tagged by tier from 1, and each holds its label under tag 1.
    engine::Node* pad = frame->getChildByTag(1);
    ASSERT_NE(pad, nullptr);
    auto* label = dynamic_cast<engine::Label*>(pad->getChildByTag(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), numberWithCommas(record.jackpotBetValues[locationIndex][4]));
    s->changeJackpotNumber("123", 1);
    EXPECT_EQ(label->getString(), "123");
    s->changeJackpotNumber("456", 2);  // the single jackpot has no second pad
    EXPECT_EQ(label->getString(), "123");
    // setBonusBetIndex closes it.
    s->setBonusBetIndex(0);
    EXPECT_EQ(s->jackpotHelpLayer, nullptr);
    // With the window closed there is no label to write to; the call must simply pass.
    s->changeJackpotNumber("789", 1);
}

TEST_F(JackpotShowTest, TheThreeTierHelpHasAPadPerTier) {
    GameControllerView* s = openJackpotMachine(3);
    ASSERT_NE(s, nullptr);
    s->addJackpotHelpLayer();
    engine::Node* frame = s->jackpotHelpLayer->getChildByTag(1);
    for (int tier = 0; tier < 3; ++tier) {
        // Tiers count from 0 but pads from 1. Each pad gets its own text, so a write that went to
        // another pad is noticed.
        s->changeJackpotNumber(std::to_string(tier), tier + 1);
        auto* label = dynamic_cast<engine::Label*>(frame->getChildByTag(tier + 1)->getChildByTag(1));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), std::to_string(tier));
    }
}

TEST_F(JackpotShowTest, AWinnerFlagOnASideFeatureMachineShowsNothing) {
    locationIndex = 0;  // the wheel
    ASSERT_NE(open(), nullptr);
    stepUntilIdle();
    record.jackpotWinnerFlag = 1;
    // Fixes the random draw this machine makes in showJackpotWin, so each run of the test sees the
    // same result.
    engine::Random::seed(1);
    screen()->showJackpotWin();
    EXPECT_EQ(screen()->jackpotHelpLayer, nullptr);
    // The flag is left as it was, not used up by a machine that has no jackpot to pay.
    EXPECT_EQ(record.jackpotWinnerFlag, 1);
    // Its help window shows only the frame, the light effect, the title and the buttons.
    screen()->addJackpotHelpLayer();
    engine::Node* frame = screen()->jackpotHelpLayer->getChildByTag(1);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getChildrenCount(), 3u);
}

// Seeds the main generator so that its next uniform draw is below the threshold.
void seedWheelHit() {
    // About one seed in 500 qualifies, so the search is short.
    for (uint32_t seed = 1;; ++seed) {
        engine::Random::seed(seed);
        if (engine::Random::uniform() < 0.002) {
            // The test above used up the draw, so the seed is set again to make the low value come
            // next.
            engine::Random::seed(seed);
            return;
        }
    }
}

TEST_F(JackpotShowTest, TheWheelAndGiftDrawsOpenTheirPopupsFromTheFeatureMinimumBet) {
    struct Case {
        int row;
        bool gift;
    } cases[] = {{0, false}, {2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        locationIndex = c.row;
        ASSERT_NE(open(), nullptr);
        stepUntilIdle();
        GameControllerView* s = screen();
        // One credit below the minimum with a winning draw ready, so the bet alone keeps the popup
        // shut.
        record.selectedBet = static_cast<int>(featureMinimumBet(c.row)) - 1;
        seedWheelHit();
        s->showJackpotWin();
        EXPECT_EQ(s->wheelIntroPopup, nullptr);
        EXPECT_EQ(s->giftPopup, nullptr);

        record.selectedBet = static_cast<int>(featureMinimumBet(c.row));
        record.autoSpin = true;
        // Seeded afresh, so it does not matter whether the refused call took a draw.
        seedWheelHit();
        s->showJackpotWin();
        if (c.gift) {
            ASSERT_NE(s->giftPopup, nullptr);
            EXPECT_EQ(s->giftPopup->type, 1);
            EXPECT_EQ(s->getChildByTag(31), s->giftPopup);
            EXPECT_EQ(played("sound/quenara.mp3"), 1);
        } else {
            ASSERT_NE(s->wheelIntroPopup, nullptr);
            EXPECT_EQ(s->wheelIntroPopup->type, 1);
            EXPECT_EQ(s->getChildByTag(31), s->wheelIntroPopup);
        }
        EXPECT_FALSE(record.autoSpin);
        if (!c.gift) {
            // PLAY NOW opens the prize wheel; its exit hands the buttons back.
            s->wheelIntroPopup->onGetPlay(nullptr);
            auto* wheel = dynamic_cast<WheelLayer*>(s->getChildByTag(32));
            ASSERT_NE(wheel, nullptr);
            EXPECT_FALSE(s->spinButton->isEnabled());
            wheel->onClose(nullptr);
            // The button is back at once, while the intro popup is checked only after half a
            // second more.
            EXPECT_TRUE(s->spinButton->isEnabled());
            harness.stepSeconds(0.5);
            EXPECT_EQ(s->wheelIntroPopup, nullptr);
        } else {
            // The congratulation waits for PLAY NOW, which brings the pick.
            harness.stepSeconds(0.5);
            ASSERT_NE(s->giftPopup, nullptr);
            ASSERT_TRUE(harness.tap(s->giftPopup->playButton));
            ASSERT_NE(s->giftPopup, nullptr);
            EXPECT_EQ(s->giftPopup->type, kGiftUIPick);
        }
        // The audio engine is shared by both passes, so it is reset before the next machine opens.
        engine::AudioEngine::getInstance()->reset();
    }
}

TEST_F(JackpotShowTest, TheScratchDrawOpensOnePopupAtATime) {
    const int row = 4;  // the jackpot scratch
    locationIndex = row;
    record.riverAchievementsDone[row] = 11;
    ASSERT_NE(open(), nullptr);
    stepUntilIdle();
    GameControllerView* s = screen();
    record.selectedBet = static_cast<int>(featureMinimumBet(row));
    // This draw comes from lrand48 rather than the engine's generator, so it needs its own search.
    // About one seed in 350 hits, and it is set again because the trial consumed the number.
    auto seedScratchHit = [] {
        for (long seed = 1;; ++seed) {
            srand48(seed);
            if (lrand48() % 350 == 0) {
                srand48(seed);
                return;
            }
        }
    };
    seedScratchHit();
    s->showJackpotWin();
    JSUILayer* popup = s->jackpotScratchPopup;
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(s->getChildByTag(32), popup);
    EXPECT_EQ(played("sound/jackpot.mp3"), 1);
    // A second hit is made ready, so only the popup already open can hold it back; the same popup
    // and a sound count still at 1 show that it did.
    seedScratchHit();
    s->showJackpotWin();
    EXPECT_EQ(s->jackpotScratchPopup, popup);
    EXPECT_EQ(played("sound/jackpot.mp3"), 1);
}

}  // namespace
